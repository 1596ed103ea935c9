#!/usr/bin/env bash
# The Windows build's tests: cross-builds with mingw-w64 (warnings as
# errors), runs every Windows test program under Wine (headless, in a Wine
# prefix of the build's own), the waveOut speaker on ALSA's null device, then
# VelPlay.exe as a user would: it plays a tune into a WAV file until a key
# comes on its standard input; VelConf.exe and velmora-console.exe on a
# terminal (below). Installs
# mingw-w64 and wine64 first when they are missing (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh mingw-w64 wine64 cmake
build=${VELMORA_WIN_TEST_BUILD:-build-win-test}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DVELMORA_TESTS=ON -DVELMORA_BENCH=OFF -DVELMORA_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export WINEDEBUG=-all WINEPREFIX="$PWD/$build/wine-prefix"
# Wine spells Windows file names in the host's character set: without a UTF-8
# locale (CI may have none) a name outside ASCII cannot be made at all.
export LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64
# The first run makes the prefix; the tests then start in well under a second
# each. Making it, Wine says what it made and that a 64-bit Wine has no
# syswow64\rundll32.exe to run (c0000135), and still exits 0; any other exit
# means there is no prefix to run the tests in (WINEPREFIX not a directory,
# not an absolute path, a prefix of a 32-bit Wine), so nothing goes on.
prefix_code=0
"$wine" cmd /c exit >"$build/wine-prefix.log" 2>&1 || prefix_code=$?
if ((prefix_code != 0)); then
  echo "windows-test: Wine could not make its prefix $WINEPREFIX (exit $prefix_code):" >&2
  cat "$build/wine-prefix.log" >&2
  exit 1
fi
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

# The waveOut speaker on a sound card: Wine's ALSA driver given ALSA's null
# device, which takes the samples and plays nothing; the speaker must open,
# play and stop there (the run above, without a device, falls back to silence).
alsa_null=$(mktemp)
printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$alsa_null"
ALSA_CONFIG_PATH="$alsa_null" VELMORA_TEST_SOUND_CARD=1 "$wine" "$build/tests/win32/win32_platform_tests.exe" \
  --gtest_filter='Win32SpeakerSelection.*' --gtest_brief=1 || { rm -f "$alsa_null"; exit 1; }
rm -f "$alsa_null"

# VelPlay.exe under Wine, as a user would: it plays a tune into a WAV file
# until a key comes on its standard input.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/keys"
top=$PWD
(cd "$work" && VELMORA_SOUND=wav:page.wav exec "$wine" "$top/$build/player/VelPlay.exe" "$top/share/tunes/PAGE.VEL") \
  <"$work/keys" >"$work/out.txt" 2>&1 &
player=$!
exec 3>"$work/keys"
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
# Two seconds of sound (16-bit mono at 44100 Hz), within a minute.
for _ in $(seq 600); do
  (($(size "$work/page.wav") > 176400)) && break
  kill -0 "$player" 2>/dev/null || break
  sleep 0.1
done
printf x >&3
exec 3>&-
wait "$player"
fail() { echo "VelPlay.exe under Wine: $*" >&2; cat "$work/out.txt" >&2; exit 1; }
wav="$work/page.wav"
total=$(size "$wav")
((total > 176400)) || fail "the WAV file has $total bytes, not two seconds of sound"
[ "$(head -c4 "$wav")" = RIFF ] && [ "$(dd if="$wav" bs=1 skip=8 count=8 2>/dev/null)" = "WAVEfmt " ] ||
  fail "no RIFF WAVE header"
(($(u32 "$wav" 4) == total - 8 && $(u32 "$wav" 40) == total - 44)) || fail "the sizes in the header are not the file's"
(($(u32 "$wav" 24) == 44100)) || fail "the sample rate is not 44100 Hz"
(($(tail -c +45 "$wav" | tr -d '\0' | head -c 1 | wc -c) == 1)) || fail "the sound is all silence"
grep -q "Now Playing" "$work/out.txt" || fail "no \"Now Playing\" line"
# The Linux player writes the same format (the samples follow real time on both).
linux=${VELMORA_TEST_BUILD:-build-test}/player/VelPlay
if [ -x "$linux" ]; then
  (cd "$work" && VELMORA_SOUND=wav:linux.wav timeout 2 "$top/$linux" "$top/share/tunes/PAGE.VEL" </dev/null \
    >/dev/null 2>&1 || true)
  cmp -s <(dd if="$wav" bs=1 skip=8 count=28 2>/dev/null) <(dd if="$work/linux.wav" bs=1 skip=8 count=28 2>/dev/null) ||
    fail "the WAV format differs from the Linux player's"
fi
echo "VelPlay.exe under Wine: $total bytes of WAV, a key ended it"

# VelConf.exe under Wine without a console (input from a pipe, output to a
# file): it says what it needs and ends with 1.
conf="$work/velconf"
mkdir -p "$conf"
code=0
(cd "$conf" && echo q | "$wine" "$top/$build/config_tool/VelConf.exe" >"$work/conf-out.txt" 2>&1) || code=$?
((code == 1)) && grep -q "VelConf needs a terminal" "$work/conf-out.txt" ||
  { echo "VelConf.exe without a console: exit $code" >&2; cat "$work/conf-out.txt" >&2; exit 1; }
echo "VelConf.exe without a console: \"$(head -1 "$work/conf-out.txt")\""

# VelConf.exe on a terminal, as a user would: Wine's console draws on the
# tmux pane and takes its keys. Through the title pages to the menus, a
# look at the next menu, then Save & Exit writes Velmora.Cfg, the same file
# the Linux VelConf writes for the same keys.
if command -v tmux >/dev/null; then
  server="velmora-win-test-$$"
  # The server's socket file stays behind a killed server unless removed.
  trap 'tmux -L "$server" kill-server 2>/dev/null; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$server"; rm -rf "$work"' EXIT
  pane_text() { tmux -L "$server" capture-pane -p -t "$pane"; }
  wait_for() {
    for _ in $(seq 600); do
      pane_text | grep -qF "$1" && return 0
      sleep 0.1
    done
    echo "In the pane $pane: no \"$1\" within a minute" >&2
    pane_text >&2
    exit 1
  }
  # run_velconf NAME DIRECTORY COMMAND...: the keys above, in a pane of its own.
  run_velconf() {
    pane=$1
    local dir=$2
    shift 2
    mkdir -p "$dir"
    tmux -L "$server" new-session -d -s "$pane" -x 80 -y 25 -c "$dir" \
      "$(printf '%q ' "$@"); echo \"VelConf ended: \$?\"; read -r"
    wait_for "Please press ENTER"
    tmux -L "$server" send-keys -t "$pane" Enter
    wait_for "Page 2"
    tmux -L "$server" send-keys -t "$pane" Enter
    wait_for "Save & Exit"
    tmux -L "$server" send-keys -t "$pane" Right
    wait_for "Greetings String"
    tmux -L "$server" send-keys -t "$pane" Left
    wait_for "Quiet User Editor"
    tmux -L "$server" send-keys -t "$pane" Enter
    wait_for "VelConf ended: 0"
    pane_text | grep -qF "Thank you for using Velmora" || { pane_text >&2; exit 1; }
  }
  run_velconf wine "$conf" env WINEDEBUG=-all "WINEPREFIX=$WINEPREFIX" "$wine" "$top/$build/config_tool/VelConf.exe"
  (($(size "$conf/Velmora.Cfg") == 2625)) || { echo "VelConf.exe saved no Velmora.Cfg" >&2; exit 1; }
  linux_conf=${VELMORA_TEST_BUILD:-build-test}/config_tool/VelConf
  if [ -x "$linux_conf" ]; then
    run_velconf linux "$work/linux-conf" "$top/$linux_conf"
    cmp "$conf/Velmora.Cfg" "$work/linux-conf/Velmora.Cfg" ||
      { echo "VelConf.exe saved another Velmora.Cfg than the Linux VelConf" >&2; exit 1; }
  fi
  echo "VelConf.exe under Wine on a terminal: menus drawn, keys taken, Velmora.Cfg saved"

  # velmora-console.exe as a SysOp would, against a door's console end on a
  # real pipe (the stand-in in tests/win32, which checks what it was sent):
  # --list finds the node and its caller, attaching shows the door's
  # screen, the keys typed reach the door, Ctrl-] d detaches.
  console_dir="$work/console-dir"
  mkdir -p "$console_dir"
  VELMORA_TEST_STAND_IN_DOOR="Z:$console_dir" "$wine" "$top/$build/tests/win32/win32_platform_tests.exe" \
    --gtest_filter='ConsoleStandInDoor.*' >"$work/stand-in.txt" 2>&1 &
  stand_in=$!
  # A check that fails ends the stand-in too (it would wait a minute for a console).
  trap 'kill "$stand_in" 2>/dev/null || true; tmux -L "$server" kill-server 2>/dev/null; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$server"; rm -rf "$work"' EXIT
  for _ in $(seq 600); do
    [ -e "$console_dir/node1.pipe" ] && break
    sleep 0.1
  done
  listing=$(VELMORA_CONSOLE_DIR="Z:$console_dir" "$wine" "$top/$build/console/velmora-console.exe" --list 2>&1)
  [[ $listing == *"Node 1: Jo Caller, paging the SysOp"* ]] ||
    { echo "velmora-console.exe --list: $listing" >&2; exit 1; }
  pane=console
  tmux -L "$server" new-session -d -s "$pane" -x 80 -y 25 -c "$work" \
    "env WINEDEBUG=-all WINEPREFIX=$(printf %q "$WINEPREFIX") VELMORA_SOUND=none VELMORA_CONSOLE_DIR=$(printf %q "Z:$console_dir") \
     $(printf %q "$wine") $(printf %q "$top/$build/console/velmora-console.exe") 1; echo \"velmora-console ended: \$?\"; read -r"
  wait_for "Velmora stand-in door: type hi"
  tmux -L "$server" send-keys -t "$pane" h i
  wait_for "You typed: hi"
  tmux -L "$server" send-keys -t "$pane" C-]
  tmux -L "$server" send-keys -t "$pane" d
  wait_for "velmora-console ended: 0"
  pane_text | grep -qF "Detached from node 1; the door goes on" || { pane_text >&2; exit 1; }
  wait "$stand_in" || { echo "the stand-in door saw another console:" >&2; cat "$work/stand-in.txt" >&2; exit 1; }
  echo "velmora-console.exe under Wine: listed node 1, attached, typed, detached"

  # --watch: the node shows once its door starts (the directory's change
  # notification), Enter attaches, detaching comes back to the watch, the
  # node leaves once its door ends, q quits.
  pane=watch
  tmux -L "$server" new-session -d -s "$pane" -x 80 -y 25 -c "$work" \
    "env WINEDEBUG=-all WINEPREFIX=$(printf %q "$WINEPREFIX") VELMORA_SOUND=none VELMORA_CONSOLE_DIR=$(printf %q "Z:$console_dir") \
     $(printf %q "$wine") $(printf %q "$top/$build/console/velmora-console.exe") --watch; echo \"velmora-console ended: \$?\"; read -r"
  wait_for "No door is running"
  VELMORA_TEST_STAND_IN_DOOR="Z:$console_dir" "$wine" "$top/$build/tests/win32/win32_platform_tests.exe" \
    --gtest_filter='ConsoleStandInDoor.*' >"$work/stand-in.txt" 2>&1 &
  stand_in=$!
  wait_for "Jo Caller"
  tmux -L "$server" send-keys -t "$pane" Enter
  wait_for "Velmora stand-in door: type hi"
  tmux -L "$server" send-keys -t "$pane" h i
  wait_for "You typed: hi"
  tmux -L "$server" send-keys -t "$pane" C-]
  tmux -L "$server" send-keys -t "$pane" d
  wait "$stand_in" || { echo "the stand-in door saw another console:" >&2; cat "$work/stand-in.txt" >&2; exit 1; }
  wait_for "No door is running"
  tmux -L "$server" send-keys -t "$pane" q
  wait_for "velmora-console ended: 0"
  echo "velmora-console.exe --watch under Wine: the node came and went, Enter attached, detaching came back"
elif [ -n "${VELMORA_CI:-}" ]; then
  echo "VelConf.exe under Wine needs tmux" >&2
  exit 1
fi
