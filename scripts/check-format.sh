#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of ours is not as .clang-format
# lays it out. Without clang-format the check is skipped (exit 77), except
# under CI (VELMORA_CI set), where it fails.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed" >&2
  [[ -n ${VELMORA_CI:-} ]] && exit 1
  exit 77
fi
folders=(bench common config_tool console converter door doorio fuzz msgbase platform player sysop_console tests tools)
mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files laid out as .clang-format says"
