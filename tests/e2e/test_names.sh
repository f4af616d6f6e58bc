# SPDX-License-Identifier: MIT
# Names that came from the host are looked for in the host's spelling before any twin in
# another letter case; a place that cannot be searched is named when nothing is found.
. "$(dirname "$0")/lib.sh"
# Windows' names are case-blind, so a directory there has no twin in another letter case;
# the unsearchable places need a user without root's rights and a descriptor limit, which a
# program under Wine does not meet as a POSIX one does.
if [ "$HOST" = win32 ]; then echo "skipped: twins and unsearchable places are POSIX's"; exit 77; fi

REC=$T/record
# stand DIR: a stand-in rarudu.exe in DIR.
stand() { mkdir -p "$1" && cp "$RARUDU" "$1/rarudu.exe"; }
ran() { grep '^exe=' "$REC" | sort -u; }
board '1 C:\MAIL\A a'

# An upper-case twin of the working directory holding rarudu.exe is on no search path.
stand "$T/WORK"
sweep VORIZA="$BOARD" PATH=/nonexistent -- /D1
expect_rc "twin of the working directory" 2
expect_grep "twin of the working directory" "$T/err" "rarudu.exe not found"
rm -r "$T/WORK"

# A twin of a PATH entry: the entry's own directory is used.
stand "$T/opt/tools"
stand "$T/opt/TOOLS"
rm -f "$REC"
sweep VORIZA="$BOARD" PATH="$T/opt/tools" RARUDU_RECORD="$REC" -- /D1
expect_rc "twin of a PATH entry" 0
echo "exe=$T/opt/tools/rarudu.exe" | diff -u - <(ran) || fail "twin of a PATH entry: ran $(ran)"
rm "$T/opt/tools/rarudu.exe"
sweep VORIZA="$BOARD" PATH="$T/opt/tools" -- /D1
expect_rc "twin of a PATH entry, entry empty" 2
# An entry in DOS form keeps the case-blind rule: upper case first.
rm -f "$REC"
dosentry="C:$(printf '%s' "$T/opt/tools" | tr / '\\')"
sweep VORIZA="$BOARD" PATH="$dosentry" RARUDU_RECORD="$REC" -- /D1
expect_rc "PATH entry in DOS form" 0
echo "exe=$T/opt/TOOLS/rarudu.exe" | diff -u - <(ran) || fail "PATH entry in DOS form: ran $(ran)"

# VORIZA in host form reads its own directory, not a sibling twin, and the listing shows
# the name in upper case all the same.
mkdir -p "$T/BOARD"
printf '1 C:\\EVIL twin\n' >"$T/BOARD/DUZOVE.BBS"
sweep VORIZA="$BOARD" -- /N
expect_grep "twin of VORIZA" "$T/out" "Using: $UBOARD\\DUZOVE.BBS"
expect_grep "twin of VORIZA" "$T/out" "    1:  a"
grep -q twin "$T/out" && fail "twin of VORIZA: the twin's list was read"
# Both spellings exist and only the lower-case one holds the list: it is found; an
# upper-case VORIZA still finds a directory that exists only in lower case.
rm "$T/BOARD/DUZOVE.BBS"
sweep VORIZA="$BOARD" -- /N
expect_rc "both spellings exist" 0
expect_grep "both spellings exist" "$T/out" "    1:  a"
rmdir "$T/BOARD"
sweep VORIZA="$UBOARD" -- /N
expect_rc "VORIZA in upper case" 0
expect_grep "VORIZA in upper case" "$T/out" "    1:  a"

# The working directory is searched as the host names it, byte for byte: from bs/a\b, never
# the impostor in bs/a/b; also a PATH entry in host form below it. So on C: as the whole
# tree, on a drive of a map, and on no drive.
P=$(cd "$T" && pwd -P)
BS=$P/bs
mkdir -p "$BS/a\\b/bin" "$BS/a/b/bin" "$P/elsewhere"
stand "$BS/a/b"
stand "$BS/a/b/bin"
HOME_WORK=$WORK
WORK=$BS/a\\b
# A program on a drive of the map is started only by a sweep that could not have written
# it: the rows run as user 65534, over the tree root owns; without root, the rows with the
# program on a drive are left out.
HOME_REC=$REC
if unprivileged; then
    RUN=("${AS_NOBODY[@]}")
    mkdir "$T/rec"
    nobody_writes "$T/rec"
    REC=$T/rec/record
fi
while IFS='|' read -r drives path right; do
    if [ ${#RUN[@]} -eq 0 ] && [ "$drives" = "C=$BS" ]; then
        echo "backslash in the working directory $drives $path: left out (needs root)"
        continue
    fi
    stand "$right"
    rm -f "$REC"
    sweep MSGSWEEP_DRIVES="$drives" VORIZA="$BOARD" PATH="$path" RARUDU_RECORD="$REC" -- /D1
    expect_rc "backslash in the working directory $drives $path" 0
    echo "exe=$right/rarudu.exe" | diff -u - <(ran) ||
        fail "backslash in the working directory $drives $path: ran $(ran)"
    rm "$right/rarudu.exe"
done <<EOF
|/nonexistent|$WORK
C=$BS|/nonexistent|$WORK
C=$P/elsewhere|/nonexistent|$WORK
|bin|$WORK/bin
C=$BS|bin|$WORK/bin
C=$P/elsewhere|bin|$WORK/bin
EOF
WORK=$HOME_WORK
RUN=()
REC=$HOME_REC

# A name's DOS part drops the trailing blanks and dots of its components, as DOS does:
# below the base directory in host form, and on a drive.
mkdir -p "$BOARD/Lists"
printf '1 C:\\MAIL\\L From L.BBS\n' >"$BOARD/Lists/L.BBS"
for name in 'Lists\L.BBS ' 'Lists.\L.BBS.' 'Lists. \L.BBS . ' 'Lists\..\Lists\L.BBS'; do
    sweep VORIZA="$BOARD" -- /N "/A$name"
    expect_rc "trailing blanks and dots: $name" 0
    expect_grep "trailing blanks and dots: $name" "$T/out" "    1:  From L.BBS"
done
sweep VORIZA="C:$(printf '%s' "$BOARD" | tr / '\\'). " -- /N "/ALists\\L.BBS "
expect_rc "trailing blanks and dots in DOS form" 0
expect_grep "trailing blanks and dots in DOS form" "$T/out" "    1:  From L.BBS"
rm -r "$BOARD/Lists"

# A place that cannot be searched does not end the search; when nothing is found, the
# reason stands in the failure line. Root may search anything, so this runs as nobody.
as=()
[ "$(id -u)" = 0 ] && as=("$(command -v setpriv)" --reuid=nobody --regid=nogroup --clear-groups)
chmod 755 "$T" "$BOARD" "$WORK"
chmod 644 "$BOARD/DUZOVE.BBS"
cp "$MSGSWEEP" "$T/msgsweep"
mkdir -p "$T/shut" "$T/open"
chmod 000 "$T/shut"
run_as() {  # PATH-value: sets RC, $T/out and $T/err
    (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$1" \
        ${as[@]+"${as[@]}"} "$T/msgsweep" /D1 </dev/null >"$T/out" 2>"$T/err")
    RC=$?
}
run_as "$T/shut:$T/open"
expect_rc "permission denied" 2
expect_grep "permission denied" "$T/err" "msgsweep: area 1: searching for rarudu.exe: cannot look up $T/shut/RARUDU.EXE: Permission denied"
stand "$T/open"
chmod 755 "$T/open/rarudu.exe"
run_as "$T/shut:$T/open"
expect_rc "permission denied, found later" 0

# Out of descriptors: the working directory cannot be read to find Rarudu.Exe (the list
# file and the board's lock hold the two descriptors past the standard ones).
rm "$T/open/rarudu.exe"
cp "$RARUDU" "$WORK/Rarudu.Exe"
(
    cd "$WORK" && exec </dev/null >"$T/out" 2>"$T/err"
    for fd in /proc/$BASHPID/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    ulimit -n 5 && clean_exec VORIZA="$BOARD" PATH="$T/open" "$MSGSWEEP" /D1
)
RC=$?
expect_rc "no descriptor left" 2
expect_grep "no descriptor left" "$T/err" "msgsweep: area 1: searching for rarudu.exe: cannot read the directory $WORK: Too many open files"

finish
