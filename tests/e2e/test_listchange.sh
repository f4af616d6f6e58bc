# SPDX-License-Identifier: MIT
# The area list file changed under a live sweep: rewritten in place (stop, status 3), or
# touched in ways that leave what was read as it was (go on), and files whose size means
# nothing.
. "$(dirname "$0")/lib.sh"

LIST=$BOARD/DUZOVE.BBS
REC=$T/rec
mkdir -p "$T/bin"
# The area processor: records the directory it got; at its first call it writes $T/new
# over the list file in place (same file, from its start), as an editor or a processor
# saving the list would; with RENAME=1 it puts a copy of $T/new in the list's place by a
# rename instead, as sed -i does.
cat >"$T/bin/rarudu.exe" <<'SH'
#!/bin/sh
echo "$2" >>"$REC"
if [ ! -e "$REC.once" ]; then
    : >"$REC.once"
    if [ "$RENAME" = 1 ]; then cp "$NEW" "$LIST.tmp" && mv "$LIST.tmp" "$LIST"
    else cat "$NEW" 1<>"$LIST"; fi
fi
SH
chmod +x "$T/bin/rarudu.exe"

# aged FILE: is the clock more than 0.1 seconds past FILE's time stamps (its last write and
# its last change)? A list that old has a settled stamp, which a later write changes.
aged() {
    awk -v now="$(date +%s.%N)" -v t="$(stat -c '%.9Y %.9Z' "$1")" \
        'BEGIN { split(t, s, " "); exit !(now - s[1] > 0.1 && now - s[2] > 0.1) }'
}
# settle FILE: waits until FILE is aged.
settle() { wait_until 5 aged "$1" || fail "the time stamps of $1 did not settle"; }

# areas FROM TO WORD: list lines of a fixed width (39 bytes each), so that a rewrite of
# the same size moves no line.
areas() { for i in $(seq "$1" "$2"); do printf '10 C:\\MAIL\\%s%04d Area number %04d\n' "$3" "$i" "$i"; done; }

# run NAME: a live sweep over the list with $T/new as the rewrite. A Windows build runs the
# stand-in, which does the same (Wine does not wait for a Unix program it starts).
if [ "$HOST" = win32 ]; then
    mkdir -p "$T/winbin"
    cp "$RARUDU" "$T/winbin/rarudu.exe"
fi
run() {
    rm -f "$REC" "$REC.once" "$T/rec.win"
    if [ "$HOST" = posix ]; then
        sweep VORIZA="$BOARD" PATH="$T/bin:/usr/bin:/bin" REC="$REC" NEW="$T/new" LIST="$LIST" \
            RENAME="${RENAME:-}" -- /D1
    else
        sweep VORIZA="$BOARD" PATH="$T/winbin" RARUDU_QUIET=1 RARUDU_RECORD="$T/rec.win" \
            RARUDU_REWRITE="$T/new" RARUDU_REWRITE_TO="$LIST" -- /D1
        grep '^arg=C:' "$T/rec.win" | sed 's/^arg=//' >"$REC"
    fi
    calls=$(grep -c . "$REC")
    # An area not processed is none of these cases: say why it was not.
    [ "$RC" = 2 ] && cat "$T/err"
    return 0
}

# The list is N lines (39 bytes each: 4,680 bytes), more than one 4 KB read of the sweep:
# at the change the buffer still holds lines of the old text, which must not be called
# either. (Few enough that under Wine, whose process start fails now and then under load,
# a run of the cases starts few processes.)
N=120
#   same size, other text | larger, other text
# A list written a while before the sweep has a settled time stamp, and a write shows in
# it; one written just now is compared by its text.
for how in "same size" "larger size" "same size, settled stamp"; do
    areas 1 $N AREA >"$LIST"
    if [ "$how" = "larger size" ]; then areas 1 $((N + 100)) YYYYY >"$T/new"; else areas 1 $N XXXX >"$T/new"; fi
    [ "$how" = "same size, settled stamp" ] && settle "$LIST"
    run
    expect_rc "rewritten, $how" 3
    CHECKS=$((CHECKS + 1))
    [ "$calls" = 1 ] || fail "rewritten, $how: $calls calls, expected 1"
    echo 'msgsweep: the area list file changed while it was read; areas after area 1 were not swept' |
        expect_err "rewritten, $how"
done

# No change to what was read: the same text saved again; more lines added at the end;
# a line changed that had not been read yet. All areas are called, status 0.
for when in "at once" "once settled"; do
    areas 1 $N AREA >"$LIST"
    cp "$LIST" "$T/new"
    [ "$when" = "once settled" ] && settle "$LIST"
    run
    expect_rc "same text saved again ($when)" 0
    CHECKS=$((CHECKS + 1))
    [ "$calls" = $N ] || fail "same text saved again ($when): $calls calls"
done

areas 1 $N AREA >"$LIST"
areas 1 $((N + 2)) AREA >"$T/new"
run
expect_rc "grown at its end" 0
CHECKS=$((CHECKS + 1))
[ "$calls" = $((N + 2)) ] || fail "grown at its end: $calls calls"

areas 1 $N AREA >"$LIST"
{ areas 1 $((N - 1)) AREA; areas $N $N LAST; } >"$T/new"
run
expect_rc "changed beyond what was read" 0
CHECKS=$((CHECKS + 1))
[ "$calls" = $N ] && [ "$(tail -1 "$REC")" = "C:\\MAIL\\LAST0$N\\" ] ||
    fail "changed beyond what was read: $calls calls, last $(tail -1 "$REC")"

# A list replaced by a rename is no change: the sweep reads the file it opened to its end,
# and none of the new list's areas. (POSIX's: the stand-in of the Windows build writes in
# place only.)
if [ "$HOST" = posix ]; then
    areas 1 $N AREA >"$LIST"
    areas 1 $((N + 100)) YYYYY >"$T/new"
    RENAME=1 run
    expect_rc "replaced by a rename" 0
    CHECKS=$((CHECKS + 1))
    [ "$calls" = $N ] && ! grep -q YYYYY "$REC" && grep -q YYYYY "$LIST" ||
        fail "replaced by a rename: $calls calls"
fi

# The list edited while the quit prompt waits, then answered n: the next area must come
# from neither the old text still in the read buffer nor a mix of the old text and the
# new file at the old offset. The list is checked again after the prompt, and the sweep
# stops there. A key (x) waits in a FIFO before the sweep starts and brings the prompt
# up after the first call; the edit is made once the prompt shows, then n is sent.
# (POSIX's: Wine cannot tell whether a pipe byte waits.)
if [ "$HOST" = posix ]; then
    mkdir -p "$T/stand"
    cp "$RARUDU" "$T/stand/rarudu.exe"
    # pad BYTES: lines that begin with a blank (no areas), BYTES bytes in all.
    pad() {
        local n=$1
        while [ "$n" -gt 40 ]; do printf ' %038d\n' 0; n=$((n - 40)); done
        printf ' %0*d\n' $((n - 2)) 0
    }
    # at_prompt NAME NEW-TEXT: a live sweep of $LIST; at the prompt the list is written
    # over in place (truncated, the same file) with NEW-TEXT; then n.
    at_prompt() {
        rm -f "$REC" "$T/keys" "$T/out"
        mkfifo "$T/keys"
        exec 3<>"$T/keys"
        printf 'x' >&3
        (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$T/stand" RARUDU_QUIET=1 \
            RARUDU_RECORD="$REC" "$MSGSWEEP" /D1 <"$T/keys" >"$T/out" 2>"$T/err") &
        local pid=$!
        started "$pid"
        wait_until 10 grep -qsF 'QUIT now' "$T/out" || fail "$1: no prompt"
        printf '%s' "$2" >"$LIST"
        printf 'n' >&3
        wait_pid 10 "$pid"
        exec 3>&-
        expect_rc "$1" 3
        grep '^arg=C:\|^arg=AREA' "$REC" | sed 's/^arg=//' >"$T/called"
        printf 'AREA1\\\n' | diff -u - "$T/called" >"$T/diff" ||
            { fail "$1: areas called"; cat "$T/diff"; }
        echo 'msgsweep: the area list file changed while it was read; areas after area 1 were not swept' |
            expect_err "$1"
    }
    # Area 2 deleted at the prompt, its line still in the read buffer.
    printf '1 AREA1 First\n2 AREA2 Second\n3 AREA3 Third\n' >"$LIST"
    at_prompt "edited at the prompt, next line in the buffer" $'1 AREA1 First\n3 AREA3 Third\n'
    # Line 1 deleted at the prompt; the next line crosses the 4,096-byte edge of the read
    # buffer: its start is old text, its rest would be the new file's at the old offset
    # (AREAA3).
    { printf '1 AREA1 First\n'; pad 4076; printf '2 AREA2 Second\n3 AREA3 Third\n'; } >"$LIST"
    at_prompt "edited at the prompt, next line across the buffer's edge" "$(tail -n +2 "$LIST")"$'\n'
fi

# A generated file reports size 0: it has not become shorter, and its last line is listed.
# (Linux's: Windows has no generated files of this kind.)
if [ "$HOST" = posix ]; then
    sweep VORIZA=/proc -- /N /Aversion
    expect_rc "procfs file" 0
    expect_grep "procfs file" "$T/out" "    1:  "
    grep -q 'not read to its end\|changed while' "$T/err" && fail "procfs file: $(cat "$T/err")"
fi

finish
