# SPDX-License-Identifier: MIT
# Two live sweeps of one board: the second ends at once with status 4; test runs and
# other boards are not held back, and the lock goes with the run that held it.
. "$(dirname "$0")/lib.sh"

REC=$T/record
mkdir -p "$T/bin"
cp "$RARUDU" "$T/bin/rarudu.exe"
board '1 C:\MAIL\A a' '2 C:\MAIL\B b'
# The processor shows the descriptors it was given: the lock must not be among them.
cat >"$T/bin/fds.sh" <<'SH'
#!/bin/sh
for f in /proc/$$/fd/*; do readlink "$f"; done >>"$FDS"
SH
chmod +x "$T/bin/fds.sh"

# A first live run, held in its first call until the checks beside it are done.
rm -f "$REC" "$GO"
(cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" RARUDU_WAIT="$GO" \
    ${RUNNER[@]+"${RUNNER[@]}"} "$MSGSWEEP" /D1 </dev/null >"$T/first.out" 2>"$T/first.err") &
first=$!
started "$first"
called 1

sweep VORIZA="$BOARD" PATH="$T/bin" -- /D1
expect_rc "second live run" 4
echo 'msgsweep: another live sweep of this board is running (it holds the lock on the base directory); not started' |
    expect_err "second live run"
grep -q '^ *[0-9]*:  ' "$T/out" && fail "second live run: listed areas"
# The same board named in DOS form is the same board (on Windows: in another letter case,
# and through a short name).
if [ "$HOST" = posix ]; then
    sweep VORIZA="C:$(printf '%s' "$BOARD" | tr / '\\')" PATH="$T/bin" -- /D1
    expect_rc "second live run, DOS form" 4
else
    sweep VORIZA="$(hostpath "$BOARD" | tr a-z A-Z)" PATH="$T/bin" -- /D1
    expect_rc "second live run, upper case" 4
    sweep VORIZA="$(hostpath "$BOARD")\\..\\$(basename "$BOARD")\\" PATH="$T/bin" -- /D1
    expect_rc "second live run, another spelling" 4
fi
# A test run takes no lock.
sweep VORIZA="$BOARD" -- /D1 /N
expect_rc "test run beside it" 0
expect_grep "test run beside it" "$T/out" "    2:  b"

CHECKS=$((CHECKS + 1))
running "$first" || fail "first live run: ended before the checks beside it"
let_go
called 2
let_go
wait_pid 10 "$first"
expect_rc "first live run" 0
[ "$(grep -c '^call$' "$REC")" = 2 ] || fail "first live run: both areas called once"

# Once it has ended, the next live run goes ahead (no lock is left behind), and the area
# processor does not hold the lock's descriptor (on Windows a child inherits only the
# standard handles, checked in test_status.sh).
if [ "$HOST" = win32 ]; then
    sweep VORIZA="$BOARD" PATH="$T/bin" -- /D1
    expect_rc "after the first" 0
    # A sweep that is killed leaves the lock abandoned, which the next one takes. (Under
    # Wine the sweep's Windows process is the Unix process started here: killing it ends the
    # Windows process at once, as TerminateProcess would.)
    rm -f "$REC" "$GO"
    (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" RARUDU_WAIT="$GO" \
        ${RUNNER[@]+"${RUNNER[@]}"} "$MSGSWEEP" /D1 </dev/null >/dev/null 2>&1) &
    first=$!
    started "$first"
    called 1
    kill -KILL "$first"
    wait_pid 10 "$first"
    [ "$(grep -c '^call$' "$REC")" = 1 ] || fail "killed sweep: went on"
    # Its processor, left waiting, is let go; the next sweep does not wait for it.
    let_go
    sweep VORIZA="$BOARD" PATH="$T/bin" -- /D1
    expect_rc "after a killed sweep" 0
    finish
    exit
fi
cp "$T/bin/fds.sh" "$T/bin/rarudu.exe"
sweep VORIZA="$BOARD" PATH="$T/bin:/usr/bin:/bin" FDS="$T/fds" -- /D1
expect_rc "after the first" 0
CHECKS=$((CHECKS + 1))
grep -qx "$BOARD" "$T/fds" && fail "the area processor inherited the lock: $(cat "$T/fds")"

# A lock that cannot be taken for a reason of this machine's is no file system without
# locks: the live run ends before its first call with the reason and what to change, and
# status 1; a test run beside it goes on. (The file system that cannot lock, which lets the
# run go on with a warning, is made in the backend's unit test.)
cp "$RARUDU" "$T/bin/rarudu.exe"
# refused NAME REASON: the last run ended so, and called and listed nothing.
refused() {
    expect_rc "$1" 1
    echo "msgsweep: the board's lock cannot be taken, so this live run is not started: $2" |
        expect_err "$1"
    [ -e "$REC" ] && fail "$1: the processor was called"
    grep -q '^ *[0-9]*:  ' "$T/out" && fail "$1: listed areas"
}
# The base directory may be searched but not read by the sweep's user: root's own board
# with chmod 711 (root reads it all the same, so the sweep runs as nobody), or the user's
# own with chmod 311.
as=()
if [ "$(id -u)" = 0 ]; then
    if command -v setpriv >/dev/null; then
        as=("$(command -v setpriv)" --reuid=nobody --regid=nogroup --clear-groups)
    else
        as=(none)
    fi
fi
if [ "${as[0]:-}" = none ]; then
    [ "${CI:-}" = true ] && fail "not installed: setpriv (to run as nobody)"
    echo "SKIP (part): an unreadable base directory needs setpriv to run as nobody"
else
    chmod 755 "$T" "$T/bin" "$WORK"
    chmod 644 "$BOARD/DUZOVE.BBS"
    if [ ${#as[@]} = 0 ]; then chmod 311 "$BOARD"; else chmod 711 "$BOARD"; fi
    cp "$MSGSWEEP" "$T/msgsweep"
    # The record where that user may write it.
    mkdir -m 1777 "$T/anyone"
    REC=$T/anyone/record
    (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" \
        ${as[@]+"${as[@]}"} "$T/msgsweep" /D1 </dev/null >"$T/out" 2>"$T/err")
    RC=$?
    refused "unreadable base directory" "cannot open $BOARD: Permission denied; give the sweep's user read permission on the base directory"
    (cd "$WORK" && clean_exec VORIZA="$BOARD" ${as[@]+"${as[@]}"} "$T/msgsweep" /D1 /N \
        </dev/null >"$T/out" 2>"$T/err")
    RC=$?
    expect_rc "unreadable base directory, test run" 0
    expect_grep "unreadable base directory, test run" "$T/out" "    2:  b"
    chmod 755 "$BOARD"
    REC=$T/record
fi

# No descriptor left once the list file is open.
rm -f "$REC"
(
    cd "$WORK" && exec </dev/null >"$T/out" 2>"$T/err"
    for fd in /proc/$BASHPID/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    ulimit -n 4 && clean_exec VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" "$MSGSWEEP" /D1
)
RC=$?
refused "no descriptor left" "cannot open $BOARD: Too many open files; raise the limit of open files (ulimit -n)"

finish
