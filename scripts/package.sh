#!/usr/bin/env bash
# Builds the Debian package: installs what debian/control's Build-Depends
# names (through scripts/deps.sh: as root, with sudo, or told what is
# missing), builds from a copy of the sources in build-deb/src, so that
# dpkg-buildpackage's results stay in build-deb/, and runs the tests on the
# way. Leaves build-deb/velmora_<version>_<arch>.deb; VELMORA_PACKAGE_DIR
# names another place.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${VELMORA_PACKAGE_DIR:-build-deb}
# The package names of Build-Depends, without versions and build profiles;
# debhelper-compat comes with debhelper.
mapfile -t build_depends < <(sed -n '/^Build-Depends:/,/^[^ ]/{s/^Build-Depends://;/^[A-Za-z]/d;p}' debian/control |
  tr ',' '\n' | sed 's/[(<].*//; s/[[:space:]]//g; s/^debhelper-compat$/debhelper/' | grep .)
./scripts/deps.sh dpkg-dev "${build_depends[@]}"
rm -rf "$out"
mkdir -p "$out/src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What git tracks, and new files not ignored: a build of the work in hand.
  git ls-files -z --cached --others --exclude-standard | tar -c --null --ignore-failed-read -T - | tar -x -C "$out/src"
else
  tar -c --exclude=./build\* --exclude=./demo . | tar -x -C "$out/src"
fi
(cd "$out/src" && dpkg-buildpackage -us -uc -b)
ls "$out"/velmora_*.deb
