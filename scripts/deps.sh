#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
set -euo pipefail
packages=(build-essential cmake pkg-config libncurses-dev libtelnet-dev portaudio19-dev
  libvterm-dev libasound2-dev libjack-jackd2-dev libgtest-dev libgmock-dev googletest libbenchmark-dev tmux socat)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
