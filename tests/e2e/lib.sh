# SPDX-License-Identifier: MIT
# Helpers for the end-to-end tests of the host builds: a temporary board, a clean
# environment, runs of the sweep, handshakes with the stand-in processor, and checks. The
# test script sets MSGSWEEP, RARUDU and VERSION in the environment (CTest does).
. "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
BOARD=$T/board
WORK=$T/work
mkdir -p "$BOARD" "$WORK"
KEYS=/dev/null
# The base directory as the sweep shows it: upper case, then a backslash.
UBOARD=$(printf '%s' "$BOARD" | tr a-z A-Z)

# The build under test: HOST is posix or win32 (CTest sets MSGSWEEP_HOST). A Windows build
# runs under Wine through the runner in MSGSWEEP_RUNNER (tests/wine/run and its prefix).
HOST=${MSGSWEEP_HOST:-posix}
read -r -a RUNNER <<<"${MSGSWEEP_RUNNER:-}"

# sweep [NAME=value ...] -- [switch ...]: runs msgsweep in $WORK with only the given
# variables (and TZ=UTC), standard input from $KEYS; sets RC, $T/out and $T/err.
# A command in the array RUN (such as faketime and its clock) goes before it. On Windows
# the output's line ends are CR LF: $T/out.crlf keeps them, $T/out and $T/err drop the CR.
RUN=()
# Sanitizer settings of a sanitizer build pass through the clean environment.
SANENV=()
[ -n "${ASAN_OPTIONS:-}" ] && SANENV+=("ASAN_OPTIONS=$ASAN_OPTIONS")
[ -n "${UBSAN_OPTIONS:-}" ] && SANENV+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")
sweep() {
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    (cd "$WORK" && clean_exec ${envs[@]+"${envs[@]}"} ${RUN[@]+"${RUN[@]}"} \
        ${RUNNER[@]+"${RUNNER[@]}"} "$MSGSWEEP" "$@" <"$KEYS" >"$T/out" 2>"$T/err")
    RC=$?
    if [ "$HOST" = win32 ]; then
        cp "$T/out" "$T/out.crlf"
        sed -i 's/\r$//' "$T/out" "$T/err"
    fi
}

# A host program on a drive of the map starts only when the sweep's user could not have
# written it, nor any directory from it up to the drive's root, and a sweep run as root
# starts none: a test that runs one runs the sweep as user 65534 over a tree root owns.
# unprivileged sets AS_NOBODY to the command that does so (it goes before the program) and
# opens $T to that user for reading; false, with AS_NOBODY empty, where it cannot be had
# (the test does not run as root, or setpriv is missing).
AS_NOBODY=()
unprivileged() {
    AS_NOBODY=()
    [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null || return 1
    chmod 755 "$T"
    AS_NOBODY=("$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups)
}
# nobody_writes DIR...: directories the unprivileged sweep's programs write in.
nobody_writes() { [ ${#AS_NOBODY[@]} -eq 0 ] || chown 65534:65534 "$@"; }

# hostpath PATH: a Unix path as the program under test names it (Z:\... under Wine).
hostpath() {
    if [ "$HOST" = win32 ]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi
}

# namecase: copies its input as the host compares names: upper-cased on Windows.
namecase() { if [ "$HOST" = win32 ]; then tr a-z A-Z; else cat; fi; }

# clean_exec [NAME=value ...] COMMAND [ARG ...]: replaces this (sub)shell by COMMAND with
# only the given variables, TZ=UTC and the sanitizer settings. COMMAND is looked up here,
# so it need not be on a PATH given to it.
clean_exec() {
    local envs=(TZ=UTC ${SANENV[@]+"${SANENV[@]}"}) cmd
    while [[ "${1:-}" =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do envs+=("$1"); shift; done
    cmd=$1
    [[ $cmd == */* ]] || cmd=$(command -v "$1") || cmd=$1
    shift
    exec env -i "${envs[@]}" "$cmd" "$@"
}

# clean_env [NAME=value ...]: the start of such a command as shell text, for the scripts
# and terminal panes a test writes.
clean_env() {
    local w text="env -i TZ=UTC"
    for w in ${SANENV[@]+"${SANENV[@]}"} "$@"; do text+=" $(printf '%q' "$w")"; done
    printf '%s' "$text"
}

# Handshakes with the stand-in processor (examples/rarudu): with RARUDU_RECORD=FILE each
# call writes "call" to FILE as it starts; with RARUDU_WAIT=$GO it then waits until $GO
# exists and removes it, so that a call lasts until the test lets it end.
GO=$T/go
# has_calls FILE N: has the stand-in recorded N calls (or more) in FILE?
has_calls() {
    local n
    n=$(grep -cx call "$1" 2>/dev/null)
    [ "${n:-0}" -ge "$2" ]
}
# called N [FILE]: waits (10 seconds at most) until N calls are recorded in FILE ($REC).
called() {
    wait_until 10 has_calls "${2:-$REC}" "$1" && return 0
    fail "the processor was never started $1 times"
    return 1
}
# let_go: lets the call under way, or the next one, end: once the last release has been
# taken (the stand-in removed $GO), $GO is made again.
let_go() {
    wait_until 10 test ! -e "$GO" || fail "the processor did not take the last release"
    : >"$GO"
}

# board LINES...: writes the area list file DUZOVE.BBS, one argument per line.
board() { printf '%s\n' "$@" >"$BOARD/DUZOVE.BBS"; }

# expect_out NAME: standard output must equal standard input of this call.
expect_out() {
    CHECKS=$((CHECKS + 1))
    if ! diff -u - "$T/out" >"$T/diff"; then fail "$1: output differs"; cat "$T/diff"; fi
}

expect_rc() {
    CHECKS=$((CHECKS + 1))
    [ "$RC" = "$2" ] || fail "$1: exit status $RC, expected $2"
}

# expect_err NAME: standard error must equal standard input of this call.
expect_err() {
    CHECKS=$((CHECKS + 1))
    if ! diff -u - "$T/err" >"$T/diff"; then fail "$1: standard error differs"; cat "$T/diff"; fi
}

# expect_grep NAME FILE PATTERN: a fixed string that must stand in FILE.
expect_grep() {
    CHECKS=$((CHECKS + 1))
    grep -qF -- "$3" "$2" || { fail "$1: '$3' not in $2"; cat "$2"; }
}

# clock 'YYYY-MM-DD hh:mm:ss': later runs start at that moment of the local time zone.
clock() { RUN=("$(command -v faketime)" -f "@$1"); }

# Drops the date and time line, for tests that do not fix the clock.
skip_date() { sed -i '/^Date\/Time of this run /d' "$T/out"; }

# dos_record NAME TAIL CWD EXIT [ENV...]: one call as the example DOS recorder logs it: its
# tail, its file control blocks FCB1 and FCB2 (blank unless set), its current directory,
# the environment strings ENV and the two of DOSBox's shell, its own name (RECNAME, else
# NAME) and its exit code (none for -).
dos_record() {
    local name=${RECNAME:-$1} tail=$2 cwd=$3 code=$4 e blank='            '
    shift 4
    printf 'call\r\nlen=%d\r\ntail=%s\r\nend=13\r\nfcb1=%s\r\nfcb2=%s\r\nstd=012\r\ncwd=%s\r\n' \
        "${#tail}" "$tail" "${FCB1:-$blank}" "${FCB2:-$blank}" "$cwd"
    for e in "$@" 'PATH=Z:\' 'COMSPEC=Z:\COMMAND.COM'; do printf 'env=%s\r\n' "$e"; done
    printf 'count=1\r\nname=%s\r\n' "$name"
    [ "$code" = - ] || printf 'exit=%s\r\n' "$code"
}
