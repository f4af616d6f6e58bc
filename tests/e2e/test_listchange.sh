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
# saving the list would.
cat >"$T/bin/rarudu.exe" <<'SH'
#!/bin/sh
echo "$2" >>"$REC"
if [ ! -e "$REC.once" ]; then : >"$REC.once"; cat "$NEW" 1<>"$LIST"; fi
SH
chmod +x "$T/bin/rarudu.exe"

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
        sweep VORIZA="$BOARD" PATH="$T/bin:/usr/bin:/bin" REC="$REC" NEW="$T/new" LIST="$LIST" -- /D1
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
    [ "$how" = "same size, settled stamp" ] && sleep 0.1
    run
    expect_rc "rewritten, $how" 3
    CHECKS=$((CHECKS + 1))
    [ "$calls" = 1 ] || fail "rewritten, $how: $calls calls, expected 1"
    echo 'msgsweep: the area list file changed while it was read; areas after area 1 were not swept' |
        expect_err "rewritten, $how"
done

# No change to what was read: the same text saved again; more lines added at the end;
# a line changed that had not been read yet. All areas are called, status 0.
for wait in 0 0.1; do
    areas 1 $N AREA >"$LIST"
    cp "$LIST" "$T/new"
    sleep "$wait"
    run
    expect_rc "same text saved again (after ${wait} s)" 0
    CHECKS=$((CHECKS + 1))
    [ "$calls" = $N ] || fail "same text saved again (after ${wait} s): $calls calls"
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

# A generated file reports size 0: it has not become shorter, and its last line is listed.
# (Linux's: Windows has no generated files of this kind.)
if [ "$HOST" = posix ]; then
    sweep VORIZA=/proc -- /N /Aversion
    expect_rc "procfs file" 0
    expect_grep "procfs file" "$T/out" "    1:  "
    grep -q 'not read to its end\|changed while' "$T/err" && fail "procfs file: $(cat "$T/err")"
fi

finish
