#!/usr/bin/env bash
# The Windows build's tests: cross-builds with mingw-w64 (warnings as
# errors), runs every Windows test program under Wine (headless, in a Wine
# prefix of the build's own), then VelPlay.exe as a user would: it plays a
# tune into a WAV file until a key comes on its standard input. Installs
# mingw-w64 and wine64 first when they are missing (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh mingw-w64 wine64 cmake
build=${VELMORA_WIN_TEST_BUILD:-build-win-test}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DVELMORA_TESTS=ON -DVELMORA_BENCH=OFF -DVELMORA_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export WINEDEBUG=-all WINEPREFIX="$PWD/$build/wine-prefix"
wine=/usr/lib/wine/wine64
# The first run makes the prefix; the tests then start in well under a second each.
"$wine" cmd /c exit >/dev/null 2>&1 || true
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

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
