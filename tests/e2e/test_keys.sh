# SPDX-License-Identifier: MIT
# The keyboard check and the quit prompt with keys typed ahead on standard input.
. "$(dirname "$0")/lib.sh"

board '1 C:\A a' '  ignored' '2 C:\B b' '3 C:\C c'
KEYS=$T/keys

# check_prompts KEYS EXPECTED: a test run with those keys typed ahead must ask after the
# areas and get the answers given as "number:answer ", e.g. "1:N 2:Y ".
check_prompts() {
    CHECKS=$((CHECKS + 1))
    printf '%s' "$1" >"$T/keys"
    sweep VORIZA="$BOARD" -- /N
    local got
    got=$(awk '/^ +[0-9]+:/ { n = $1 } /QUIT now/ { printf "%s%s ", n, $NF }' "$T/out")
    [ "$got" = "$2" ] || fail "keys '$1': prompts '$got', expected '$2'"
    expect_rc "keys '$1'" 0
    expect_grep "keys '$1' closing line" "$T/out" "THIS WAS A TEST RUN ONLY"
}

check_prompts 'n' '1:N '
check_prompts 'y' '1:Y '
check_prompts 'Y' '1:Y '
check_prompts 'xny' '1:N 2:Y '           # x only brings the prompt up; y waits for area 2
check_prompts 'nnnn' '1:N 2:N 3:N '      # a key after the last area still asks
check_prompts 'x' '1:Y '                 # input ends at the prompt: taken as Y
check_prompts "$(printf '\003n')" '1:N ' # Ctrl-C at the prompt is a key and ignored
check_prompts '' ''

# The prompt and the answer as printed: two empty lines before, one after.
printf 'n' >"$T/keys"
sweep VORIZA="$BOARD" -- /N
printf '\n\nDo you wish to QUIT now [y/n]? N\n\n' >"$T/want"
grep -qzF "$(cat "$T/want")" "$T/out" || fail "prompt layout"

# After Y the rest of the file is not read and a test run still closes.
printf 'y' >"$T/keys"
sweep VORIZA="$BOARD" -- /N
skip_date
{
    banner
    printf 'TEST ONLY: **NO** MESSAGES WILL BE DELETED\nUsing: %s\\DUZOVE.BBS\n\n' "$UBOARD"
    cat <<'OUT'
    1:  a
RARUDU  C:\A\ 0  (would have been called)


Do you wish to QUIT now [y/n]? Y


THIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED
OUT
} | expect_out "quit with y"

# A non-blocking standard input with no key yet: the prompt waits for one rather than
# taking "no key waiting" for the end of the input. The FIFO is held open for writing
# (by the sweep's own read-write descriptor too), so its input never ends; x is there at
# the start, n is sent once the prompt shows. (POSIX's: a non-blocking descriptor has no
# Windows counterpart, and Wine cannot tell whether a pipe byte waits.)
if [ "$HOST" = posix ]; then
    mkfifo "$T/fifo"
    exec 3<>"$T/fifo"
    printf 'x' >&3
    (cd "$WORK" && clean_exec VORIZA="$BOARD" perl -MFcntl -e \
        'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK) or die; exec @ARGV' \
        "$MSGSWEEP" /N <&3 >"$T/out" 2>"$T/err") &
    pid=$!
    started "$pid"
    wait_until 10 grep -qsF 'QUIT now' "$T/out" || fail "non-blocking input: no prompt"
    printf 'n' >&3
    wait_pid 10 "$pid"
    exec 3>&-
    expect_rc "non-blocking input" 0
    CHECKS=$((CHECKS + 1))
    got=$(awk '/^ +[0-9]+:/ { n = $1 } /QUIT now/ { printf "%s%s ", n, $NF }' "$T/out")
    [ "$got" = "1:N " ] || fail "non-blocking input: prompts '$got', expected '1:N '"
fi

# Standard input closed altogether: never a key.
(cd "$WORK" && clean_exec VORIZA="$BOARD" ${RUNNER[@]+"${RUNNER[@]}"} "$MSGSWEEP" /N <&- >"$T/out" 2>"$T/err")
RC=$?
expect_rc "stdin closed" 0
grep -q QUIT "$T/out" && fail "stdin closed: prompt shown"

finish
