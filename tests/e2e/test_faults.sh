# SPDX-License-Identifier: MIT
# Faults from outside: output that goes away, a list file that changes or is odd, and
# termination signals with no area processor running.
. "$(dirname "$0")/lib.sh"

mkdir -p "$T/bin"
cp "$RARUDU" "$T/bin/rarudu.exe"
for i in $(seq 300); do printf '10 C:\\MAIL\\AREA%04d Area number %d\n' "$i" "$i"; done >"$BOARD/DUZOVE.BBS"

# Output closed early: the sweep ends by SIGPIPE, as other tools do, without hanging.
# (The listing is far larger than a pipe holds, so the sweep is still writing.)
# (POSIX only: Windows has no signals; a failed write there is test_status.sh's.)
if [ "$HOST" = posix ]; then
    for i in $(seq 20000); do printf '10 C:\\MAIL\\AREA%05d Area number %d\n' "$i" "$i"; done >"$BOARD/BIG.BBS"
    (cd "$WORK" && clean_exec VORIZA="$BOARD" "$MSGSWEEP" /D1 /N /ABIG.BBS </dev/null 2>"$T/err" | head -1 >"$T/out"
     echo "${PIPESTATUS[0]}" >"$T/rc")
    RC=$(cat "$T/rc")
    expect_rc "pipe closed" 141
    printf 'MSGSWEEP %s\n' "$VERSION" | expect_out "pipe closed"
fi

# The list file cut short while the sweep runs: it has changed, so the sweep stops after
# the area whose call cut it, and the run ends with status 3 and a message.
REC=$T/rec
sweep VORIZA="$BOARD" PATH="$T/bin" RARUDU_QUIET=1 RARUDU_RECORD="$REC" \
    RARUDU_TRUNCATE="$BOARD/DUZOVE.BBS" -- /D1
expect_rc "truncated" 3
expect_grep "truncated" "$T/err" "msgsweep: the area list file changed while it was read; areas after area 1 were not swept"
calls=$(grep -c '^call$' "$REC")
CHECKS=$((CHECKS + 1))
[ "$calls" -gt 0 ] && [ "$calls" -lt 300 ] || fail "truncated: $calls calls"
# Every call got a whole directory: a cut line would give a shorter one.
grep '^arg=C:' "$REC" | grep -vqE '^arg=C:\\MAIL\\AREA[0-9]{4}\\$' && fail "truncated: a cut directory was passed"

# 100,000 NUL bytes: no area lines, a normal end.
head -c 100000 /dev/zero >"$BOARD/DUZOVE.BBS"
sweep VORIZA="$BOARD" -- /D1 /N
expect_rc "NUL bytes" 0
grep -q '^ *[0-9]*:  ' "$T/out" && fail "NUL bytes: something listed"

# A line of 1 MB is read in pieces of 79 characters: the first is an area, the rest of the
# line is passed over with one line on standard error.
{ printf '10 C:\\X '; head -c 1000000 /dev/zero | tr '\0' a; printf '\n'; } >"$BOARD/DUZOVE.BBS"
sweep VORIZA="$BOARD" -- /D1 /N
expect_rc "1 MB line" 0
[ "$(grep -c 'would have been called' "$T/out")" = 1 ] || fail "1 MB line: calls"
[ "$(grep -c '^ *[0-9]*:  ' "$T/out")" = 1 ] || fail "1 MB line: listing"
echo 'msgsweep: line 1 of the area list is longer than 79 characters; the rest of it is not read as an area' |
    expect_err "1 MB line"

# Termination signals are POSIX's: Windows has none (its Ctrl-C and console close are
# checked by hand, see doc/hosts.md).
if [ "$HOST" = posix ]; then
    # SIGTERM or SIGHUP while the prompt waits for a key: the sweep ends by that signal.
    board '1 C:\A a' '2 C:\B b'
    for sig in TERM HUP; do
        mkfifo "$T/keys.$sig"
        exec 3<>"$T/keys.$sig"
        printf 'x' >&3
        (cd "$WORK" && clean_exec VORIZA="$BOARD" "$MSGSWEEP" /N <"$T/keys.$sig" >"$T/out" 2>"$T/err") &
        pid=$!
        started "$pid"
        wait_until 5 grep -qs 'QUIT now' "$T/out" || fail "SIG$sig at the prompt: no prompt"
        kill "-$sig" "$pid"
        wait_pid 10 "$pid"
        exec 3>&-
        want=$((128 + $(kill -l "$sig")))
        expect_rc "SIG$sig at the prompt" "$want"
        expect_grep "SIG$sig at the prompt: output kept" "$T/out" "Do you wish to QUIT now [y/n]? "
    done

    # SIGTERM or SIGHUP while the area processor runs: it finishes, no further area starts,
    # and the sweep then ends by that signal. The processor is let go once the signal is
    # sent; at its end it records its parent, which is still the sweep if the sweep waited.
    for sig in TERM HUP; do
        rm -f "$REC" "$GO"
        (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$T/bin" RARUDU_RECORD="$REC" \
            RARUDU_WAIT="$GO" "$MSGSWEEP" /D1 </dev/null >"$T/out" 2>"$T/err") &
        pid=$!
        started "$pid"
        called 1
        kill "-$sig" "$pid"
        let_go
        wait_pid 10 "$pid"
        expect_rc "SIG$sig during a call" $((128 + $(kill -l "$sig")))
        # (The processor, if left behind, records its end a moment later.)
        wait_until 10 grep -qx end "$REC"
        printf 'call\nppid=%s\nend\n' "$pid" | diff -u - <(grep -E '^(call|ppid=.*|end)$' "$REC") ||
            fail "SIG$sig during a call: processor not waited for, or another started"
        expect_grep "SIG$sig during a call: output kept" "$T/out" "    1:  a"
    done
fi

finish
