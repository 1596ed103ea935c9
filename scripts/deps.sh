#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (or the ones
# named as arguments): as root with apt-get, else through sudo. A user with
# neither is told in one line which packages must be installed first; once
# they all are, nothing is asked.
set -euo pipefail
packages=(build-essential cmake pkg-config libncurses-dev portaudio19-dev
  libvterm-dev libgtest-dev libgmock-dev googletest libbenchmark-dev groff-base tmux socat clang-format)
(($#)) && packages=("$@")
missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing+=("$p")
done
((${#missing[@]})) || exit 0
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
  as_root=(sudo)
else
  echo "Not root and no sudo: install these Debian packages first: ${missing[*]}" >&2
  exit 1
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
