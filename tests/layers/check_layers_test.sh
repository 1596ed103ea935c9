#!/usr/bin/env bash
# The layer check finds each kind of breach, names it by file and line, and
# passes what keeps to the rules: a small tree planted in a temporary
# directory, first clean, then with one breach of each kind.
#
# Usage: check_layers_test.sh path/to/check-layers.sh
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

plant() {  # file, then its lines
  local file=$tree/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

cat >"$tree/CMakeLists.txt" <<'CMAKE'
add_subdirectory(platform)
add_subdirectory(common)
add_subdirectory(door)
add_subdirectory(tests)
CMAKE
# What keeps to the rules.
plant platform/Host.cpp '#include <unistd.h>' '#include <sys/socket.h>' '#include "platform/Host.h"'
plant common/Record.h '#pragma once' '#include <cstdint>' '#include "platform/Files.h"'
plant door/RunDoor.cpp '#include "door/RunDoor.h"' '#include "door/base/Session.h"'
plant door/base/Session.cpp '#include "door/base/Session.h"' '#include "common/Record.h"' '#include "gtest/gtest.h"'
plant door/chat/Chat.cpp '#include "door/base/Session.h"' '#include "door/tools/Tool.h"'
plant tests/door/SessionTest.cpp '#include <unistd.h>' '#include <cerrno>' '#include "door/RunDoor.h"'
plant platform/SystemCalls.h '    if (result != -1 || errno != EINTR) return result;'
plant tests/platform/SystemCallsTest.cpp '      errno = EINTR;'

output=$(bash "$check" "$tree" 2>&1)
status=$?
[[ $status -eq 0 ]] || fail "a tree that keeps to the rules fails the check (status $status): $output"
[[ -z $output ]] || fail "a clean tree gets messages: $output"

# One breach of each kind, and the line it must be named by.
struct_cases=(
  "common/Clock.cpp|#include <cstdint>|#include <time.h>|#include <sys/time.h>|common/Clock.cpp:3: includes <sys/time.h>"
  "common/Error.cpp|#include <cerrno>|common/Error.cpp:1: includes <cerrno>"
  "common/Console.cpp|#include <cstdint>|#include <windows.h>|common/Console.cpp:2: includes <windows.h>"
  "door/base/Wait.cpp|#include \"door/base/Session.h\"|  #  include <poll.h>|door/base/Wait.cpp:2: includes <poll.h>"
  "common/Upward.h|#pragma once|#include \"door/base/Session.h\"|common/Upward.h:2: includes door/base/Session.h: common/ may include only platform and itself"
  "platform/Upward.cpp|#include \"common/Record.h\"|platform/Upward.cpp:1: includes common/Record.h: platform/ may include only itself"
  "door/paging/Page.cpp|#include \"door/base/Session.h\"|#include \"door/RunDoor.h\"|door/paging/Page.cpp:2: includes door/RunDoor.h from a folder of door/"
  "platform/Read.cpp|#include <unistd.h>|  while (read(fd, b, 1) < 0 && errno == EINTR) {}|platform/Read.cpp:2: handles EINTR itself"
  "tests/door/Wait.cpp|// a test's own loop|if (errno == EINTR) continue;|tests/door/Wait.cpp:2: handles EINTR itself"
)
for case in "${struct_cases[@]}"; do
  IFS='|' read -r -a parts <<<"$case"
  file=${parts[0]}
  expected=${parts[-1]}
  plant "$file" "${parts[@]:1:${#parts[@]}-2}"
  output=$(bash "$check" "$tree" 2>&1)
  status=$?
  [[ $status -ne 0 ]] || fail "$file: the breach passes the check"
  grep -qF -- "$expected" <<<"$output" || fail "$file: expected \"$expected\" in: $output"
  grep -qE '^(platform/Host|common/Record|door/RunDoor|door/base/Session|door/chat/Chat|tests/door/SessionTest|platform/SystemCalls|tests/platform/SystemCallsTest)' <<<"$output" &&
    fail "$file: a file that keeps to the rules is named: $output"
  rm "$tree/$file"
done

# A folder the table does not know is a breach of its own.
echo 'add_subdirectory(newfolder)' >>"$tree/CMakeLists.txt"
output=$(bash "$check" "$tree" 2>&1)
[[ $? -ne 0 ]] && grep -qF "the folder newfolder has no row" <<<"$output" ||
  fail "a folder missing from the table passes: $output"

[[ $failures -eq 0 ]]
