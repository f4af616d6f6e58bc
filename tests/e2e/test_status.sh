# SPDX-License-Identifier: MIT
# Areas that were not processed, output that could not be written and closed standard
# files: what standard error says about them, and the exit status they give.
. "$(dirname "$0")/lib.sh"

mkdir -p "$T/bin"
cp "$RARUDU" "$T/bin/rarudu.exe"
REC=$T/rec

# run REDIRECTIONS... -- [NAME=value ...] -- switches: like sweep, with the standard files
# given by the caller (eval'd, so that closing ones can be said: '<&-'; standard input is
# /dev/null unless they say otherwise).
run() {
    local redir=('</dev/null')
    while [ "$1" != "--" ]; do redir+=("$1"); shift; done
    shift
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    (cd "$WORK" && eval 'clean_exec ${envs[@]+"${envs[@]}"} ${RUNNER[@]+"${RUNNER[@]}"} "$MSGSWEEP" "$@"' "${redir[@]}")
    RC=$?
    [ "$HOST" = win32 ] && [ -f "$T/err" ] && sed -i 's/\r$//' "$T/err"
    return 0
}

# A closed standard input: the list file must not become descriptor 0, where the key check
# would read its bytes as keys (a list of more than one read buffer shows it). Under Wine a
# Unix descriptor closed here is taken by a file of Wine's own before the Windows program
# starts, so these cases are POSIX's; tests/windows/nohandles starts the Windows build with
# absent standard handles instead.
if [ "$HOST" = posix ]; then
    for i in $(seq 300); do printf '10 C:\\MAIL\\AREA%04d Area number %d\n' "$i" "$i"; done >"$BOARD/DUZOVE.BBS"
    run '<&-' ">$T/out" "2>$T/err" -- VORIZA="$BOARD" -- /D1 /N
    expect_rc "stdin closed" 0
    [ "$(grep -c 'would have been called' "$T/out")" = 300 ] || fail "stdin closed: not every area shown"
    grep -q 'QUIT' "$T/out" && fail "stdin closed: list bytes read as keys"
    expect_err "stdin closed" </dev/null

    # Standard input and output closed in a live run: the processor gets the null device for
    # both, never a file of its own; the lost output is reported once and gives status 5.
    board '1 C:\A a' '2 C:\B b'
    rm -f "$REC"
    run '<&-' '>&-' "2>$T/err" -- VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" -- /D1
    expect_rc "stdin and stdout closed" 5
    echo 'msgsweep: standard output: Bad file descriptor' | expect_err "stdin and stdout closed"
    printf 'fd0=/dev/null\nfd1=/dev/null\n%.0s' 1 2 | diff -u - <(grep -E '^fd[01]=' "$REC") ||
        fail "stdin and stdout closed: the processor's standard files"
else
    # Started by a Windows parent without standard input and output: the sweep and the
    # processor get NUL for both, and the lost output is reported as on POSIX.
    board '1 C:\A a' '2 C:\B b'
    rm -f "$REC"
    (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" \
        "${RUNNER[@]}" "$NOHANDLES" "$T/err" "$MSGSWEEP" /D1 </dev/null >/dev/null 2>&1)
    RC=$?
    sed -i 's/\r$//' "$T/err"
    expect_rc "no standard input and output" 5
    echo 'msgsweep: standard output: Bad file descriptor' | expect_err "no standard input and output"
    printf 'fd0=NUL\nfd1=NUL\n%.0s' 1 2 | diff -u - <(grep -E '^fd[01]=' "$REC") ||
        fail "no standard input and output: the processor's standard files"
fi

board '1 C:\A a' '2 C:\B b'

# Output that cannot be written: one line on standard error, status 5, the work done all
# the same. /dev/full is unbuffered (a device); a pipe whose reader has gone, with SIGPIPE
# ignored, fails when the 512-byte buffer is written.
rm -f "$REC"
run ">/dev/full" "2>$T/err" -- VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" RARUDU_QUIET=1 -- /D1
expect_rc "/dev/full" 5
echo 'msgsweep: standard output: No space left on device' | expect_err "/dev/full"
[ "$(grep -c '^end$' "$REC")" = 2 ] || fail "/dev/full: not every area processed"
for args in --help --version /N; do
    run ">/dev/full" "2>$T/err" -- VORIZA="$BOARD" -- $args
    expect_rc "/dev/full $args" 5
done
mkfifo "$T/fifo"
(trap '' PIPE; cd "$WORK" && exec 5<>"$T/fifo" >"$T/fifo" 5<&- &&
    clean_exec VORIZA="$BOARD" ${RUNNER[@]+"${RUNNER[@]}"} "$MSGSWEEP" /N 2>"$T/err" </dev/null)
RC=$?
[ "$HOST" = win32 ] && sed -i 's/\r$//' "$T/err"
expect_rc "reader gone" 5
# Windows' C runtime names the pipe being closed (ERROR_NO_DATA) "Invalid argument".
if [ "$HOST" = posix ]; then
    echo 'msgsweep: standard output: Broken pipe' | expect_err "reader gone"
else
    echo 'msgsweep: standard output: Invalid argument' | expect_err "reader gone"
fi

# Areas not processed: the closing line counts them by reason; a test run reports the same
# status as the live run, for all but the calls it does not make.
long=$(printf 'L%.0s' $(seq 68))  # area 2's directory ends at column 79
board '1 C:\A a' 'single' "2 C:\\$long\\AREA1 Echo 1" "3 C:\\$long\\AREA10 Echo 10" '4 C:\B b'
rm -f "$REC"
sweep VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" RARUDU_QUIET=1 -- /D1
expect_rc "not processed" 2
cat <<ERR | expect_err "not processed"
msgsweep: area 2 has no directory; skipped
msgsweep: line 3 of the area list is longer than 79 characters; the rest of it is not read as an area
msgsweep: area 4: its directory is cut at column 79; skipped
msgsweep: line 4 of the area list is longer than 79 characters; the rest of it is not read as an area
msgsweep: 2 of 5 areas were not processed (without a directory: 1, directory cut at column 79: 1)
ERR
printf 'arg=C:\\A\\\narg=C:\\%s\\AREA1\\\narg=C:\\B\\\n' "$long" | diff -u - <(grep '^arg=C:' "$REC") ||
    fail "not processed: the areas called"
sweep VORIZA="$BOARD" -- /D1 /N
expect_rc "not processed, test run" 2
expect_grep "not processed, test run" "$T/err" "2 of 5 areas were not processed"

# Precedence: areas not processed (2) go before lost output (5); a list not read to its end
# (3) before both.
run ">/dev/full" "2>$T/err" -- VORIZA="$BOARD" -- /D1 /N
expect_rc "2 before 5" 2
expect_grep "2 before 5" "$T/err" "msgsweep: standard output: No space left on device"
board 'single' '1 C:\A a'
run ">/dev/full" "2>$T/err" -- VORIZA="$BOARD" PATH="$T/bin" RARUDU_QUIET=1 \
    RARUDU_TRUNCATE="$BOARD/DUZOVE.BBS" -- /D1
expect_rc "3 before 2 and 5" 3

finish
