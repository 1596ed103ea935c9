#!/usr/bin/env bash
# Cross-builds the Windows programs (64-bit, static: no DLL travels with
# them) with mingw-w64 and packs them with the sample tunes, the display
# files and the README into build-win/velmora-win64.zip. Installs
# mingw-w64 and zip first when they are missing (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh mingw-w64 cmake zip
build=${VELMORA_WIN_BUILD:-build-win}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target VelConv VelPlay VelConf
cmake --build "$build" -j"$(nproc)" --target velmora-console
cmake --build "$build" -j"$(nproc)" --target Velmora velmora-door-host
stage="$build/velmora-win64"
rm -rf "$stage" "$build/velmora-win64.zip"
mkdir -p "$stage/tunes" "$stage/display"
cp "$build/converter/VelConv.exe" "$build/player/VelPlay.exe" "$build/config_tool/VelConf.exe" "$stage/"
cp "$build/console/velmora-console.exe" "$stage/"
cp "$build/door/Velmora.exe" "$build/tools/velmora-door-host.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
cp share/tunes/*.VEL "$stage/tunes/"
cp share/display/*.ANS share/display/*.ASC "$stage/display/"
# DOS line ends, so that Notepad of any age shows it.
sed 's/$/\r/' README.md >"$stage/README.TXT"
(cd "$build" && zip -qr velmora-win64.zip velmora-win64)
echo "$build/velmora-win64.zip"
