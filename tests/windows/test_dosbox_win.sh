#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows DOSBox that scripts/dosbox-win.sh built runs a DOS program headless under
# Wine and ends: the DOS recorder, started from the configuration's autoexec commands,
# logs the tail it got, and the emulator exits by itself after it.
#   test_dosbox_win.sh PATHFILE SOURCE_DIR RUN PREFIX
set -u
pathfile=$1 src=$2 run=$3 prefix=$4
exe=$(cat "$pathfile" 2>/dev/null) || { echo "FAIL: no dosbox.exe was built ($pathfile)"; exit 1; }
[ -f "$exe" ] || { echo "FAIL: $exe is missing"; exit 1; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir "$T/c"
nasm -f bin -o "$T/c/DOSREC.COM" "$src/examples/dosrec/dosrec.asm" || { echo "FAIL: nasm"; exit 1; }
win() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
{
    cat "$src/dosrun/common/headless.conf" || { echo "FAIL: no headless settings"; exit 1; }
    printf '[autoexec]\r\nmount c %s\r\nc:\r\nDOSREC hello dos\r\nexit\r\n' "$(win "$T/c")"
} >"$T/dosbox.conf"
# The emulator writes its stdout.txt and stderr.txt in its working directory.
cd "$T"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 "$run" "$prefix" "$exe" -noconsole \
    -conf "$(win "$T/dosbox.conf")"
rc=$?
fail=0
[ "$rc" = 0 ] || { echo "FAIL: dosbox.exe ended with status $rc (124: it did not end)"; fail=1; }
log=$(tr -d '\r' <"$T/c/DOSREC.LOG" 2>/dev/null)
for want in call 'tail= hello dos' 'name=C:\DOSREC.COM' 'exit=0'; do
    grep -qxF "$want" <<<"$log" || { echo "FAIL: DOSREC.LOG lacks the line $want"; fail=1; }
done
[ "$fail" = 0 ] || { echo "--- DOSREC.LOG:"; echo "$log"; cat "$T"/std*.txt 2>/dev/null; exit 1; }
echo "dosbox.exe ran DOSREC.COM and ended"
