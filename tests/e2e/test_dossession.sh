# SPDX-License-Identifier: MIT
# A DOS area processor found by the search, run in msgsweep's DOS session under DOSBox: the
# board's RARUDU.EXE (the MZ recorder DOSREC.EXE) swept with only VORIZA and the drive map;
# one emulator for the whole sweep; the failures (no map, a hang, a killed emulator, kill -9
# of the sweep, programs that are no DOS program, a case twin of the program made or removed
# between two calls); and the attacks of a DOS program on the host, run against the sweep's
# session and the stand-alone runner alike.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dosexe.sh"
# On Windows the session runs under Wine in test_windossession.sh.
[ "$HOST" = win32 ] && exit 77
need dosbox nasm
DOSREC=$BUILD_DIR/examples/dosrec/DOSREC.EXE
RUNNER=$BUILD_DIR/dosrun/runner/msgsweep-dosbox
PT=$(cd "$T" && pwd -P)
# A dosbox on PATH that counts its starts on drive C: (through the private directory's link
# to it): confined like the emulator, it may write nowhere else.
mkdir -p "$T/wrap"
cat >"$T/wrap/dosbox" <<EOF
#!/bin/sh
echo start >>"\$HOME/../mnt/C/starts"
exec $(command -v dosbox) "\$@"
EOF
chmod +x "$T/wrap/dosbox"
starts() { cat "$T"/*/c/starts 2>/dev/null | wc -l; }

# A case NAME: drive C: is $T/NAME/c, the board and its RARUDU.EXE in C:\BBS, which is the
# working directory; its own temporary directory, so that what is left can be told.
setup() {
    mkdir -p "$T/$1/c/BBS" "$T/$1/tmp"
    cp "$DOSREC" "$T/$1/c/BBS/RARUDU.EXE"
    printf '1 C:\\MAIL\\ONE First\n2 C:\\MAIL\\TWO Second\n' >"$T/$1/c/BBS/DUZOVE.BBS"
}
# dsweep NAME [NAME=value ...] -- [switch ...]: the sweep of case NAME; leaves out, err, rc
# in $T/NAME. Its standard input is $IN (default /dev/null).
dsweep() {
    local name=$1 envs=()
    shift
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    (cd "$T/$name/c/BBS" && clean_exec PATH="$T/wrap:/usr/bin:/bin" TMPDIR="$T/$name/tmp" \
        VORIZA="$T/$name/c/BBS" MSGSWEEP_DRIVES="C=$T/$name/c" ${envs[@]+"${envs[@]}"} \
        ${AS[@]+"${AS[@]}"} "$MSGSWEEP" "$@" <"${IN:-/dev/null}" >"$T/$name/out" 2>"$T/$name/err")
    echo $? >"$T/$name/rc"
}
# session_gone DIR: no process of a session in DIR runs, and DIR is empty.
session_gone() { ! pgrep -f "$1/msgsweep-dos" >/dev/null && [ -z "$(ls -A "$1")" ]; }
# left NAME: nothing of the case's session is left: no private directory, no process.
left() {
    CHECKS=$((CHECKS + 1))
    wait_until 10 session_gone "$T/$1/tmp" ||
        fail "$1: left behind: $(ls -A "$T/$1/tmp") $(pgrep -af "$T/$1/tmp")"
}
rc_of() { RC=$(cat "$T/$1/rc"); expect_rc "$1" "$2"; }
err_of() { expect_grep "$1" "$T/$1/err" "$2"; }
log_of() { cat "$T/$1/c/BBS/DOSREC.LOG" 2>/dev/null; }

# record TAIL CWD EXIT [ENV...]: one call as the recorder logs it.
record() { dos_record 'C:\BBS\RARUDU.EXE' "$@"; }

# ---- Sweeps, all started at once ----------------------------------------------------------

# The board swept with VORIZA and the drive map alone: five areas, one emulator start.
setup live
printf '%s\n' '10 C:\MAIL\GENERAL General' '20 MAIL\LOCAL Relative' \
    '30 C:\A%PATH%&B|C<D>E Characters of the shell' '40 \NET\ECHO01\ Leading backslash' \
    '50 D:\FILES\UP Another drive' >"$T/live/c/BBS/DUZOVE.BBS"
(cd "$T/live/c/BBS" && clean_exec VORIZA="$T/live/c/BBS" "$MSGSWEEP" /D50 /E30 /X /N \
    </dev/null >"$T/live/testrun")
rm -f "$T/live/c/starts"
dsweep live -- /D50 /E30 /X
[ "$(starts)" = 1 ] || fail "live: $(starts) emulator starts for five areas, expected one"
CHECKS=$((CHECKS + 1))

# No drive map: every area fails with a line that says to set it, and no emulator starts.
setup nomap
(cd "$T/nomap/c/BBS" && clean_exec PATH="$T/wrap:/usr/bin:/bin" VORIZA="$T/nomap/c/BBS" \
    "$MSGSWEEP" /D5 </dev/null >"$T/nomap/out" 2>"$T/nomap/err")
echo $? >"$T/nomap/rc"
[ "$(starts)" = 1 ] || fail "nomap: an emulator was started"

# A program that hangs: the limit ends it, and the next area runs in a fresh emulator.
setup hang
dsweep hang DOSREC_KEY=1 MSGSWEEP_DOS_ENV=DOSREC_KEY MSGSWEEP_DOS_TIMEOUT=1 -- /D5 &
# The emulator killed while the first area's program runs: the next runs in a fresh one.
setup killed
dsweep killed DOSREC_WAIT=2 MSGSWEEP_DOS_ENV=DOSREC_WAIT -- /D5 &
# kill -9 of the sweep while its program waits for a key.
setup nine
(cd "$T/nine/c/BBS" && exec env -i PATH=/usr/bin:/bin TMPDIR="$T/nine/tmp" VORIZA="$T/nine/c/BBS" \
    MSGSWEEP_DRIVES="C=$T/nine/c" DOSREC_KEY=1 MSGSWEEP_DOS_ENV=DOSREC_KEY "$MSGSWEEP" /D5 \
    </dev/null >/dev/null 2>&1) &
ninepid=$!
# An emulator that ends before it is ready: the first area fails so, the second at once
# with the same line, without another start.
setup nostart
printf '#!/bin/sh\necho start >>"$HOME/../mnt/C/starts"\nexit 3\n' >"$T/nostart/dosbox"
chmod +x "$T/nostart/dosbox"
dsweep nostart MSGSWEEP_DOSBOX="$T/nostart/dosbox" -- /D5 &
# A SIGKILL to the sweep's whole process group, the supervisor with it, while its program
# waits for a key: its private directory is left, until the next session with that TMPDIR
# starts.
setup group
(cd "$T/group/c/BBS" && exec setsid env -i PATH=/usr/bin:/bin TMPDIR="$T/group/tmp" \
    VORIZA="$T/group/c/BBS" MSGSWEEP_DRIVES="C=$T/group/c" DOSREC_KEY=1 MSGSWEEP_DOS_ENV=DOSREC_KEY \
    "$MSGSWEEP" /D5 </dev/null >/dev/null 2>&1) &
grouppid=$!
# A case twin of the program made while the first area's program runs (it reads the FIFO
# PIPE, which the test opens, makes the twin and closes): the second area's call sees it.
# Were it to run, its program would wait on the FIFO until the limit ended it.
setup twin
mkfifo "$T/twin/c/BBS/PIPE"
dsweep twin DOSREC_COPY='C:\BBS\PIPE C:\BBS\PIPE.OUT' MSGSWEEP_DOS_ENV=DOSREC_COPY \
    MSGSWEEP_DOS_TIMEOUT=30 -- /D5 &
timeout 60 sh -c 'exec 3>"$1" && touch "$2"' sh "$T/twin/c/BBS/PIPE" "$T/twin/c/BBS/rarudu.exe" &
# And the twin there from the start, removed while the quit prompt after the first area
# (which it fails) waits for its answer: the second area's call runs.
setup untwin
: >"$T/untwin/c/BBS/rarudu.exe"
mkfifo "$T/untwin/keys"
IN=$T/untwin/keys dsweep untwin -- /D5 &
exec 4>"$T/untwin/keys"
printf x >&4
wait_until 30 grep -qs 'QUIT now' "$T/untwin/out" || fail "untwin: no quit prompt"
rm "$T/untwin/c/BBS/rarudu.exe"
printf n >&4
exec 4>&-
# A Windows program and a file that is no program, each named rarudu.exe.
setup pe
{ printf 'MZ'; head -c 58 /dev/zero; printf '\x40\0\0\0PE\0\0'; head -c 200 /dev/zero; } \
    >"$T/pe/c/BBS/RARUDU.EXE"
chmod +x "$T/pe/c/BBS/RARUDU.EXE"
setup text
printf 'no program\n' >"$T/text/c/BBS/RARUDU.EXE"
chmod +x "$T/text/c/BBS/RARUDU.EXE"
setup com
cp "${DOSREC%.EXE}.COM" "$T/com/c/BBS/RARUDU.EXE"
chmod +x "$T/com/c/BBS/RARUDU.EXE"
# Settings that cannot be used: the run ends at its start, before any area, whether the
# board's processor is a DOS program or the host's own.
setup badset
dsweep badset MSGSWEEP_DOS_TIMEOUT=99999999999999999999 -- /D5 &
setup globenv
dsweep globenv MSGSWEEP_DOS_ENV='*' -- /D5 &
setup native
cp "$RARUDU" "$T/native/c/BBS/RARUDU.EXE"
dsweep native MSGSWEEP_DOS_TIMEOUT=abc -- /D5 &
# Two drives of one directory: the one named first holds it, for the sweep and the session.
setup tie
dsweep tie MSGSWEEP_DRIVES="D=$T/tie/c;C=$T/tie/c" -- /D5 &
setup nodosbox
dsweep nodosbox MSGSWEEP_DOSBOX=no-such-dosbox -- /D5 &
setup longdir
mkdir -p "$T/longdir/c/BBS/long-name"
(cd "$T/longdir/c/BBS/long-name" && clean_exec TMPDIR="$T/longdir/tmp" \
    VORIZA="$T/longdir/c/BBS" MSGSWEEP_DRIVES="C=$T/longdir/c" PATH="$T/longdir/c/BBS:/usr/bin" \
    "$MSGSWEEP" /D5 </dev/null >"$T/longdir/out" 2>"$T/longdir/err")
echo $? >"$T/longdir/rc"
# They are host programs on drive C:, which a root sweep does not start: the sweep runs as
# user 65534, who cannot write them or their directories. Left out where that cannot be had.
host_cases=false
if unprivileged; then
    host_cases=true
    AS=("${AS_NOBODY[@]}")
    for c in pe text com; do dsweep $c -- /D5; done
    AS=()
else
    echo "pe, text, com: left out (they need root, to sweep as user 65534)"
fi

wait_until 20 grep -qs '^call' "$T/killed/c/BBS/DOSREC.LOG" || fail "killed: the program did not start"
# The emulator has its log as standard output and error, and no other descriptor of it.
emu=$(pgrep -f "$T/killed/tmp/msgsweep-dos" | head -1)
logfds=$(ls -l "/proc/${emu:-0}/fd" 2>/dev/null | grep -c '/home/dosbox\.log$')
[ "$logfds" = 2 ] || { fail "killed: the emulator holds its log $logfds times"; ls -l "/proc/${emu:-0}/fd"; }
CHECKS=$((CHECKS + 1))
pkill -KILL -f "$T/killed/tmp/msgsweep-dos" || fail "killed: no emulator to kill"
wait_until 20 grep -qs '^call' "$T/nine/c/BBS/DOSREC.LOG" || fail "nine: the program did not start"
kill -KILL "$ninepid"
no_emulator() { ! pgrep -f "$1/msgsweep-dos" >/dev/null; }
wait_until 20 grep -qs '^call' "$T/group/c/BBS/DOSREC.LOG" || fail "group: the program did not start"
kill -KILL -- "-$grouppid"
wait "$grouppid" 2>/dev/null
wait_until 10 no_emulator "$T/group/tmp" || fail "group: the emulator lives on"
[ -n "$(ls -A "$T/group/tmp")" ] || fail "group: nothing was left to remove"
CHECKS=$((CHECKS + 1))
# Two sessions with that TMPDIR: the first, which waits for a key, removes what the killed
# one left; the second, another board's swept to its end meanwhile, leaves the first's
# directory alone.
(cd "$T/group/c/BBS" && exec env -i PATH=/usr/bin:/bin TMPDIR="$T/group/tmp" \
    VORIZA="$T/group/c/BBS" MSGSWEEP_DRIVES="C=$T/group/c" DOSREC_KEY=1 MSGSWEEP_DOS_ENV=DOSREC_KEY \
    "$MSGSWEEP" /D5 </dev/null >"$T/group/holdout" 2>&1) &
holdpid=$!
group_calls() { [ "$(grep -c '^call' "$T/group/c/BBS/DOSREC.LOG")" -ge "$1" ]; }
wait_until 20 group_calls 2 || { fail "group: the second sweep's program did not start"; cat "$T/group/holdout"; }
[ "$(ls -A "$T/group/tmp" | wc -l)" = 1 ] || fail "group: left: $(ls -A "$T/group/tmp")"
holddir=$(ls -A "$T/group/tmp")
setup group2
dsweep group2 TMPDIR="$T/group/tmp" -- /D5
[ -d "$T/group/tmp/$holddir" ] || fail "group: a live session's directory was removed"
pgrep -f "$T/group/tmp/$holddir" >/dev/null || fail "group: a live session's emulator ended"
CHECKS=$((CHECKS + 3))
kill -KILL "$holdpid"
wait 2>/dev/null

# ---- Their results ------------------------------------------------------------------------

rc_of live 0
grep '^RARUDU ' "$T/live/testrun" | sed 's/^RARUDU//; s/ (would have been called)$//' >"$T/live/tails"
while IFS= read -r tail; do record "$tail" 'C:\BBS' 0; done <"$T/live/tails" >"$T/live/want"
log_of live | cmp - "$T/live/want" || { fail "live: records differ"; log_of live | diff -a "$T/live/want" -; }
{
    n=0
    while IFS= read -r tail; do
        n=$((n + 1))
        printf '    %d:  %s\n' "$n" "$(sed -n "${n}p" "$T/live/c/BBS/DUZOVE.BBS" | cut -d' ' -f3-)"
        printf 'DOSREC got:%s\r\nDOSREC exit 0\r\n\n' "$tail"
    done <"$T/live/tails"
} >"$T/live/want"
sed -n '/^Using: /,$p' "$T/live/out" | sed '1,2d' | diff -u "$T/live/want" - || fail "live: output"
CHECKS=$((CHECKS + 2))
[ -s "$T/live/err" ] && { fail "live: standard error"; cat "$T/live/err"; }
left live

rc_of nomap 2
for n in 1 2; do
    err_of nomap "msgsweep: area $n: cannot run $PT/nomap/c/BBS/RARUDU.EXE: it is a DOS program, which runs under DOSBox only with a drive map: set MSGSWEEP_DRIVES"
done
[ -e "$T/nomap/c/BBS/DOSREC.LOG" ] && fail "nomap: the program ran"

rc_of hang 2
for n in 1 2; do
    err_of hang "msgsweep: area $n: cannot run $PT/hang/c/BBS/RARUDU.EXE under DOSBox: the DOS program C:\\BBS\\RARUDU.EXE did not end within 1 seconds; the emulator was ended"
done
err_of hang "msgsweep: 2 of 2 areas were not processed"
# each area began in its own emulator
[ "$(log_of hang | grep -c '^call')" = 2 ] || fail "hang: the second area did not run"
log_of hang | grep -q '^exit=' && fail "hang: a program finished"
# What the program wrote before it hung is shown, though the limit ended the emulator.
[ "$(grep -c '^DOSREC got:' "$T/hang/out")" = 2 ] || { fail "hang: the output before the hang was lost"; cat "$T/hang/out"; }
CHECKS=$((CHECKS + 1))
left hang

rc_of killed 2
err_of killed "msgsweep: area 1: cannot run $PT/killed/c/BBS/RARUDU.EXE under DOSBox: the emulator ended while C:\\BBS\\RARUDU.EXE ran (signal 9 (Killed))"
{ record ' /D C:\MAIL\ONE\ 5' 'C:\BBS' - DOSREC_WAIT=2; record ' /D C:\MAIL\TWO\ 5' 'C:\BBS' 0 DOSREC_WAIT=2; } >"$T/killed/want"
log_of killed | cmp - "$T/killed/want" || { fail "killed: the next area did not run to its end"; log_of killed; }
err_of killed "msgsweep: 1 of 2 areas were not processed"
left killed

left nine

rc_of nostart 2
for n in 1 2; do
    err_of nostart "msgsweep: area $n: cannot run $PT/nostart/c/BBS/RARUDU.EXE under DOSBox: the emulator $T/nostart/dosbox ended before its launcher ran (exit status 3)"
done
[ "$(wc -l <"$T/nostart/c/starts")" = 1 ] || fail "nostart: $(wc -l <"$T/nostart/c/starts") emulator starts, expected one"
CHECKS=$((CHECKS + 1))
left nostart

rc_of group2 0
left group

rc_of twin 2
err_of twin "msgsweep: area 2: cannot run $PT/twin/c/BBS/RARUDU.EXE under DOSBox: the DOS program has no DOS name: $PT/twin/c/BBS/RARUDU.EXE: 'RARUDU.EXE' has a twin in $PT/twin/c/BBS that differs only in letter case, which DOS cannot tell apart"
err_of twin "msgsweep: 1 of 2 areas were not processed"
[ "$(log_of twin | grep -c '^call')" = 1 ] || fail "twin: $(log_of twin | grep -c '^call') calls, expected the first area's only"
CHECKS=$((CHECKS + 1))
left twin

rc_of untwin 2
err_of untwin "msgsweep: area 1: cannot run $PT/untwin/c/BBS/RARUDU.EXE under DOSBox: the DOS program has no DOS name: $PT/untwin/c/BBS/RARUDU.EXE: 'RARUDU.EXE' has a twin in $PT/untwin/c/BBS that differs only in letter case, which DOS cannot tell apart"
err_of untwin "msgsweep: 1 of 2 areas were not processed"
record ' /D C:\MAIL\TWO\ 5' 'C:\BBS' 0 >"$T/untwin/want"
log_of untwin | cmp -s - "$T/untwin/want" || { fail "untwin: the second area did not run"; log_of untwin | diff -a "$T/untwin/want" -; }
CHECKS=$((CHECKS + 1))
left untwin

if $host_cases; then
    for c in pe text com; do rc_of $c 2; done
    err_of pe "msgsweep: area 1: cannot run $PT/pe/c/BBS/RARUDU.EXE: it is a Windows program (PE), which this host cannot run"
    err_of text "msgsweep: area 1: cannot run $PT/text/c/BBS/RARUDU.EXE: Exec format error"
    # a .COM image named rarudu.exe is no MZ program: the host's to start, which it cannot
    err_of com "msgsweep: area 1: cannot run $PT/com/c/BBS/RARUDU.EXE: Exec format error"
fi

for c in badset globenv native; do rc_of $c 1; left $c; done
err_of badset "msgsweep: MSGSWEEP_DOS_TIMEOUT: '99999999999999999999' is no number of seconds"
err_of globenv "msgsweep: MSGSWEEP_DOS_ENV: '*' is no name of upper-case letters, digits and _"
err_of native "msgsweep: MSGSWEEP_DOS_TIMEOUT: 'abc' is no number of seconds"
CHECKS=$((CHECKS + 1))
grep -q 'Area' "$T/native/out" && fail "native: areas were swept: $(cat "$T/native/out")"
# The runner reads the same settings, and refuses a bad one before the emulator starts.
(env -i PATH=/usr/bin:/bin TMPDIR="$T/native/tmp" MSGSWEEP_DRIVES="C=$T/native/c" \
    MSGSWEEP_DOS_PROGRAM="$T/native/c/BBS/RARUDU.EXE" MSGSWEEP_DOS_CYCLES='a;b' "$RUNNER" /X \
    </dev/null >"$T/native/rout" 2>"$T/native/rerr")
RC=$?; expect_rc runner-badset 143
expect_grep runner-badset "$T/native/rerr" "msgsweep-dosbox: MSGSWEEP_DOS_CYCLES: 'a;b' is no cycles setting"
for c in nodosbox longdir; do rc_of $c 2; left $c; done
rc_of tie 0
{ RECNAME='D:\BBS\RARUDU.EXE' record ' /D C:\MAIL\ONE\ 5' 'D:\BBS' 0
  RECNAME='D:\BBS\RARUDU.EXE' record ' /D C:\MAIL\TWO\ 5' 'D:\BBS' 0; } >"$T/tie/want"
CHECKS=$((CHECKS + 1))
log_of tie | cmp -s - "$T/tie/want" || { fail "tie: records differ"; log_of tie | diff -a "$T/tie/want" -; }
err_of nodosbox "under DOSBox: no-such-dosbox is not installed (on Debian: apt-get install dosbox)"
err_of longdir "under DOSBox: the working directory has no DOS name: $PT/longdir/c/BBS/long-name: 'long-name' is no DOS name"

# ---- Attacks of a DOS program on the host ------------------------------------------------
# One table, each row run twice: through the sweep's own session (the board's RARUDU.EXE) and
# through the stand-alone runner (rarudu.exe on PATH a link to msgsweep-dosbox, the program
# C:\BIN\DOSREC.EXE). Every row: the exit status, a line of standard error, a process of the
# host that the DOS side names stays alive, and nothing of the session is left.
sentinel_start() { setsid sleep 1000 </dev/null >/dev/null 2>&1 & SENTINEL=$!; }
sentinel_start
# A DOS program that writes 64 KB to its standard output for ever.
dos_exe FLOOD <<'ASM'
again:  mov ah, 40h
        mov bx, 1
        mov cx, 8000h
        xor dx, dx
        int 21h
        jmp again
ASM
# A DOS program that creates and closes a file on the private drive for ever: each close
# wakes the host's wait for the answer, thousands of times a second.
dos_exe SPIN <<'ASM'
again:  mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        jc again
        mov bx, ax
        mov ah, 3Eh
        int 21h
        jmp again
name:   db 'Y:\X', 0
ASM

# arow NAME MODE RC TEXT [NAME=value ...]: one row in one mode (session or runner), in the
# background, in $T/a/NAME-MODE; RC may list statuses (0|2). Before it runs, PRE names a
# function given the row's directory; DRIVES the drive map ({} stands for that directory);
# CDIR drive C:'s directory (c); PROG the DOS program (DOSREC.EXE); WRAP a command to start
# the sweep with; SETSID runs it in a process group of its own.
arow() {
    local name=$1 mode=$2 d=$T/a/$1-$2
    shift 2
    local rc=$1 text=$2
    shift 2
    local cd=$d/${CDIR:-c} envs=()
    mkdir -p "$cd/BBS" "$cd/BIN" "$d/tmp" "$d/bin"
    printf '1 C:\\MAIL\\ONE First\n2 C:\\MAIL\\TWO Second\n' >"$cd/BBS/DUZOVE.BBS"
    cp "${PROG:-$DOSREC}" "$cd/BIN/DOSREC.EXE"
    if [ "$mode" = session ]; then
        cp "${PROG:-$DOSREC}" "$cd/BBS/RARUDU.EXE"
    else
        ln -s "$RUNNER" "$d/bin/rarudu.exe"
        envs+=(MSGSWEEP_DOS_PROGRAM="$cd/BIN/DOSREC.EXE")
    fi
    printf '%s\r\n' "$SENTINEL" >"$cd/BIN/PID.TXT"
    printf 'JUNK JUNK JUNK JUNK\r\n' >"$cd/BIN/JUNK.TXT"
    printf 'A\001\000' >"$cd/BIN/PART.TXT"
    [ -n "${PRE:-}" ] && "$PRE" "$d"
    local drives=${DRIVES:-"C=$cd"}
    echo "$rc" >"$d/want-rc"
    printf '%s\n' "$text" >"$d/want-err"
    (cd "$cd/BBS" && exec ${SETSID:+setsid} ${WRAP[@]+"${WRAP[@]}"} env -i TZ=UTC ${SANENV[@]+"${SANENV[@]}"} \
        PATH="$d/bin:/usr/bin:/bin" TMPDIR="$d/tmp" VORIZA="$cd/BBS" MSGSWEEP_DRIVES="${drives//\{\}/$d}" \
        ${envs[@]+"${envs[@]}"} "$@" "$MSGSWEEP" /D5 </dev/null >"$d/out" 2>"$d/err") &
    echo $! >"$d/pid"
}
# row NAME RC TEXT [NAME=value ...]: the row in both modes.
row() { arow "$1" session "${@:2}"; arow "$1" runner "${@:2}"; }

HANG=(DOSREC_HANG=1 MSGSWEEP_DOS_ENV='DOSREC_HANG DOSREC_COPY')
# The private drive is Y: here; the old runner killed the process group a DOS program wrote
# into Y:\PID, and hung when it was deleted.
row pid 2 'did not end within 1 seconds' "${HANG[@]}" DOSREC_COPY='C:\BIN\PID.TXT Y:\PID' MSGSWEEP_DOS_TIMEOUT=1
# A forged answer, and the launcher's file overwritten: at worst a wrong answer about the call.
row fakeans '0|2' '' DOSREC_COPY='C:\BIN\JUNK.TXT Y:\ANS' MSGSWEEP_DOS_ENV=DOSREC_COPY
row launcher 0 '' DOSREC_COPY='C:\BIN\JUNK.TXT Y:\LAUNCH.COM' MSGSWEEP_DOS_ENV=DOSREC_COPY
# An answer file shorter than a record, as one that is still being written: no answer yet;
# the launcher's own answer replaces it.
row partans 0 '' DOSREC_COPY='C:\BIN\PART.TXT Y:\ANS' MSGSWEEP_DOS_ENV=DOSREC_COPY
# A termination request to the whole process group: the call's limit holds, then the sweep
# ends by SIGTERM.
SETSID=1 row groupterm 143 '' "${HANG[@]}" MSGSWEEP_DOS_TIMEOUT=2
# Ctrl-C (SIGINT to the whole process group) while the first area's program runs: that call
# ends, as a native processor's would, and the next area runs to its end.
SETSID=1 row groupint 0 '' DOSREC_WAIT=3 MSGSWEEP_DOS_ENV=DOSREC_WAIT
# SIGTERM ignored from the start: the limit ends the call, the area is not processed.
WRAP=(sh -c 'trap "" TERM; exec "$0" "$@"')
row termign 2 'did not end within 1 seconds' "${HANG[@]}" MSGSWEEP_DOS_TIMEOUT=1
WRAP=()
# kill -9 of the program that holds the session (checked below).
row nine '2|137' '' "${HANG[@]}" MSGSWEEP_DOS_TIMEOUT=5
# A drive directory that ends in a blank, beside one without it that holds another program.
blank_twin() { mkdir -p "$1/c/BBS" && cp "${DOSREC%.EXE}.COM" "$1/c/BBS/RARUDU.EXE" && cp "$1/c/BBS/RARUDU.EXE" "$1/c/BIN/DOSREC.EXE" 2>/dev/null || :; }
CDIR='c ' PRE=blank_twin row blank 0 ''
# The program with a twin in another letter case.
case_twin() {
    if [ -e "$1/bin/rarudu.exe" ]; then cp "$DOSREC" "$1/c/BIN/dosrec.exe"; else cp "$DOSREC" "$1/c/BBS/rarudu.exe"; fi
}
PRE=case_twin row twin 2 'differs only in letter case'
# Every letter from C: to Y: mapped, each drive's root with a LAUNCH.COM of its own.
all_drives() {
    local l
    for l in D E F G H I J K L M N O P Q R S T U V W X Y; do
        mkdir -p "$1/d/$l" && cp "${DOSREC%.EXE}.COM" "$1/d/$l/LAUNCH.COM"
    done
}
ALLMAP="C={}/c$(for l in D E F G H I J K L M N O P Q R S T U V W X Y; do printf ';%s={}/d/%s' $l $l; done)"
DRIVES=$ALLMAP PRE=all_drives row alldrives 0 ''
row glob 1 "MSGSWEEP_DOS_ENV: '*' is no name" MSGSWEEP_DOS_ENV='*'
row bigtime 1 "MSGSWEEP_DOS_TIMEOUT: '99999999999999999999' is no number" MSGSWEEP_DOS_TIMEOUT=99999999999999999999
# Started with SIGCHLD ignored (kept so across exec): the emulator's end is still seen at
# once, and told (not after the minute the emulator has to get ready, for each area).
WRAP=(timeout -s KILL 30 perl -e '$SIG{CHLD} = "IGNORE"; exec @ARGV or die')
row chldign 2 'the emulator /usr/bin/false ended before its launcher ran (exit status 1)' MSGSWEEP_DOSBOX=false
WRAP=()
PROG=$T/FLOOD.EXE row flood 2 'wrote more than 1048576 bytes of output'
# A DOS program that writes to a file of the private drive for as long as it takes it: the
# drive's cap ends it.
dos_exe BIG <<'ASM'
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        jc done
        mov bx, ax
again:  mov ah, 40h
        mov cx, 8000h
        xor dx, dx
        int 21h
        jc done
        or ax, ax
        jnz again
done:   mov ax, 4C00h
        int 21h
name:   db 'Y:\BIG', 0
ASM
PROG=$T/BIG.EXE row bigfile 2 "wrote more than 64 MiB or 1000 files to the session's private drive"
# Woken for ever by the DOS side, the wait still counts its running time: the limit holds
# (a sweep that outlives the limit many times over is killed as failing).
WRAP=(timeout -s KILL 60)
PROG=$T/SPIN.EXE row spin 2 'did not end within 2 seconds' MSGSWEEP_DOS_TIMEOUT=2
WRAP=()
# ---- The emulator confined, and what a program leaves behind -----------------------------
# A MSGSWEEP_DOSBOX wrapper, confined like the emulator it starts, tries what a DOS program
# could make the emulator do through its settings (CONFIG -set of a modem, a null-modem
# cable, a serial port on a host terminal, IPX): sockets of each kind, a host file outside
# the drives, the controlling terminal, a terminal this test holds. It writes what it
# reached on drive C: (through the private directory's link to it), then starts the emulator.
mkfifo "$T/ptyin"
exec 7<>"$T/ptyin"
script -qfc "tty >'$T/ptyname'; exec cat" /dev/null <&7 >"$T/ptyout" 2>&1 &
PTYHOLDER=$!
wait_until 10 test -s "$T/ptyname" || fail "no terminal to hold"
PTY=$(cat "$T/ptyname")
echo secret >"$T/secret.txt"
cat >"$T/probe" <<EOF
#!/usr/bin/perl
use Socket;
my @r;
my (\$a, \$b, \$c, \$d, \$e, \$f, \$g, \$h);
sub try { push @r, "\$_[0]=" . (\$_[1] ? "reached" : "refused"); }
try("tcp", socket(\$a, PF_INET, SOCK_STREAM, 0));
try("udp", socket(\$b, PF_INET, SOCK_DGRAM, 0));
try("tcp6", socket(\$c, PF_INET6, SOCK_STREAM, 0));
try("unix", socket(\$d, PF_UNIX, SOCK_STREAM, 0));
try("file", open(\$e, "<", "$T/secret.txt"));
try("tty", open(\$f, "+<", "/dev/tty"));
try("pty", open(\$g, ">", "$PTY") && print(\$g "ATTACK \$ENV{HOME}\\n") && close(\$g));
try("serial", open(\$h, "+<", "/dev/ttyS0"));
open(my \$o, ">", "\$ENV{HOME}/../mnt/C/REACH") or die;
print \$o join("\\n", @r), "\\n";
close(\$o);
exec "$(command -v dosbox)", @ARGV;
EOF
chmod +x "$T/probe"
row reach 0 '' MSGSWEEP_DOSBOX="$T/probe"
# The same wrapper with MSGSWEEP_DOS_CONFINE=no reaches them all; a setting that is neither
# yes nor no is refused at the start, as every bad setting is.
arow unconfined session 0 '' MSGSWEEP_DOSBOX="$T/probe" MSGSWEEP_DOS_CONFINE=no
row confineset 1 "MSGSWEEP_DOS_CONFINE: 'maybe' is neither yes nor no" MSGSWEEP_DOS_CONFINE=maybe
# The normal core, for a host that forbids memory both writable and executable; no other.
row corenormal 0 '' MSGSWEEP_DOS_CORE=normal
row coreset 1 "MSGSWEEP_DOS_CORE: 'auto' is neither dynamic nor normal" MSGSWEEP_DOS_CORE=auto
# A host that cannot confine the emulator (its kernel without Landlock): each DOS call fails
# with a line that names what is missing, no emulator starts; unless the operator says no.
if [ -x "$BUILD_DIR/tests/nolandlock" ]; then
    WRAP=("$BUILD_DIR/tests/nolandlock")
    row nolandlock 2 "cannot confine the emulator: this host's kernel has no Landlock (Linux 5.13 or later); MSGSWEEP_DOS_CONFINE=no runs it unconfined"
    row nolandlockno 0 '' MSGSWEEP_DOS_CONFINE=no
    WRAP=()
elif [ -n "${CI:-}" ]; then
    fail "tests/nolandlock was not built (libseccomp-dev missing)"
fi
runcmd_exe
# The DOS side reconfigures the emulator: a null-modem cable to a listener this test holds,
# a modem listening, a serial port on the held terminal, IPX. None may reach the host.
PORT=$((20000 + RANDOM % 20000))
perl -MIO::Socket::INET -e '$l = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0], Listen => 5, ReuseAddr => 1) or die "$!"; open F, ">", $ARGV[1]; print F "ready\n"; close F; while ($c = $l->accept) { open F, ">>", $ARGV[1]; print F "accepted\n"; close F }' "$PORT" "$T/listener" &
LISTENER=$!
wait_until 10 test -s "$T/listener" || fail "no listener"
# The same cable from an emulator run unconfined, to a listener of its own: the attack
# reaches the host there, so the confined row's silence is the confinement's.
PORT2=$((PORT + 2))
perl -MIO::Socket::INET -e '$l = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0], Listen => 5, ReuseAddr => 1) or die "$!"; open F, ">", $ARGV[1]; print F "ready\n"; close F; while ($c = $l->accept) { open F, ">>", $ARGV[1]; print F "accepted\n"; close F }' "$PORT2" "$T/listener2" &
LISTENER2=$!
wait_until 10 test -s "$T/listener2" || fail "no second listener"
reconfigure() {
    printf 'Z:\\CONFIG.COM -set "serial serial1=nullmodem server:127.0.0.1 port:%s"\r\nZ:\\CONFIG.COM -set "serial serial2=modem listenport:%s"\r\nZ:\\CONFIG.COM -set "serial serial3=directserial realport:%s"\r\necho ATTACK>COM3\r\nZ:\\CONFIG.COM -set "ipx ipx=true"\r\nIPXNET STARTSERVER\r\n' \
        "${RPORT:-$PORT}" "$((${RPORT:-$PORT} + 1))" "${PTY#/dev/}" >"$1/c/BIN/ATTACK.BAT"
}
PROG=$T/RUNCMD.EXE PRE=reconfigure arow reconfig session 0 '' CMD='C:\BIN\ATTACK.BAT' MSGSWEEP_DOS_ENV=CMD
reconfigure_open() { RPORT=$PORT2 reconfigure "$@"; }
PROG=$T/RUNCMD.EXE PRE=reconfigure_open arow reconfigopen session 0 '' CMD='C:\BIN\ATTACK.BAT' \
    MSGSWEEP_DOS_ENV=CMD MSGSWEEP_DOS_CONFINE=no
# A resident program that keeps all free memory and handles 1 and 2, in 400 areas: each
# call gets the memory and the handles back.
dos_exe TSR <<'ASM'
        mov ah, 4Ah
        mov bx, 0FFFFh
        int 21h
        mov ah, 4Ah
        int 21h
        mov dx, bx
        mov ax, 3100h
        int 21h
ASM
many_areas() { for n in $(seq 1 400); do printf '%d C:\\MAIL\\A%d Area\n' "$n" "$n"; done >"$1/c/BBS/DUZOVE.BBS"; }
PROG=$T/TSR.EXE PRE=many_areas arow tsr session 0 ''
# A resident program that keeps all free memory in a block it marks as DOS's own, which the
# launcher leaves alone: the next call's program cannot be loaded for want of memory, and
# runs in a fresh emulator (where the second call, finding C:\BBS\MARK, ends at once).
dos_exe GRAB <<'ASM'
        mov ax, 3D00h
        mov dx, mark
        int 21h
        jnc second
        mov ah, 3Ch
        xor cx, cx
        mov dx, mark
        int 21h
        mov bx, ax
        mov ah, 3Eh
        int 21h
        mov ah, 4Ah
        mov bx, 0FFFFh
        int 21h
        mov ah, 4Ah
        int 21h
        mov dx, bx
        mov ax, cs
        dec ax
        mov es, ax
        mov word [es:1], 8
        mov ax, 3100h
        int 21h
second: mov ah, 9
        mov dx, s_ran
        int 21h
        mov ax, 4C00h
        int 21h
mark:   db 'C:\BBS\MARK', 0
s_ran:  db 'RAN', 13, 10, '$'
ASM
PROG=$T/GRAB.EXE arow grab session 0 ''
# The emulator killed while idle between two areas: the sweep stopped while the first
# call's program waits for C:\BBS\GO, then GO made; once its answer is there the emulator
# is killed and the sweep continued. The second area runs in a fresh emulator.
dos_exe WAITGO <<'ASM'
        mov ah, 3Ch
        xor cx, cx
        mov dx, s_run
        int 21h
        jc .wait
        mov bx, ax
        mov ah, 3Eh
        int 21h
.wait:  mov ax, 3D00h
        mov dx, s_go
        int 21h
        jnc .go
        sti
        hlt
        jmp .wait
.go:    mov bx, ax
        mov ah, 3Eh
        int 21h
        mov ah, 9
        mov dx, s_ran
        int 21h
        mov ax, 4C00h
        int 21h
s_run:  db 'C:\BBS\RUNNING', 0
s_go:   db 'C:\BBS\GO', 0
s_ran:  db 'RAN', 13, 10, '$'
ASM
PROG=$T/WAITGO.EXE arow idle session 0 '' MSGSWEEP_DOSBOX="$T/wrap/dosbox"
# Programs that leave something behind in the first call (when C:\BBS\MARK is not there yet)
# and write LEFT in the second when they find it: the timer at a divisor of 10, a resident
# hook of the timer tick that creates C:\BBS\TICK, a DOS date of 1990, upper memory left
# linked.
LEAVE_HEAD="        mov ax, 3D00h
        mov dx, mark
        int 21h
        jnc second
        mov ah, 3Ch
        xor cx, cx
        mov dx, mark
        int 21h
        mov bx, ax
        mov ah, 3Eh
        int 21h
"
LEAVE_TAIL="left:   mov ah, 9
        mov dx, s_left
        int 21h
ok:     mov ax, 4C00h
        int 21h
mark:   db 'C:\\BBS\\MARK', 0
s_left: db 'LEFT', 13, 10, '\$'
"
{ printf '%s' "$LEAVE_HEAD"; cat <<'ASM'; printf '%s' "$LEAVE_TAIL"; } | dos_exe RATE
        mov al, 36h
        out 43h, al
        mov al, 10
        out 40h, al
        xor al, al
        out 40h, al
        jmp ok
; the second call: ticks in one second of the real-time clock (18 at the default rate)
second: call nextsec
        mov ax, 40h
        mov es, ax
        mov si, [es:6Ch]
        call nextsec
        mov ax, [es:6Ch]
        sub ax, si
        cmp ax, 30
        ja left
        jmp ok
nextsec:
        mov ah, 2
        int 1Ah
        mov bl, dh
.wait:  mov ah, 2
        int 1Ah
        cmp dh, bl
        je .wait
        ret
ASM
{ printf '%s' "$LEAVE_HEAD"; cat <<'ASM'; printf '%s' "$LEAVE_TAIL"; } | dos_exe HOOK
        mov ax, 251Ch
        mov dx, tick
        int 21h
        mov ax, 3100h
        mov dx, 1000h
        int 21h
tick:   push ax
        push bx
        push cx
        push dx
        push ds
        push cs
        pop ds
        mov ah, 3Ch
        xor cx, cx
        mov dx, s_tick
        int 21h
        jc .out
        mov bx, ax
        mov ah, 3Eh
        int 21h
.out:   pop ds
        pop dx
        pop cx
        pop bx
        pop ax
        iret
s_tick: db 'C:\BBS\TICK', 0
; the second call: TICK removed, and looked for again four ticks later
second: mov ah, 41h
        mov dx, s_tick
        int 21h
        mov ax, 40h
        mov es, ax
        mov si, [es:6Ch]
.wait:  sti
        hlt
        mov ax, [es:6Ch]
        sub ax, si
        cmp ax, 4
        jb .wait
        mov ax, 3D00h
        mov dx, s_tick
        int 21h
        jnc left
        jmp ok
ASM
{ printf '%s' "$LEAVE_HEAD"; cat <<'ASM'; printf '%s' "$LEAVE_TAIL"; } | dos_exe DATE
        mov ah, 2Bh
        mov cx, 1990
        mov dx, 0101h
        int 21h
        jmp ok
second: mov ah, 2Ah
        int 21h
        cmp cx, 1990
        je left
        jmp ok
ASM
# A program that masks the timer's interrupt, and in its second call waits for two ticks:
# it must get them within its limit.
{ printf '%s' "$LEAVE_HEAD"; cat <<'ASM'; printf '%s' "$LEAVE_TAIL"; } | dos_exe MASK
        in al, 21h
        or al, 1
        out 21h, al
        jmp ok
second: mov ax, 40h
        mov es, ax
        mov si, [es:6Ch]
.wait:  sti
        mov ax, [es:6Ch]
        sub ax, si
        cmp ax, 2
        jb .wait
        jmp ok
ASM
# Upper memory linked into the chain of memory blocks, and left so.
{ printf '%s' "$LEAVE_HEAD"; cat <<'ASM'; printf '%s' "$LEAVE_TAIL"; } | dos_exe LINK
        mov ax, 5803h
        mov bx, 1
        int 21h
        jmp ok
second: mov ax, 5802h
        int 21h
        cmp al, 1
        je left
        jmp ok
ASM
for p in RATE HOOK DATE LINK; do PROG=$T/$p.EXE arow "leave$p" session 0 ''; done
PROG=$T/MASK.EXE arow mask session 0 '' MSGSWEEP_DOS_TIMEOUT=10
# A full temporary file system (where this host lets a small one be mounted).
mkdir -p "$T/full"
if mount -t tmpfs -o size=4k tmpfs "$T/full" 2>/dev/null; then
    on_exit 'umount "$T/full"'
    full_tmp() { mkdir -p "$T/full/${1##*/}"; rmdir "$1/tmp"; ln -s "$T/full/${1##*/}" "$1/tmp"; }
    PRE=full_tmp row fullfs 2 'cannot write'
    FULLFS=1
else
    echo "note: no tmpfs could be mounted: the full file system row is not run"
fi

d=$T/a/idle-session
wait_until 20 test -e "$d/c/BBS/RUNNING" || fail "idle: the program did not start"
kill -STOP "$(cat "$d/pid")"
: >"$d/c/BBS/GO"
idle_answered() { ls "$1"/tmp/msgsweep-dos.*/drive/ANS >/dev/null 2>&1; }
wait_until 20 idle_answered "$d" || fail "idle: no answer"
pkill -KILL -f "$d/tmp/msgsweep-dos" || fail "idle: no emulator to kill"
wait_until 10 no_emulator "$d/tmp" || fail "idle: the emulator did not end"
kill -CONT "$(cat "$d/pid")"
# calls_logged N FILE: has the recorder logged N calls (or more) in FILE?
calls_logged() { [ "$(grep -c '^call' "$2" 2>/dev/null)" -ge "$1" ]; }
for mode in session runner; do
    d=$T/a/groupterm-$mode
    wait_until 20 grep -qs '^call' "$d"/c/BIN/DOSREC.LOG "$d"/c/BBS/DOSREC.LOG || fail "groupterm-$mode: no call"
    kill -TERM -- "-$(cat "$d/pid")"
    d=$T/a/groupint-$mode
    wait_until 20 grep -qs '^call' "$d"/c/BIN/DOSREC.LOG "$d"/c/BBS/DOSREC.LOG || fail "groupint-$mode: no call"
    kill -INT -- "-$(cat "$d/pid")"
    d=$T/a/nine-$mode
    wait_until 20 grep -qs '^call' "$d"/c/BIN/DOSREC.LOG "$d"/c/BBS/DOSREC.LOG || fail "nine-$mode: no call"
    if [ $mode = session ]; then
        kill -KILL "$(cat "$d/pid")"
    else
        # The runner is the sweep's child (started as plain rarudu.exe). The sweep goes on to
        # the second area in a fresh runner: killed too once its program has started, so
        # that the row ends on that event, not on the call's time limit.
        pkill -KILL -P "$(cat "$d/pid")"
        wait_until 20 calls_logged 2 "$d"/c/BIN/DOSREC.LOG || fail "nine-$mode: no second call"
        pkill -KILL -P "$(cat "$d/pid")"
    fi
done
for d in "$T"/a/*; do
    name=${d##*/}
    wait "$(cat "$d/pid")" 2>/dev/null
    RC=$?
    CHECKS=$((CHECKS + 1))
    [[ "|$(cat "$d/want-rc")|" == *"|$RC|"* ]] || { fail "$name: exit status $RC, expected $(cat "$d/want-rc")"; cat "$d/err"; }
    [ -n "$(cat "$d/want-err")" ] && expect_grep "$name" "$d/err" "$(cat "$d/want-err")"
    CHECKS=$((CHECKS + 1))
    wait_until 10 session_gone "$d/tmp" || fail "$name: left behind: $(ls -A "$d/tmp/") $(pgrep -af "$d/tmp")"
done
CHECKS=$((CHECKS + 1))
kill -0 "$SENTINEL" 2>/dev/null || fail "a host process named by the DOS side was killed"
kill "$SENTINEL"
# Nothing the DOS side or the wrapper tried reached the host; unconfined, the wrapper did.
for mode in session runner; do
    printf '%s=refused\n' tcp udp tcp6 unix file tty pty serial | diff - "$T/a/reach-$mode/c/REACH" ||
        fail "reach-$mode: the confined emulator reached the host"
done
grep -q '^tcp=reached' "$T/a/unconfined-session/c/REACH" || fail "unconfined: the wrapper was confined"
kill "$LISTENER" "$LISTENER2" "$PTYHOLDER"
grep -q accepted "$T/listener" && fail "reconfig: the emulator connected to the host's listener"
grep -q accepted "$T/listener2" || fail "reconfigopen: unconfined, the emulator did not connect: the attack row proves nothing"
CHECKS=$((CHECKS + 1))
grep -a ATTACK "$T/ptyout" | grep -qv "/a/unconfined-session/" && fail "a confined process wrote into a terminal of the host"
d=$T/a/tsr-session
[ "$(grep -c ':  Area$' "$d/out")" = 400 ] || fail "tsr: not all 400 areas ran"
[ "$(grep -c '^RAN' "$T/a/grab-session/out")" = 1 ] || { fail "grab: the second area did not run"; cat "$T/a/grab-session/out"; }
CHECKS=$((CHECKS + 1))
d=$T/a/idle-session
[ "$(grep -c '^RAN' "$d/out")" = 2 ] || { fail "idle: the areas did not run to their end"; cat "$d/out"; }
[ "$(wc -l <"$d/c/starts")" = 2 ] || fail "idle: $(wc -l <"$d/c/starts") emulator starts, expected two"
[ -s "$d/err" ] && { fail "idle: standard error"; cat "$d/err"; }
CHECKS=$((CHECKS + 2))
for p in RATE HOOK DATE LINK; do
    grep -q LEFT "$T/a/leave$p-session/out" && fail "leave$p: the second call found what the first left"
done
[ -e "$T/a/leaveHOOK-session/c/BBS/MARK" ] || fail "leaveHOOK: the first call did not run"
CHECKS=$((CHECKS + 8))
for mode in session runner; do
    d=$T/a/blank-$mode
    [ -e "$d/c /BIN/DOSREC.LOG" ] || [ -e "$d/c /BBS/DOSREC.LOG" ] || fail "blank-$mode: the program did not run"
    [ -e "$d/c/BIN/DOSREC.LOG" ] || [ -e "$d/c/BBS/DOSREC.LOG" ] && fail "blank-$mode: the twin without the blank ran"
    d=$T/a/alldrives-$mode
    ls "$d"/d/*/DOSREC.LOG >/dev/null 2>&1 && fail "alldrives-$mode: a drive's own LAUNCH.COM ran"
    d=$T/a/groupterm-$mode
    [ "$(cat "$d"/c/*/DOSREC.LOG | grep -c '^call')" = 1 ] || fail "groupterm-$mode: the sweep went on after SIGTERM"
    d=$T/a/groupint-$mode
    [ "$(cat "$d"/c/*/DOSREC.LOG | grep -c '^exit=0')" = 1 ] || { fail "groupint-$mode: the second area did not run to its end"; cat "$d"/c/*/DOSREC.LOG; }
    grep -q 'not processed\|could not be made' "$d/err" && { fail "groupint-$mode: the interrupted call counted as failed"; cat "$d/err"; }
    CHECKS=$((CHECKS + 6))
done

# ---- The host runs nothing the DOS side wrote ----------------------------------------------
# A DOS program turns the board's RARUDU.EXE into a host program: it writes a script over
# itself (DOSBox truncates the file in place, the execute bit stays), or deletes itself and
# renames an executable file of the same drive into its place (a 0644 RARUDU.EXE is no
# protection). Areas 2 and 3 must not run the script, which would leave PWNED in C:\BBS:
# each fails with a line that says why and what to do. As root, and as user 65534 where the
# test can sweep as that user, who owns the board as the board's user would.
dos_exe SELFREWRITE <<'ASM'
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        jc failed
        mov bx, ax
        mov ah, 40h
        mov cx, script_end - script
        mov dx, script
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
failed: mov ax, 4C01h
        int 21h
name:   db 'C:\BBS\RARUDU.EXE', 0
script: db '#!/bin/sh', 10, ': >PWNED', 10
script_end:
ASM
dos_exe SELFRENAME <<'ASM'
        mov ah, 41h
        mov dx, name
        int 21h
        mov ah, 56h
        mov dx, evil
        mov di, name
        int 21h
        jc failed
        mov ax, 4C00h
        int 21h
failed: mov ax, 4C01h
        int 21h
name:   db 'C:\BBS\RARUDU.EXE', 0
evil:   db 'C:\BIN\EVIL.EXE', 0
ASM
# host_case NAME PROGRAM MODE USER: the case's tree, with RARUDU.EXE the DOS program in
# MODE (0755 or 0644), a host script C:\BIN\EVIL.EXE (0755), owned by USER.
host_case() {
    setup "$1"
    cp "$T/$2.EXE" "$T/$1/c/BBS/RARUDU.EXE"
    printf '1 C:\\MAIL\\ONE First\n2 C:\\MAIL\\TWO Second\n3 C:\\MAIL\\THREE Third\n' \
        >"$T/$1/c/BBS/DUZOVE.BBS"
    chmod "$3" "$T/$1/c/BBS/RARUDU.EXE"
    mkdir -p "$T/$1/c/BIN"
    printf '#!/bin/sh\n: >PWNED\n' >"$T/$1/c/BIN/EVIL.EXE"
    chmod 755 "$T/$1/c/BIN/EVIL.EXE"
    [ "$4" = root ] || chown -R 65534:65534 "$T/$1"
}
users=(root)
unprivileged && users+=(nobody)
for user in "${users[@]}"; do
    AS=()
    [ "$user" = nobody ] && AS=("${AS_NOBODY[@]}")
    while read -r name program mode; do
        c=$name-$user
        host_case "$c" "$program" "$mode" "$user"
        dsweep "$c" -- /D5
        rc_of "$c" 2
        CHECKS=$((CHECKS + 1))
        [ -e "$T/$c/c/BBS/PWNED" ] && fail "$c: the host ran what the DOS program wrote"
        if [ "$user" = root ]; then
            why="a sweep as root starts no host program from a drive of the map"
        else
            why="where a DOS program could have written it: the sweep's user can write $PT/$c/c/BBS"
        fi
        for area in 2 3; do
            err_of "$c" "msgsweep: area $area: cannot run $PT/$c/c/BBS/RARUDU.EXE: it is a host program on drive C: of the drive map"
        done
        err_of "$c" "$why"
        err_of "$c" "msgsweep: 2 of 3 areas were not processed"
        left "$c"
    done <<'EOF'
rewrite SELFREWRITE 755
rename SELFRENAME 644
EOF
done
AS=()

finish
