# SPDX-License-Identifier: MIT
# Diagnostics in the journal: where standard error is the stream that JOURNAL_STREAM names
# (device:inode, as systemd sets it), each line begins with its priority, <3> for an error
# and <4> for a warning; anywhere else, also where JOURNAL_STREAM names another file, the
# lines are as ever. Standard output never carries a priority.
. "$(dirname "$0")/lib.sh"
if [ "$HOST" = win32 ]; then echo "skipped: the journal is POSIX's"; exit 77; fi

# An area whose processor is not found (an error) and a line too long to be read whole (a
# warning), in a live run with no rarudu.exe along PATH.
long=$(printf 'x%.0s' $(seq 90))
board "1 MAIL\\ONE First area $long"
# run JOURNAL_STREAM-VALUE: the live run with standard error in $T/err.
run() {
    : >"$T/err"
    (cd "$WORK" && env -i TZ=UTC ${SANENV[@]+"${SANENV[@]}"} VORIZA="$BOARD" PATH=/nonexistent \
        ${1:+JOURNAL_STREAM="$1"} "$MSGSWEEP" /D1 </dev/null >"$T/out" 2>>"$T/err")
    RC=$?
}
errline="msgsweep: area 1: rarudu.exe not found in the current directory or along PATH"
warnline="msgsweep: line 1 of the area list is longer than 79 characters; the rest of it is not read as an area"
sumline="msgsweep: 1 of 1 areas were not processed (calls that could not be made: 1)"

: >"$T/err"
self=$(stat -c %d:%i "$T/err")
other=$(stat -c %d:%i "$T/out")
while read -r name value prefixed; do
    [ "$value" = - ] && value=
    value=${value/SELF/$self}
    value=${value/OTHER/$other}
    run "$value"
    expect_rc "$name" 2
    if [ "$prefixed" = yes ]; then
        printf '<3>%s\n<4>%s\n<3>%s\n' "$errline" "$warnline" "$sumline"
    else
        printf '%s\n%s\n%s\n' "$errline" "$warnline" "$sumline"
    fi | expect_err "$name"
    CHECKS=$((CHECKS + 1))
    grep -q '<[0-9]>' "$T/out" && fail "$name: a priority on standard output"
done <<'CASES'
journal SELF yes
another-file OTHER no
unset - no
no-inode 8 no
not-numbers x:y no
trailing SELF: no
CASES

finish
