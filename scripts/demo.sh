#!/usr/bin/env bash
# Installs the build's packages, builds the programs, prepares demo/ with a
# default Velmora.Cfg and the sample page tunes, and runs the door there in
# its local test mode (/L). Extra arguments go to the door.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
build=${VELMORA_DEMO_BUILD:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
# Every program, so that `cmake --install` works on this build too.
cmake --build "$build" -j"$(nproc)"
mkdir -p demo
[ -f demo/Velmora.Cfg ] || "$build/tools/velmora-default-config" demo
cp -n share/tunes/*.VEL demo/ 2>/dev/null || true
cd demo
unset VEL
set +e
"../$build/door/Velmora" /L "$@"
code=$?
set -e
if [ -f VELMORA.LOG ]; then
  echo "Velmora ended with exit code $code; its log is demo/VELMORA.LOG"
else
  echo "Velmora ended with exit code $code before it opened its log"
fi
