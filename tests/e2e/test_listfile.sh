# SPDX-License-Identifier: MIT
# The area list file: where it is looked for, what cannot be opened, and how its lines
# are read on the host.
. "$(dirname "$0")/lib.sh"

# A list that cannot be opened: the lines up to "Using:", the message, exit status 1.
check_refused() {  # NAME USING-PATH [VAR=value ...] -- switches
    local name=$1 using=$2
    shift 2
    sweep "$@"
    skip_date
    expect_rc "$name" 1
    { banner; printf 'Using: %s\n\nDirectory List File: [%s] does not exist\n' "$using" "$using"; } |
        expect_out "$name"
}

check_refused "missing" "$UBOARD\\DUZOVE.BBS" VORIZA="$BOARD" --
mkdir "$BOARD/DUZOVE.BBS"
check_refused "a directory" "$UBOARD\\DUZOVE.BBS" VORIZA="$BOARD" -- /D1
rmdir "$BOARD/DUZOVE.BBS"
check_refused "/A empty: the base directory" "$UBOARD\\" VORIZA="$BOARD" -- /A
check_refused "other drive" "$UBOARD\\D:\\LIST.BBS" VORIZA="$BOARD" -- /AD:\\list.bbs
mkfifo "$BOARD/FIFO.BBS"
check_refused "a FIFO, without waiting" "$UBOARD\\FIFO.BBS" VORIZA="$BOARD" -- /AFIFO.BBS
check_refused "a device" "/DEV\\ZERO" VORIZA=/dev -- /Azero
if [ "$(id -u)" != 0 ]; then
    board '1 C:\X x'
    chmod 000 "$BOARD/DUZOVE.BBS"
    check_refused "unreadable" "$UBOARD\\DUZOVE.BBS" VORIZA="$BOARD" --
    rm -f "$BOARD/DUZOVE.BBS"
fi

# An unset VORIZA is the root; C: is the root of drive C:, which is the host's root.
# Standard error says why the list was looked for there when VORIZA was not set; when it
# was set in DOS form, on POSIX, that without a drive map C: is the host's root; else
# nothing.
reason="the area list file was looked for in the root directory of the current drive; set VORIZA to the board's base directory"
check_refused "VORIZA unset" "\\DUZOVE.BBS" --
echo "msgsweep: VORIZA is not set: $reason" | expect_err "VORIZA unset"
check_refused "VORIZA empty" "\\DUZOVE.BBS" VORIZA= --
echo "msgsweep: VORIZA is empty: $reason" | expect_err "VORIZA empty"
nomap="msgsweep: MSGSWEEP_DRIVES is not set, so drive C: is the host's root directory /: set it to the host directory of each DOS drive of the board (C=/srv/dos)"
check_refused "VORIZA C:" "C:\\DUZOVE.BBS" VORIZA=C: --
if [ "$HOST" = posix ]; then echo "$nomap"; fi | expect_err "VORIZA C:"
check_refused "VORIZA C:\\BBS" "C:\\BBS\\DUZOVE.BBS" 'VORIZA=C:\BBS' --
if [ "$HOST" = posix ]; then echo "$nomap"; fi | expect_err "VORIZA C:\\BBS"
if [ "$HOST" = posix ]; then
    check_refused "VORIZA C:\\BBS, a drive map" "C:\\BBS\\DUZOVE.BBS" 'VORIZA=C:\BBS' \
        MSGSWEEP_DRIVES="C=$BOARD" --
    expect_err "VORIZA C:\\BBS, a drive map" </dev/null
    check_refused "VORIZA in host form" "$UBOARD\\DUZOVE.BBS" VORIZA="$BOARD" --
    expect_err "VORIZA in host form" </dev/null
    # A host path ended by a backslash names no DOS drive: no word on the drive map.
    check_refused "VORIZA in host form, a closing backslash" "$UBOARD\\DUZOVE.BBS" \
        VORIZA="$BOARD\\" --
    expect_err "VORIZA in host form, a closing backslash" </dev/null
fi
if [ "$HOST" = posix ]; then
    # The root of the current drive holds a list: it is read, with no word on VORIZA.
    printf '1 C:\\MAIL\\ROOT In the root\n' >"$T/DUZOVE.BBS"
    sweep MSGSWEEP_DRIVES="C=$T" -- /N
    expect_rc "VORIZA unset, list in the root" 0
    expect_grep "VORIZA unset, list in the root" "$T/out" "    1:  In the root"
    expect_err "VORIZA unset, list in the root" </dev/null
    rm "$T/DUZOVE.BBS"
fi

# Too long for the host: refused with a message naming what, exit status 1.
sweep VORIZA="/$(printf 'x%.0s' $(seq 4100))" -- /N
expect_rc "long VORIZA" 1
expect_grep "long VORIZA" "$T/out" "VORIZA is too long"
sweep VORIZA="$BOARD" -- "/A$(printf 'x%.0s' $(seq 4100))"
expect_rc "long /A" 1
expect_grep "long /A" "$T/out" "Switch /A value is too long"

# Names are matched without regard to case: duzove.bbs, and /A names in any case.
printf '1 C:\\MAIL\\A Lower case file\n' >"$BOARD/duzove.bbs"
mkdir -p "$BOARD/Lists"
printf '1 C:\\MAIL\\B From a subdirectory\n' >"$BOARD/Lists/My.Bbs"
sweep VORIZA="$BOARD" -- /N
expect_rc "lower-case list" 0
expect_grep "lower-case list" "$T/out" "    1:  Lower case file"
sweep VORIZA="$(printf '%s' "$BOARD" | tr a-z A-Z)" -- /N /alists/my.bbs
expect_grep "/A below the base" "$T/out" "Using: $UBOARD\\LISTS/MY.BBS"
expect_grep "/A below the base" "$T/out" "    1:  From a subdirectory"
rm "$BOARD/duzove.bbs"

# The list-file name drops its trailing blanks and dots, as DOS and Windows do: "L.BBS "
# opens L.BBS (the listing shows the name as given).
printf '1 C:\\MAIL\\L From L.BBS\n' >"$BOARD/L.BBS"
for name in 'L.BBS ' 'L.BBS.' 'L.BBS. .'; do
    sweep VORIZA="$BOARD" -- /N "/A$name"
    expect_rc "trailing blanks and dots: '$name'" 0
    expect_grep "trailing blanks and dots: '$name'" "$T/out" "Using: $UBOARD\\$name"
    expect_grep "trailing blanks and dots: '$name'" "$T/out" "    1:  From L.BBS"
done
rm "$BOARD/L.BBS"

# An empty list or one without area lines: nothing listed, no prompt even with keys
# waiting; a test run still closes.
printf '\n  indented\n\t\n' >"$BOARD/DUZOVE.BBS"
printf 'y' >"$T/keys"
KEYS=$T/keys
sweep VORIZA="$BOARD" -- /N
skip_date
expect_rc "no area lines" 0
{
    banner
    printf 'TEST ONLY: **NO** MESSAGES WILL BE DELETED\nUsing: %s\\DUZOVE.BBS\n\n' "$UBOARD"
    printf '\nTHIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED\n'
} | expect_out "no area lines"
KEYS=/dev/null

# CR LF and LF read alike; Ctrl-Z ends the file; a 79-character line loses its newline
# to an ignored empty line; the rest of a longer line is not taken for an area of its own
# (its first word would become a directory), and standard error says so.
long="10 C:\\MAIL\\LONG $(printf 'd%.0s' $(seq 63))"   # 79 characters
printf '10 C:\\MAIL\\A Area a\r\n20 C:\\MAIL\\B Area\rb\r\n%s\n%sX C:\\REST rest\n30 C:\\C c\x1a40 C:\\D d\n' \
    "$long" "$long" >"$BOARD/DUZOVE.BBS"
sweep VORIZA="$BOARD" -- /N /R2
skip_date
{
    banner
    printf 'TEST ONLY: **NO** MESSAGES WILL BE DELETED\nUsing: %s\\DUZOVE.BBS\n\n' "$UBOARD"
    cat <<OUT
    1:  Area a
RARUDU /R C:\\MAIL\\A\\ 2  (would have been called)
    2:  Areab
RARUDU /R C:\\MAIL\\B\\ 2  (would have been called)
    3:  ${long#10 C:\\MAIL\\LONG }
RARUDU /R C:\\MAIL\\LONG\\ 2  (would have been called)
    4:  ${long#10 C:\\MAIL\\LONG }
RARUDU /R C:\\MAIL\\LONG\\ 2  (would have been called)
    5:  c
RARUDU /R C:\\C\\ 2  (would have been called)

THIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED
OUT
} | expect_out "DOS text"
echo 'msgsweep: line 4 of the area list is longer than 79 characters; the rest of it is not read as an area' |
    expect_err "DOS text"

# An area line without a directory is listed but gets no call; its number is named on
# standard error, and the areas not processed are counted (status 2, a test run as a live
# one). The directory of an earlier line is not reused.
board '10 C:\MAIL\A a' 'single' '20 \\.. stripped away' '30 C:\MAIL\B b'
sweep VORIZA="$BOARD" -- /N /D1
expect_rc "no directory" 2
expect_grep "no directory" "$T/out" "    2:  (null)"
[ "$(grep -c 'would have been called' "$T/out")" = 2 ] || fail "no directory: calls made for areas 2 or 3"
cat <<'ERR' | expect_err "no directory"
msgsweep: area 2 has no directory; skipped
msgsweep: area 3 has no directory; skipped
msgsweep: 2 of 4 areas were not processed (without a directory: 2)
ERR

# An over-long line that is not an area (it begins with a blank) gets no word about its
# rest: nothing of it would have been an area.
board "   $(printf 'note %.0s' $(seq 20))" '10 C:\MAIL\A a'
sweep VORIZA="$BOARD" -- /N /D1
expect_rc "long ignored line" 0
expect_err "long ignored line" </dev/null

finish
