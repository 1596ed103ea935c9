#!/usr/bin/env bash
# The version check passes a changelog whose first entry has project()'s
# version, and fails, naming both versions, one that does not (a later entry
# or a changelog without an entry line counts for nothing).
#
# Usage: check_version_test.sh path/to/check-version.sh
set -uo pipefail
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

printf 'velmora (3.80) unstable; urgency=medium\n\n  * x\n\nvelmora (3.79) unstable; urgency=low\n' >"$dir/agrees"
output=$(bash "$check" "$dir/agrees" 3.80 2>&1) || fail "a changelog that agrees fails: $output"

# changelog's first line | project()'s version | what the message must name
cases=(
  "velmora (3.79) unstable; urgency=medium|3.80|'3.79' but project() in CMakeLists.txt gives '3.80'"
  "velmora (3.80) unstable; urgency=medium|3.81|'3.80' but project() in CMakeLists.txt gives '3.81'"
  "velmora (3.80-1) unstable; urgency=medium|3.80|'3.80-1' but project() in CMakeLists.txt gives '3.80'"
  "not a changelog entry|3.80|'' but project() in CMakeLists.txt gives '3.80'"
)
for case in "${cases[@]}"; do
  IFS='|' read -r line version expected <<<"$case"
  printf '%s\n' "$line" >"$dir/changelog"
  output=$(bash "$check" "$dir/changelog" "$version" 2>&1)
  status=$?
  [[ $status -ne 0 ]] || fail "$line with $version passes the check"
  grep -qF -- "$expected" <<<"$output" || fail "$line with $version: expected \"$expected\" in: $output"
done

[[ $failures -eq 0 ]]
