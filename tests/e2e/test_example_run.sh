# SPDX-License-Identifier: MIT
# The documented example run, byte for byte at a fixed clock, as a test run and live.
. "$(dirname "$0")/lib.sh"

board '10 C:\MAIL\GENERAL General discussion' '20 C:\MAIL\SALES Sales and wanted'
printf 'n' >"$T/keys"
KEYS=$T/keys
clock '1990-10-14 09:05:00'

sweep VORIZA="$BOARD" -- /D100 /E30 /X /N
expect_rc "test run" 0
{
    banner
    cat <<OUT
Date/Time of this run           10-14-1990  09:05
TEST ONLY: **NO** MESSAGES WILL BE DELETED
Using: $UBOARD\\DUZOVE.BBS

    1:  General discussion
RARUDU /D C:\\MAIL\\GENERAL\\ 100 /D30 /RX (would have been called)


Do you wish to QUIT now [y/n]? N

    2:  Sales and wanted
RARUDU /D C:\\MAIL\\SALES\\ 100 /D30 /RX (would have been called)

THIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED
OUT
} | expect_out "test run"
expect_err "test run" </dev/null
if [ "$HOST" = win32 ]; then
    CHECKS=$((CHECKS + 1))
    grep -qv $'\r$' "$T/out.crlf" && fail "test run: a line that does not end in CR LF"
fi

# Live: the stand-in's line and the newline replace each test-run line; no notice and
# no closing line.
mkdir -p "$T/bin"
cp "$RARUDU" "$T/bin/rarudu.exe"
sweep VORIZA="$BOARD" PATH="$T/bin" -- /D100 /E30 /X
expect_rc "live run" 0
{
    banner
    cat <<OUT
Date/Time of this run           10-14-1990  09:05
Using: $UBOARD\\DUZOVE.BBS

    1:  General discussion
rarudu.exe (stand-in) called with: [/D] [C:\\MAIL\\GENERAL\\] [100] [/D30] [/RX]



Do you wish to QUIT now [y/n]? N

    2:  Sales and wanted
rarudu.exe (stand-in) called with: [/D] [C:\\MAIL\\SALES\\] [100] [/D30] [/RX]

OUT
} | expect_out "live run"

# The quick start over the bundled example board: every area shown, and nothing to warn
# about (its long note line is no area).
sweep VORIZA="$EXAMPLES/board" -- /D100 /E30 /X /N
expect_rc "example board" 0
[ "$(grep -c 'would have been called' "$T/out")" = 5 ] || fail "example board: five areas"
expect_err "example board" </dev/null

# The clock line for other moments: local time under TZ, four-digit year, 24-hour clock.
for c in '2026-01-02 23:59:00|01-02-2026  23:59' '1999-12-31 00:00:30|12-31-1999  00:00'; do
    clock "${c%%|*}"
    sweep VORIZA="$BOARD" -- /N
    expect_grep "clock ${c%%|*}" "$T/out" "Date/Time of this run           ${c##*|}"
done
# 1780317000 is 2026-06-01 12:30:00 UTC, given as seconds so the zone does not shift it.
clock 1780317000
sweep VORIZA="$BOARD" FAKETIME_FMT=%s TZ=XYZ-2 -- /N
expect_grep "time zone" "$T/out" "Date/Time of this run           06-01-2026  14:30"

finish
