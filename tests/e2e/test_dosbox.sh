# SPDX-License-Identifier: MIT
# The stand-alone runner msgsweep-dosbox, with the DOS recorder DOSREC.COM under DOSBox, and
# live sweeps through it as rarudu.exe: what the DOS program receives, its output and exit
# code, the runner's refusals, the timeout, and Ctrl-C, Ctrl-Z, SIGTERM and SIGHUP during a
# DOS run. Independent emulator runs go in parallel.
. "$(dirname "$0")/lib.sh"
# The runner is a POSIX program: a Windows build has none.
if [ "$HOST" = win32 ]; then echo "skipped: the DOSBox runner is POSIX's"; exit 77; fi

DOSBOX_RUNNER=$BUILD_DIR/dosrun/runner/msgsweep-dosbox
DOSREC=$BUILD_DIR/examples/dosrec/DOSREC.COM
why=
command -v dosbox >/dev/null || why="dosbox is not installed"
[ -z "$why" ] && [ ! -f "$BUILD_DIR/dosrun/launch.com" ] && why="the launcher was not built (nasm missing)"
[ -z "$why" ] && command -v tmux >/dev/null || why=${why:-"tmux is not installed"}
if [ -n "$why" ]; then
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $why; in CI this test must run"
        exit 1
    fi
    echo "SKIPPED: $why: the DOSBox runner is not tested"
    exit 77
fi
. "$(dirname "$0")/tmux.sh"

# Drive C: is $T/c; the sweep works in C:\BBS, the recorder lies in C:\BIN and logs there;
# rarudu.exe on PATH is a link to the runner, in a directory that lies on no drive of any
# map here (a root sweep starts no host program from a drive of the map: some maps below
# make all of $T drive C:).
C=$T/c
WORK=$C/BBS
HB=$(mktemp -d)
on_exit 'rm -rf "$HB"'
mkdir -p "$WORK" "$C/BIN"
cp "$DOSREC" "$C/BIN/DOSREC.COM"
ln -s "$DOSBOX_RUNNER" "$HB/rarudu.exe"
LOG=$C/BIN/DOSREC.LOG
PT=$(cd "$T" && pwd -P)
DOSENV=(MSGSWEEP_DRIVES="C=$C" MSGSWEEP_DOS_PROGRAM="$C/BIN/DOSREC.COM")

# record TAIL CWD EXIT [ENV...]: one call as the recorder logs it, after the environment
# strings given and the emulator's own. The recorder is C:\BIN\DOSREC.COM unless RECNAME
# says otherwise; FCB1 and FCB2 are its file control blocks (blank unless given: a tail
# that begins with a switch leaves them blank). The runner gives it all three standard
# handles.
record() { dos_record 'C:\BIN\DOSREC.COM' "$@"; }

# runner NAME [NAME=value ...] -- ARG...: the runner alone, in drive C:'s root $T/NAME/c as
# its working directory, with its own temporary directory; leaves out, err, rc there, and the
# recorder's log of that case in $T/NAME/c.
runner() {
    local name=$1 envs=()
    shift
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    mkdir -p "$T/$name/tmp" "$T/$name/c/BIN"
    cp "$DOSREC" "$T/$name/c/BIN/DOSREC.COM"
    # (the shell's own report of an end by a signal goes to /dev/null)
    { (cd "$T/$name/c" && clean_exec PATH=/usr/bin:/bin TMPDIR="$T/$name/tmp" \
        MSGSWEEP_DRIVES="C=$T/$name/c" MSGSWEEP_DOS_PROGRAM="$T/$name/c/BIN/DOSREC.COM" \
        "${envs[@]}" "$DOSBOX_RUNNER" "$@" >"$T/$name/out" 2>"$T/$name/err"); } 2>/dev/null
    echo $? >"$T/$name/rc"
}

# left NAME: nothing of the run is left: no temporary directory, no emulator.
left() {
    CHECKS=$((CHECKS + 1))
    [ -z "$(ls -A "$T/$1/tmp")" ] || fail "$1: temporary files left: $(ls -A "$T/$1/tmp")"
    pgrep -f "$T/$1/tmp" >/dev/null && fail "$1: a process of the run is left"
}

# rc_of NAME STATUS, err_of NAME TEXT: the case's exit status and a text on its stderr.
rc_of() { RC=$(cat "$T/$1/rc"); expect_rc "$1" "$2"; }
err_of() { expect_grep "$1" "$T/$1/err" "$2"; }

# ---- Emulator runs, all started at once ------------------------------------------------------

# A live sweep of five areas: each area's tail byte for byte as the test run shows it, run
# in the DOS form of the sweep's working directory, with the environment string given.
board '10 C:\MAIL\GENERAL General' '20 MAIL\LOCAL Relative to the working directory' \
    '30 C:\A%PATH%&B|C<D>E Characters of the shell' '40 \NET\ECHO01\ Leading backslash' \
    '50 D:\FILES\UP Another drive'
sweep VORIZA="$BOARD" -- /D50 /E30 /X /N
grep '^RARUDU ' "$T/out" | sed 's/^RARUDU//; s/ (would have been called)$//' >"$T/tails"
[ "$(wc -l <"$T/tails")" = 5 ] || fail "test run: five tails expected"
( (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$HB:/usr/bin:/bin" "${DOSENV[@]}" \
    MSGSWEEP_DOS_ENV=VORIZA "$MSGSWEEP" /D50 /E30 /X </dev/null >"$T/sweep.out" 2>"$T/sweep.err")
 echo $? >"$T/sweep.rc") &

# The longest tail DOS takes, and an exit code that comes back.
T126=" $(head -c 125 /dev/zero | tr '\0' x)"
runner t126 DOSREC_EXIT=7 MSGSWEEP_DOS_ENV=DOSREC_EXIT -- "${T126# }" &

# A DOS program that waits for a key: the timeout ends it.
runner timeout DOSREC_KEY=1 MSGSWEEP_DOS_ENV=DOSREC_KEY MSGSWEEP_DOS_TIMEOUT=2 -- /D 'C:\X\' &

# SIGTERM and SIGHUP during the run let it finish: sent to the whole process group.
export -f runner clean_exec
export T DOSREC DOSBOX_RUNNER
(exec setsid bash -c 'trap : TERM HUP; runner hold DOSREC_WAIT=2 MSGSWEEP_DOS_ENV=DOSREC_WAIT -- /R "$0" 1' 'C:\H\') &
holdpid=$!

# Ctrl-C during a DOS run (SIGINT to the sweep's process group): that run ends, the sweep
# goes on with the next area.
(cd "$WORK" && mkdir -p "$T/int" && cp "$DOSREC" "$T/int/DOSREC.COM" &&
 printf '1 C:\\ONE First\n2 C:\\TWO Second\n' >"$T/int/LIST.BBS" &&
 clean_exec VORIZA="$T/int" PATH="$HB:/usr/bin:/bin" MSGSWEEP_DRIVES="C=$T" \
    MSGSWEEP_DOS_PROGRAM="$T/int/DOSREC.COM" DOSREC_WAIT=3 MSGSWEEP_DOS_ENV=DOSREC_WAIT \
    setsid "$MSGSWEEP" /D1 /ALIST.BBS </dev/null >"$T/int/out" 2>"$T/int/err") &
intpid=$!

# Ctrl-Z at a terminal while a DOS program runs stops the runner and the emulator, and the
# timeout with them: stopped for longer than the timeout, the run finishes after fg. (The
# runner as a job of an interactive shell in a tmux pane, so that it can be stopped.)
mkdir -p "$T/z/tmp"
cp "$DOSREC" "$T/z/DOSREC.COM"
new_pane "$(clean_env PS1='$ ' TERM=dumb) bash --norc --noprofile -i"
tm send-keys -t sweep "cd '$WORK' && $(clean_env PATH=/usr/bin:/bin TMPDIR="$T/z/tmp" MSGSWEEP_DRIVES="C=$T" MSGSWEEP_DOS_PROGRAM="$T/z/DOSREC.COM" DOSREC_WAIT=2 MSGSWEEP_DOS_TIMEOUT=4 MSGSWEEP_DOS_ENV=DOSREC_WAIT) '$HB/rarudu.exe' /D 'C:\\ZED\\' 1" Enter
# z_shows PATTERN: does the pane of that shell show a line matching PATTERN?
z_shows() { pane | grep -q -- "$1"; }

# For the sweep's report of areas not processed (checked at the end): a DOS program that
# times out, and one that is missing.
mkdir -p "$T/swto/tmp"
cp "$DOSREC" "$T/swto/DOSREC.COM"
printf '1 C:\\ONE First\n2 C:\\TWO Second\n' >"$T/swto/LIST.BBS"
( (cd "$WORK" && clean_exec VORIZA="$T/swto" PATH="$HB:/usr/bin:/bin" TMPDIR="$T/swto/tmp" \
    MSGSWEEP_DRIVES="C=$T" MSGSWEEP_DOS_PROGRAM="$T/swto/DOSREC.COM" DOSREC_KEY=1 \
    MSGSWEEP_DOS_ENV=DOSREC_KEY MSGSWEEP_DOS_TIMEOUT=1 \
    "$MSGSWEEP" /D1 /ALIST.BBS </dev/null >"$T/swto/out" 2>"$T/swto/err")
 echo $? >"$T/swto/rc") &
# A board of its own: a second live sweep of the same board would find it locked.
mkdir -p "$T/swmiss"
cp "$T/swto/LIST.BBS" "$T/swmiss/"
( (cd "$WORK" && clean_exec VORIZA="$T/swmiss" PATH="$HB:/usr/bin:/bin" MSGSWEEP_DRIVES="C=$T" \
    MSGSWEEP_DOS_PROGRAM="$T/swto/NONE.EXE" "$MSGSWEEP" /D1 /ALIST.BBS </dev/null \
    >"$T/swmiss.out" 2>"$T/swmiss.err")
 echo $? >"$T/swmiss.rc")

# The sweep and the runner read one drive map alike: with the working directory on drive
# D:, "\" in VORIZA and in a PATH entry is D:'s root for the sweep, and the DOS program runs
# in D:\WORK, the same current directory.
DD=$T/dd
mkdir -p "$DD/WORK" "$DD/BBS" "$DD/HOST" "$DD/BIN"
cp "$DOSREC" "$DD/BIN/DOSREC.COM"
ln -s "$DOSBOX_RUNNER" "$DD/HOST/rarudu.exe"
printf '1 AREA Relative to the working directory\n' >"$DD/BBS/DUZOVE.BBS"
# The runner is a host program on drive D:, found through a DOS-form PATH entry: the sweep
# runs as user 65534, who cannot write it nor D:\HOST nor D:'s root (only D:\BIN, where the
# recorder logs). Where that cannot be had the case is left out.
one_map=false
if unprivileged; then
    one_map=true
    nobody_writes "$DD/BIN"
    ( (cd "$DD/WORK" && clean_exec VORIZA='\BBS' PATH='\HOST:/usr/bin:/bin' \
        MSGSWEEP_DRIVES="C=$C;D=$DD" MSGSWEEP_DOS_PROGRAM="$DD/BIN/DOSREC.COM" \
        "${AS_NOBODY[@]}" "$MSGSWEEP" /D1 </dev/null >"$DD/out" 2>"$DD/err")
     echo $? >"$DD/rc") &
else
    echo "one drive map: left out (it needs root, to sweep as user 65534)"
fi

# Runs that do not happen: no emulator start, an end by SIGTERM and a message.
runner t127 -- "${T126# }"x
runner missing MSGSWEEP_DOS_PROGRAM=/nonexistent/RARUDU.EXE -- /D 'C:\X\'
runner crlf -- /D $'C:\\X\rY'
runner lf -- /D $'C:\\X\nY'
runner emulator MSGSWEEP_DOSBOX=false -- /D 'C:\X\'
mkdir -p "$T/outcwd/c/BIN"
cp "$DOSREC" "$T/outcwd/c/BIN/"
(cd "$T" && clean_exec PATH=/usr/bin:/bin TMPDIR="$T/outcwd" MSGSWEEP_DRIVES="C=$T/outcwd/c" \
    MSGSWEEP_DOS_PROGRAM="$T/outcwd/c/BIN/DOSREC.COM" "$DOSBOX_RUNNER" /D 2>"$T/outcwd/err")
mkdir -p "$T/longname/c/BIN"
cp "$DOSREC" "$T/longname/c/BIN/LONGNAME1.COM"
runner longname MSGSWEEP_DOS_PROGRAM="$T/longname/c/BIN/LONGNAME1.COM" -- /D
runner outside MSGSWEEP_DOS_PROGRAM="$DOSREC" -- /D
i=0
for drives in 'C' '1=/tmp' 'C=tmp' "C=$T/none" "C=$T;c=$T" ''; do
    i=$((i + 1))
    runner "drives$i" MSGSWEEP_DRIVES="$drives" -- /D
    rc_of "drives$i" 143
    err_of "drives$i" "msgsweep-dosbox: MSGSWEEP_DRIVES"
done
for c in t127 missing crlf lf emulator longname outside; do
    rc_of "$c" 143
    left "$c"
done
err_of t127 "msgsweep-dosbox: refused: the command tail has 127 characters, more than DOS takes (126)"
err_of missing "msgsweep-dosbox: the DOS program /nonexistent/RARUDU.EXE does not exist"
err_of crlf "msgsweep-dosbox: refused: the command tail holds a carriage return or line feed"
err_of lf "msgsweep-dosbox: refused: the command tail holds a carriage return or line feed"
err_of emulator "msgsweep-dosbox: the emulator /usr/bin/false ended before its launcher ran (exit status 1)"
err_of longname "msgsweep-dosbox: the DOS program has no DOS name: $PT/longname/c/BIN/LONGNAME1.COM: 'LONGNAME1.COM' is no DOS name"
err_of outside "msgsweep-dosbox: the DOS program has no DOS name: $(cd "${DOSREC%/*}" && pwd -P)/DOSREC.COM lies on no drive"
expect_grep "working directory on no drive" "$T/outcwd/err" "msgsweep-dosbox: the working directory has no DOS name: $PT lies on no drive of MSGSWEEP_DRIVES"
for c in t127 missing crlf lf; do
    [ -e "$T/$c/c/BIN/DOSREC.LOG" ] && fail "$c: the DOS program ran"
done

# Signals sent while the runs are under way.
wait_until 10 grep -qs '^call' "$T/int/DOSREC.LOG"
kill -INT -- "-$intpid"
wait_until 10 grep -qs '^call' "$T/hold/c/BIN/DOSREC.LOG"
kill -TERM -- "-$holdpid"
kill -HUP -- "-$holdpid"
wait_until 10 grep -qs '^call' "$T/z/DOSREC.LOG"
tm send-keys -t sweep C-z
wait_until 5 z_shows Stopped
# The emulator stops with the job: wait until it shows so. The stop then lasts longer than
# the call's time limit (4 s) and its own run (2 s) together, which only running time may
# count against the limit.
z_state() { zpid=$(pgrep -f "$T/z/tmp/msgsweep-dos" | head -1); zstate=$(ps -o stat= -p "${zpid:-0}"); }
z_stopped() { z_state; [ "${zstate:0:1}" = T ]; }
wait_until 5 z_stopped
sleep 5
tm send-keys -t sweep fg Enter
tm send-keys -t sweep 'echo "status=$?"' Enter

wait "$intpid"
echo $? >"$T/int/rc"
wait

# ---- Their results -------------------------------------------------------------------------

# The five areas: the record of each, and the sweep's output with each run's output after
# its listing line and before the newline.
RC=$(cat "$T/sweep.rc")
expect_rc "live sweep" 0
while IFS= read -r tail; do record "$tail" 'C:\BBS' 0 "VORIZA=$BOARD"; done <"$T/tails" >"$T/want"
cmp "$T/want" "$LOG" || { fail "live sweep: records differ"; diff -a "$T/want" "$LOG"; }
CHECKS=$((CHECKS + 1))
{
    banner
    printf 'Using: %s\\DUZOVE.BBS\n\n' "$UBOARD"
    n=0
    while IFS= read -r tail; do
        n=$((n + 1))
        printf '    %d:  %s\n' "$n" "$(sed -n "${n}p" "$BOARD/DUZOVE.BBS" | cut -d' ' -f3-)"
        printf 'DOSREC got:%s\r\nDOSREC exit 0\r\n\n' "$tail"
    done <"$T/tails"
} >"$T/want"
sed -i '/^Date\/Time of this run /d' "$T/sweep.out"
diff -u "$T/want" "$T/sweep.out" || fail "live sweep: output"
CHECKS=$((CHECKS + 1))
[ -s "$T/sweep.err" ] && { fail "live sweep: standard error"; cat "$T/sweep.err"; }

if $one_map; then
    RC=$(cat "$DD/rc")
    expect_rc "one drive map" 0
    RECNAME='D:\BIN\DOSREC.COM' record ' /D AREA\ 1' 'D:\WORK' 0 | cmp - "$DD/BIN/DOSREC.LOG" ||
        fail "one drive map: record"
    CHECKS=$((CHECKS + 1))
    [ -s "$DD/err" ] && { fail "one drive map: standard error"; cat "$DD/err"; }
fi

rc_of t126 7
# Its file control blocks as DOS parses the tail: eight letters of the word each.
FCB1=' XXXXXXXX   ' FCB2=' XXXXXXXX   ' record "$T126" 'C:\' 7 DOSREC_EXIT=7 |
    cmp - "$T/t126/c/BIN/DOSREC.LOG" || fail "t126: record"
printf 'DOSREC got:%s\r\nDOSREC exit 7\r\n' "$T126" | cmp - "$T/t126/out" || fail "t126: output"
left t126

rc_of timeout 143
err_of timeout "msgsweep-dosbox: the DOS program C:\\BIN\\DOSREC.COM did not end within 2 seconds; the emulator was ended"
record ' /D C:\X\' 'C:\' - DOSREC_KEY=1 | cmp - "$T/timeout/c/BIN/DOSREC.LOG" || fail "timeout: record"
left timeout

rc_of hold 0
expect_grep "SIGTERM and SIGHUP" "$T/hold/c/BIN/DOSREC.LOG" "exit=0"
left hold

RC=$(cat "$T/int/rc")
expect_rc "SIGINT" 0
{ export RECNAME='C:\INT\DOSREC.COM'; record ' /D C:\ONE\ 1' 'C:\C\BBS' - DOSREC_WAIT=3; record ' /D C:\TWO\ 1' 'C:\C\BBS' 0 DOSREC_WAIT=3; unset RECNAME; } |
    cmp - "$T/int/DOSREC.LOG" || fail "SIGINT: the first run ended, the second ran to its end"

wait_until 15 z_shows '^status='
CHECKS=$((CHECKS + 1))
[ "${zstate:0:1}" = T ] || fail "Ctrl-Z: the emulator was not stopped (state '$zstate')"
pane | grep -q '^status=0' || { fail "Ctrl-Z: the runner did not end with 0"; pane; }
pane | grep -q 'did not end' && fail "Ctrl-Z: the stopped time was counted"
RECNAME='C:\Z\DOSREC.COM' record ' /D C:\ZED\ 1' 'C:\C\BBS' 0 DOSREC_WAIT=2 | cmp - "$T/z/DOSREC.LOG" || fail "Ctrl-Z: record"
[ -z "$(ls -A "$T/z/tmp")" ] || fail "Ctrl-Z: temporary files left"
tm kill-server

# ---- The sweep's report of a runner ended by SIGTERM ---------------------------------------
# A run that did not happen or did not finish ends the runner by SIGTERM, and the sweep
# counts such an area as not processed.
for c in swmiss swto; do
    RC=$(cat "$T/$c.rc" 2>/dev/null || cat "$T/$c/rc")
    expect_rc "$c: sweep" 2
done
for n in 1 2; do
    expect_grep "missing program: area $n" "$T/swmiss.err" "msgsweep: area $n: rarudu.exe ended by signal 15 (Terminated)"
    expect_grep "timeout: area $n" "$T/swto/err" "msgsweep: area $n: rarudu.exe ended by signal 15 (Terminated)"
done
expect_grep "missing program: reason" "$T/swmiss.err" "msgsweep-dosbox: the DOS program $T/swto/NONE.EXE does not exist"
expect_grep "timeout: reason" "$T/swto/err" "did not end within 1 seconds; the emulator was ended"
[ -z "$(ls -A "$T/swto/tmp")" ] || fail "timeout in a sweep: temporary files left"

finish
