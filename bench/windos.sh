#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Section 5 of bench/run: the Windows build's DOS session under Wine. 200 areas whose
# processor is the example recorder DOSREC.EXE, swept by msgsweep.exe in one DOSBox start,
# against one start of the same dosbox.exe that runs the program 200 times with the same
# tails from a batch file. Both are one Wine program start from the shell. The dosbox.exe
# is MSGSWEEP_DOSBOX_WIN, else the one scripts/dosbox-win.sh builds (kept in the user's
# cache). Builds a Release cross build in build-bench-windows/; needs wine, nasm, mingw-w64.
#   bench/windos.sh RUNS
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
echo "6. DOS area processor on Windows (under Wine), 200 areas, DOSREC.EXE in the board directory"
for tool in wine nasm x86_64-w64-mingw32-g++; do
    command -v "$tool" >/dev/null || { echo "   skipped: $tool is missing"; exit 0; }
done
cmake -S . -B build-bench-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DMSGSWEEP_TESTS=OFF >/dev/null
cmake --build build-bench-windows --target msgsweep dos_programs -j >/dev/null
EMU=${MSGSWEEP_DOSBOX_WIN:-$(scripts/dosbox-win.sh 2>/dev/null)}
[ -f "$EMU" ] || { echo "   skipped: no dosbox.exe (MSGSWEEP_DOSBOX_WIN, scripts/dosbox-win.sh)"; exit 0; }
RUN=$PWD/tests/wine/run
PREFIX=$PWD/build-bench-windows/wineprefix
# A prefix of its own, its server kept running for the whole run (as the tests keep it).
"$RUN" --setup "$PREFIX"
B=$PREFIX/drive_c/BENCH
trap '"$RUN" --stop "$PREFIX"; rm -rf "$B"' EXIT
rm -rf "$B" && mkdir -p "$B/BBS" "$B/HOME"
cp build-bench-windows/examples/dosrec/DOSREC.EXE "$B/BBS/RARUDU.EXE"
cp "$EMU" "$B/DOSBOX.EXE"
for i in $(seq 200); do printf '10 C:\\MAIL\\AREA%04d Area %d\r\n' "$i" "$i"; done >"$B/BBS/DUZOVE.BBS"
for i in $(seq 200); do printf 'C:\\BENCH\\BBS\\RARUDU.EXE /D C:\\MAIL\\AREA%04d\\ 100 /D30 /RX\r\n' "$i"; done >"$B/BBS/RUN.BAT"
printf 'exit\r\n' >>"$B/BBS/RUN.BAT"
{
    cat dosrun/common/headless.conf
    printf '%s\n' '[cpu]' 'core=dynamic' 'cycles=fixed 300000' '[autoexec]' 'mount c "C:/"' \
        'config -securemode' 'c:' 'cd \BENCH\BBS' 'C:\BENCH\BBS\RUN.BAT'
} >"$B/HOME/dosbox.conf"
c_dos="cd $B/BBS && rm -f DOSREC.LOG && env -i PATH=/usr/bin:/bin TZ=UTC VORIZA='C:\\BENCH\\BBS' MSGSWEEP_DOSBOX='C:\\BENCH\\DOSBOX.EXE' $RUN $PREFIX $PWD/build-bench-windows/msgsweep.exe /D100 /E30 /X </dev/null >/dev/null 2>&1"
c_box="cd $B/HOME && rm -f $B/BBS/DOSREC.LOG && env -i PATH=/usr/bin:/bin TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $RUN $PREFIX 'C:\\BENCH\\DOSBOX.EXE' -noconsole -conf 'C:\\BENCH\\HOME\\dosbox.conf' </dev/null >/dev/null 2>&1"
W=$(mktemp -d)
trap '"$RUN" --stop "$PREFIX"; rm -rf "$B" "$W"' EXIT
hyperfine -N --runs "$RUNS" --warmup 1 --export-csv "$W/win.csv" "sh -c \"$c_dos\"" "sh -c \"$c_box\"" >/dev/null
[ "$(grep -c '^exit=0' "$B/BBS/DOSREC.LOG")" = 200 ] || { echo "   the floor did not run 200 times" >&2; exit 1; }
s=$(awk -F, 'NR == 2 { print $4 }' "$W/win.csv"); b=$(awk -F, 'NR == 3 { print $4 }' "$W/win.csv")
printf '   msgsweep.exe %.3f s, one dosbox.exe start running it 200 times %.3f s\n' "$s" "$b"
printf '   msgsweep / floor = %s   (target <= 1.50)\n' "$(awk -v a="$s" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
