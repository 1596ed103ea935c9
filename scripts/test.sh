#!/usr/bin/env bash
# Installs the build's packages, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and with warnings as errors, and runs the whole
# test suite (the fuzz harnesses' seeds included). With VELMORA_CI set (CI
# sets it), a process test whose tool (tmux, socat) is missing fails instead
# of skipping.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
build=${VELMORA_TEST_BUILD:-build-test}
cmake -S . -B "$build" -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# Without a locale, as a BBS service often starts the door. Half as many
# tests again as there are processors: the process tests spend most of their
# time waiting on the door's own pauses, not on a processor.
env -u LANG -u LC_ALL -u LC_CTYPE ctest --output-on-failure -j"$(($(nproc) * 3 / 2))"
