#!/usr/bin/env bash
# The version is set once, by project() in CMakeLists.txt (the programs get
# it from there); debian/changelog has to repeat it by hand, so this check
# (the ctest Version) says when the two part.
#
# Usage: check-version.sh path/to/changelog project-version
set -euo pipefail
changelog=$1
project_version=$2
# The first entry is the package's version: "velmora (3.80) unstable; ...".
changelog_version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$changelog")
if [[ $changelog_version != "$project_version" ]]; then
  echo "$changelog gives version '$changelog_version' but project() in CMakeLists.txt gives '$project_version'" >&2
  exit 1
fi
