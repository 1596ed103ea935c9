#!/usr/bin/env bash
# The rules of the source tree's layers, checked rather than remembered
# (ctest runs this as the test Layers, so ./scripts/test.sh and CI do):
#
#  1. Only platform/ includes an operating-system header: POSIX, the
#     terminal (curses), sound (PortAudio, ALSA), sockets, loading, spawning,
#     and on Windows the Win32 API (windows.h, Winsock, waveOut, security).
#     errno.h and cerrno count too: errno is how the system calls answer, and
#     what lies above platform/ hears of a failure as a DOS error number or a
#     run-time error, never as errno. tests/, bench/ and fuzz/ may include
#     them: they play the BBS, the caller and the machine around the programs.
#  2. The folders are layers: a file includes its own folder and the folders
#     the table below lets it, never one above it.
#  3. In door/, RunDoor and main at the top include the feature folders;
#     a file in a folder (door/<folder>/) includes nothing at the top.
#  4. A system call that a signal interrupts is retried in one place,
#     platform/SystemCalls.h (RetryInterrupted, UnlessWouldBlock, PollReady):
#     no other file, tests and all, looks for EINTR itself.
#
# Each breach is named as file:line; any breach fails the check.
#
# Usage: check-layers.sh [source-root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# A folder, and the folders below it that its files may include.
declare -A may_include=(
  [platform]=""
  [common]="platform"
  [doorio]="common platform"
  [msgbase]="common platform"
  [sysop_console]="platform"
  [door]="sysop_console doorio msgbase common platform"
  [console]="sysop_console common platform"
  [config_tool]="common platform"
  [converter]="common platform"
  [player]="common platform"
  [tools]="common platform"
)
# Folders of the build that hold no program code, or code that may use anything.
not_layers=" tests bench fuzz man share "

os_headers='unistd\.h|fcntl\.h|sys/[^>]*|poll\.h|termios\.h|signal\.h|csignal|errno\.h|cerrno|n?curses[^>]*|curses\.h|term\.h|portaudio\.h|alsa/[^>]*|dlfcn\.h|pty\.h|netinet/[^>]*|arpa/[^>]*|net/[^>]*|netdb\.h|spawn\.h|dirent\.h|pwd\.h|grp\.h|linux/[^>]*|pthread\.h|sched\.h|langinfo\.h|windows\.h|winsock2\.h|ws2tcpip\.h|io\.h|mmsystem\.h|aclapi\.h|sddl\.h|shellapi\.h'

breaches=0
breach() {
  echo "$1: $2"
  breaches=$((breaches + 1))
}

# The source files of the given folders, sorted, NUL-separated.
sources() {
  find "$@" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cxx' -o -name '*.cc' -o -name '*.hpp' \) -print0 2>/dev/null | sort -z
}

# The folders the build has (add_subdirectory in the top CMakeLists.txt).
folders=$(sed -nE 's/^[[:space:]]*add_subdirectory\(([a-z_]+)\).*/\1/p' CMakeLists.txt)
layers=()
for folder in $folders; do
  [[ $not_layers == *" $folder "* ]] && continue
  if [[ ! -v may_include[$folder] ]]; then
    breach "CMakeLists.txt" "the folder $folder has no row in the layer table of scripts/check-layers.sh"
    continue
  fi
  layers+=("$folder")
done

# Every include line of the layers' files from one grep, as file:line:text.
while IFS=: read -r file line text; do
  folder=${file%%/*}
  allowed=" $folder ${may_include[$folder]} "
  if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<($os_headers)\> ]]; then
    [[ $folder == platform ]] || breach "$file:$line" "includes <${BASH_REMATCH[1]}>, an operating-system header: only platform/ may"
  elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/([^\"]*)\" ]]; then
    target=${BASH_REMATCH[1]}
    rest=${BASH_REMATCH[2]}
    if [[ -v may_include[$target] && $allowed != *" $target "* ]]; then
      lower=${may_include[$folder]// /, }
      breach "$file:$line" "includes $target/$rest: $folder/ may include only ${lower:-itself}${lower:+ and itself}"
    fi
    if [[ $folder == door && $target == door && $file == door/*/* && $rest != */* ]]; then
      breach "$file:$line" "includes door/$rest from a folder of door/: only the top of door/ includes the folders, never the other way round"
    fi
  fi
done < <(((${#layers[@]})) && sources "${layers[@]}" | xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include' || true)

# The one retry of interrupted calls, and its test, are the only places that name EINTR.
while IFS=: read -r file line _; do
  case $file in
    platform/SystemCalls.h | platform/SystemCalls.cpp | tests/platform/SystemCallsTest.cpp) continue ;;
  esac
  breach "$file:$line" "handles EINTR itself: retry through platform/SystemCalls.h instead"
done < <(sources $folders | xargs -0 -r grep -nHw EINTR || true)

if ((breaches > 0)); then
  echo "$breaches breach(es) of the layer rules (see scripts/check-layers.sh)"
  exit 1
fi
