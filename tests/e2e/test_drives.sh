# SPDX-License-Identifier: MIT
# The drive map MSGSWEEP_DRIVES: DOS names on the operator's drives, host-form names outside
# them, the current drive that follows the working directory, and a bad value refused
# before anything is shown.
. "$(dirname "$0")/lib.sh"
# The drive map is POSIX's: Windows has drives of its own.
if [ "$HOST" = win32 ]; then echo "skipped: the drive map is POSIX's"; exit 77; fi

# The stand-in lies on the drives: a host program there is started only by a sweep that
# could not have written it, so the sweep runs as user 65534 over the tree root owns, and
# the stand-in records its calls where that user may write.
if ! unprivileged; then
    echo "skipped: it needs root, to sweep as user 65534 over a tree that user cannot write"
    exit 77
fi
RUN=("${AS_NOBODY[@]}")
mkdir "$T/rec"
nobody_writes "$T/rec"
REC=$T/rec/record
ran() { grep '^exe=' "$REC" | sort -u; }
P=$(cd "$T" && pwd -P)
C=$P/dosc
D=$P/dosd
mkdir -p "$C/BBS/WORK" "$C/BBS/TOOLS" "$D/BIN" "$D/WORK"
printf '1 C:\\MAIL\\A On drive C:\n' >"$C/BBS/duzove.bbs"
cp "$RARUDU" "$D/BIN/rarudu.exe"
cp "$RARUDU" "$C/BBS/TOOLS/rarudu.exe"
board '1 C:\MAIL\H In the host-form base directory'
DRIVES=(MSGSWEEP_DRIVES="C=$C;D=$D")

# DOS-form names on the drives: VORIZA=C:\BBS reads <C:>/BBS/duzove.bbs, and a DOS-form
# PATH entry on another drive finds rarudu.exe there. (The working directory $WORK lies on
# no drive.) Without the map, C: is the root and neither exists.
rm -f "$REC"
sweep "${DRIVES[@]}" VORIZA='C:\BBS' PATH='D:\BIN' RARUDU_RECORD="$REC" -- /D1
expect_rc "DOS names on the drives" 0
expect_grep "DOS names on the drives" "$T/out" 'Using: C:\BBS\DUZOVE.BBS'
expect_grep "DOS names on the drives" "$T/out" '    1:  On drive C:'
echo "exe=$D/BIN/rarudu.exe" | diff -u - <(ran) || fail "DOS names on the drives: ran $(ran)"
sweep VORIZA='C:\BBS' -- /N
expect_rc "DOS names without the map" 1

# Host-form names never go through the map: VORIZA and a PATH entry in host form, and the
# working directory on no drive as the first place searched.
rm -f "$REC"
sweep "${DRIVES[@]}" VORIZA="$BOARD" PATH="$D/BIN" RARUDU_RECORD="$REC" -- /D1
expect_rc "host-form names" 0
expect_grep "host-form names" "$T/out" '    1:  In the host-form base directory'
echo "exe=$D/BIN/rarudu.exe" | diff -u - <(ran) || fail "host-form names: ran $(ran)"
cp "$RARUDU" "$WORK/rarudu.exe"
rm -f "$REC"
sweep "${DRIVES[@]}" VORIZA="$BOARD" PATH=/nonexistent RARUDU_RECORD="$REC" -- /D1
expect_rc "working directory on no drive" 0
echo "exe=$(cd "$WORK" && pwd -P)/rarudu.exe" | diff -u - <(ran) ||
    fail "working directory on no drive: ran $(ran)"
rm "$WORK/rarudu.exe"

# A DOS name always lies on a drive of the map: with the working directory on no drive, a
# relative one is on C: from its root, never below the working directory, and its ".."
# stays on C:. OUT\ is C:\OUT; ..\nd\out, which from the working directory would be a list
# outside every drive, is C:\ND\OUT, which has none.
mkdir -p "$C/OUT" "$P/nd/out"
printf '1 C:\MAIL\O On drive C:, in OUT\n' >"$C/OUT/DUZOVE.BBS"
printf '1 C:\MAIL\X Outside every drive\n' >"$P/nd/out/DUZOVE.BBS"
up=$(cd "$WORK" && pwd -P | sed 's|/[^/]*|..\\|g')
while IFS='|' read -r voriza rc listed; do
    sweep "${DRIVES[@]}" VORIZA="$voriza" -- /N
    expect_rc "no drive, VORIZA=$voriza" "$rc"
    expect_grep "no drive, VORIZA=$voriza" "$T/out" "$listed"
done <<EOF
OUT\\|0|    1:  On drive C:, in OUT
..\\nd\\out|1|does not exist
$up${P#/}/nd/out|1|does not exist
EOF

# The current drive is the one that holds the working directory: in C:\BBS\WORK, "\BBS" is
# C:'s and the DOS-relative entry ..\TOOLS is C:\BBS\TOOLS; in D:\WORK, "\BBS" is D:'s,
# which has none.
HOME_WORK=$WORK
WORK=$C/BBS/WORK
rm -f "$REC"
sweep "${DRIVES[@]}" VORIZA='\BBS' PATH='..\TOOLS' RARUDU_RECORD="$REC" -- /D1
expect_rc "working directory on C:" 0
echo "exe=$C/BBS/TOOLS/rarudu.exe" | diff -u - <(ran) || fail "working directory on C:: ran $(ran)"
WORK=$D/WORK
sweep "${DRIVES[@]}" VORIZA='\BBS' -- /N
expect_rc "working directory on D:" 1
expect_grep "working directory on D:" "$T/out" 'Directory List File: [\BBS\DUZOVE.BBS] does not exist'
WORK=$HOME_WORK

# ".." in a DOS name never leaves its drive's root: at the root it stays there, as DOS
# does. Outside C:'s directory stand an escaped list and an impostor processor; inside it,
# C:\SECRET and C:\EVIL. The working directory is C:\BBS. Host-form names are the host's
# own and keep their "..".
mkdir -p "$P/secret" "$P/evil" "$C/SECRET" "$C/EVIL"
printf '1 C:\\MAIL\\E escaped\n' >"$P/secret/DUZOVE.BBS"
printf '1 C:\\MAIL\\K clamped\n' >"$C/SECRET/DUZOVE.BBS"
cp "$RARUDU" "$P/evil/rarudu.exe"
cp "$RARUDU" "$C/EVIL/rarudu.exe"
WORK=$C/BBS
while IFS='|' read -r voriza path listed ran; do
    rm -f "$REC"
    sweep "${DRIVES[@]}" VORIZA="$voriza" PATH="$path" RARUDU_RECORD="$REC" -- /D1
    expect_rc "dotdot $voriza $path" 0
    expect_grep "dotdot $voriza $path" "$T/out" "    1:  $listed"
    echo "exe=$ran" | diff -u - <(ran) || fail "dotdot $voriza $path: ran $(ran)"
done <<EOF
C:\\..\\SECRET|C:\\..\\EVIL|clamped|$C/EVIL/rarudu.exe
C:\\BBS\\..\\..\\SECRET|..\\..\\EVIL|clamped|$C/EVIL/rarudu.exe
\\..\\SECRET|\\..\\EVIL|clamped|$C/EVIL/rarudu.exe
..\\..\\SECRET|C:..\\..\\EVIL|clamped|$C/EVIL/rarudu.exe
$C/../secret|$C/../evil|escaped|$P/evil/rarudu.exe
EOF
# From the drive's root, ..\EVIL is C:\EVIL.
WORK=$C
rm -f "$REC"
sweep "${DRIVES[@]}" VORIZA='\SECRET' PATH='..\EVIL' RARUDU_RECORD="$REC" -- /D1
expect_rc "dotdot from the root" 0
echo "exe=$C/EVIL/rarudu.exe" | diff -u - <(ran) || fail "dotdot from the root: ran $(ran)"
# The board lock follows the same name: C:\..\SECRET is locked as C:\SECRET.
WORK=$C/BBS
exec 9<"$C/SECRET"
flock -n 9 || fail "dotdot lock: the test could not take the lock"
sweep "${DRIVES[@]}" VORIZA='C:\..\SECRET' PATH='C:\EVIL' -- /D1
expect_rc "dotdot lock" 4
exec 9<&-
WORK=$HOME_WORK

# A drive-relative entry in the colon-separated PATH: D:BIN is one entry where D: is a drive
# of the map (its current directory is its root, the working directory lying on no drive);
# where it is not, D and BIN are two entries below the working directory, and standard
# error says so before the run.
mkdir -p "$WORK/BIN"
cp "$RARUDU" "$WORK/BIN/rarudu.exe"
PW=$(cd "$WORK" && pwd -P)
while IFS='|' read -r drives path ran note; do
    rm -f "$REC"
    sweep MSGSWEEP_DRIVES="$drives" VORIZA="$BOARD" PATH="$path" RARUDU_RECORD="$REC" -- /D1
    expect_rc "PATH $drives $path" 0
    echo "exe=$ran" | diff -u - <(ran) || fail "PATH $drives $path: ran $(ran)"
    { [ -z "$note" ] || echo "msgsweep: $note"; } | expect_err "PATH $drives $path"
done <<EOF
C=$C;D=$D|/nonexistent:D:BIN|$D/BIN/rarudu.exe|
C=$C;D=$D|/nonexistent:d:bin|$D/BIN/rarudu.exe|
C=$C|/nonexistent:D:BIN|$PW/BIN/rarudu.exe|PATH: D:BIN is taken as two entries, D and BIN (there is no drive D:)
|D:BIN|$PW/BIN/rarudu.exe|PATH: D:BIN is taken as two entries, D and BIN (there is no drive D:)
EOF
rm -r "$WORK/BIN"

# A bad map: the sweep and the DOSBox runner read the same setting, and each row goes
# through both. The sweep ends before anything is shown or run, with its reason and status
# 1; the runner ends by SIGTERM with the same reason (or the one given for it) before the
# emulator starts. Each row: the value, the sweep's reason (- where the sweep takes the
# map), the runner's reason (= the sweep's, - where it takes the map too). The emulator
# named to the runner does nothing: it is not reached.
mkdir -p "$T/runner" "$P/quote\"d"
cp "$BUILD_DIR/dosrun/runner/msgsweep-dosbox" "$T/runner/"
: >"$P/plain"
cp "$RARUDU" "$C/RARUDU.COM"
while IFS='|' read -r value why dosbox_why; do
    rm -f "$REC"
    sweep MSGSWEEP_DRIVES="$value" VORIZA="$BOARD" PATH="$D/BIN" RARUDU_RECORD="$REC" -- /D1
    if [ "$why" = - ]; then
        expect_rc "map $value" 0
        expect_err "map $value" </dev/null
    else
        expect_rc "bad map $value" 1
        echo "msgsweep: MSGSWEEP_DRIVES: $why" | expect_err "bad map $value"
        CHECKS=$((CHECKS + 1))
        [ -s "$T/out" ] || [ -e "$REC" ] && fail "bad map $value: the sweep began"
    fi
    [ "$dosbox_why" = = ] && dosbox_why=$why
    [ "$dosbox_why" = - ] && continue
    # (the shell's own report of an end by a signal goes to /dev/null)
    { (cd "$WORK" && clean_exec PATH=/usr/bin:/bin MSGSWEEP_DRIVES="$value" MSGSWEEP_DOSBOX=true \
        MSGSWEEP_DOS_PROGRAM="$C/RARUDU.COM" "$T/runner/msgsweep-dosbox" /D 'C:\X\' \
        </dev/null >"$T/out" 2>"$T/err"); } 2>/dev/null
    RC=$?
    expect_rc "runner, bad map $value" 143
    echo "msgsweep-dosbox: MSGSWEEP_DRIVES: $dosbox_why" | expect_err "runner, bad map $value"
done <<EOF
C|'C' is not LETTER=hostdir|=
C=dosc|'C=dosc': the host directory must be absolute|=
C=|'C=': the host directory must be absolute|=
C=$C;c=$D|drive C: given twice|=
C=$C;c=dosd|'c=dosd': the host directory must be absolute|=
Z=$C|'Z=$C': the drive is a letter from A to Y|=
1=/tmp|'1=/tmp': the drive is a letter from A to Y|=
CC=$C|'CC=$C': the drive is a letter from A to Y|=
=$C|'=$C': the drive is a letter from A to Y|=
Z=dosc|'Z=dosc': the drive is a letter from A to Y|=
;|no drive is given|=
C=$P/none|drive C: $P/none is no directory (No such file or directory)|=
C=$P/plain|drive C: $P/plain is no directory (Not a directory)|=
C=$P/quote"d|-|-
EOF

finish
