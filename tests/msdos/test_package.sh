# SPDX-License-Identifier: MIT
# The DOS package: a ZIP that holds MSGSWEEP.COM, exactly as built, its manual as DOS text,
# the licence, the example board and the trial processor, under DOS names, and nothing
# else; the README's trial, run from it as the README says.
. "$(dirname "$0")/dosbox.sh"

(cd "$T" && cpack -G ZIP -B "$T/pkg" --config "$BUILD_DIR/CPackConfig.cmake" >"$T/cpack.log" 2>&1) ||
    { fail "cpack failed"; cat "$T/cpack.log"; }
ZIP=$T/pkg/msgsweep-$VERSION-dos.zip
CHECKS=$((CHECKS + 1))
(cd "$T" && cmake -E tar tf "$ZIP") >"$T/list" 2>&1
[ "$(grep -v '/$' "$T/list" | sort | tr '\n' ' ')" = "EXAMPLE/DUZOVE.BBS LICENSE.TXT MSGSWEEP.COM MSGSWEEP.TXT TRIAL/DOSREC.EXE " ] ||
    { fail "the ZIP holds: $(cat "$T/list")"; }
mkdir -p "$T/x"
(cd "$T/x" && cmake -E tar xf "$ZIP")
CHECKS=$((CHECKS + 1))
cmp -s "$T/x/MSGSWEEP.COM" "$MSGSWEEPCOM" || fail "MSGSWEEP.COM in the ZIP differs from the build's"
CHECKS=$((CHECKS + 1))
cmp -s "$T/x/LICENSE.TXT" "$SOURCE_DIR/LICENSE" || fail "the ZIP's licence differs from LICENSE"

# The manual and the board are DOS text: ASCII, every line ended by CR LF. The manual is
# the DOS page: its settings, statuses and examples, nothing of other hosts.
for f in MSGSWEEP.TXT EXAMPLE/DUZOVE.BBS; do
    CHECKS=$((CHECKS + 1))
    grep -qv $'\r$' "$T/x/$f" && fail "$f has lines without CR LF"
    CHECKS=$((CHECKS + 1))
    LC_ALL=C grep -q '[^[:print:][:space:]]' "$T/x/$f" && fail "$f has bytes that are no ASCII text"
done
CHECKS=$((CHECKS + 1))
tr -d '\r' <"$T/x/EXAMPLE/DUZOVE.BBS" | cmp -s - "$SOURCE_DIR/examples/board/DUZOVE.BBS" ||
    fail "EXAMPLE/DUZOVE.BBS is not the example board"
tr -d '\r' <"$T/x/MSGSWEEP.TXT" | tr -s ' \n' '  ' >"$T/manual"
for w in 'SET VORIZA=C:\BBS' 'IF ERRORLEVEL' 'EXAMPLE\DUZOVE.BBS' 'EXIT STATUS'; do
    CHECKS=$((CHECKS + 1))
    grep -qF -- "$w" "$T/manual" || fail "MSGSWEEP.TXT does not name $w"
done
for w in MSGSWEEP_DRIVES '128+' cron systemd /srv/bbs SIGTERM 0xC000013A 'another live sweep'; do
    CHECKS=$((CHECKS + 1))
    grep -qF -- "$w" "$T/manual" && fail "MSGSWEEP.TXT names $w"
done

# The example board as a DOS user meets it: a test run from the unpacked ZIP.
cp "$T/x/MSGSWEEP.TXT" "$C/" 2>/dev/null
mkdir -p "$C/EXAMPLE"
cp "$T/x/EXAMPLE/DUZOVE.BBS" "$C/EXAMPLE/"
dos 'SET VORIZA=C:\EXAMPLE' 'CD \EXAMPLE'
dos_sweep BOARD /D100 /E30 /X /N '<NUL'
start
expect_status BOARD 0
expect_line "example board" BOARD.OUT 'RARUDU /D C:\BBS\NET\ECHO01\ 100 /D30 /RX (would have been called)'

# The README's DOS trial, its lines as they stand, with the ZIP unpacked to C:\MSGSWEEP as
# it says; before its last lines delete them, the recorder's log is kept for a look.
COMMANDS=()
rm -rf "$C/EXAMPLE" "$C/MSGSWEEP.TXT"
mkdir -p "$C/MSGSWEEP"
(cd "$C/MSGSWEEP" && cmake -E tar xf "$ZIP")
sed -n '/^    CD \\MSGSWEEP\\EXAMPLE$/,/^    DEL DOSREC.LOG$/s/^    //p' "$SOURCE_DIR/README.md" >"$T/trial"
CHECKS=$((CHECKS + 1))
[ "$(wc -l <"$T/trial")" -ge 6 ] || fail "README: the DOS trial's lines not found"
while IFS= read -r line; do
    [ "$line" = 'DEL RARUDU.EXE' ] && dos 'COPY DOSREC.LOG C:\TRIAL.LOG'
    dos "$line"
done <"$T/trial"
start
CHECKS=$((CHECKS + 1))
[ "$(tr -d '\r' <"$C/TRIAL.LOG" 2>/dev/null | grep -cx call)" = 5 ] ||
    fail "README's DOS trial: the recorder did not log five calls"
expect_line "README's DOS trial: a call" TRIAL.LOG 'tail= /D C:\BBS\NET\ECHO01\ 100 /D30 /RX'
CHECKS=$((CHECKS + 1))
[ -e "$C/MSGSWEEP/EXAMPLE/RARUDU.EXE" ] && fail "README's DOS trial leaves RARUDU.EXE"
finish
