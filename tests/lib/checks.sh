# SPDX-License-Identifier: MIT
# What every shell test shares, sourced by the host builds' helpers (tests/e2e/lib.sh) and
# the DOS program's (tests/msdos/dosbox.sh): a temporary directory, counted checks and
# failures, the banner, waits with a time limit, and the processes a test starts, which are
# ended by their process ids when it ends, whether it passed or not.
set -u
# The checks read what they compare from a pipe: run them in this shell, so that a
# failure counts.
shopt -s lastpipe
# T is the test's temporary directory; KEEP=1 keeps it for a look afterwards.
T=$(mktemp -d)
FAILS=0
CHECKS=0

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

finish() {
    echo "$CHECKS checks, $FAILS failed"
    [ "$FAILS" = 0 ]
}

# The banner: the first three lines of every run (VERSION is set by CTest).
banner() { printf 'MSGSWEEP %s\nDelete Stale Messages on this system\n\n' "$VERSION"; }

# wait_until SECONDS COMMAND [ARG ...]: runs COMMAND every 0.05 seconds until it
# succeeds; status 1 when SECONDS passed without that.
wait_until() {
    local i n=$(($1 * 20))
    shift
    for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.05; done
    return 1
}

# need PROGRAM...: a test that cannot run without these programs is skipped with status
# 77 (CTest's skip code) when one is missing, except under CI, where that is a failure.
need() {
    local p missing=()
    for p in "$@"; do command -v "$p" >/dev/null || missing+=("$p"); done
    [ ${#missing[@]} = 0 ] && return 0
    [ "${CI:-}" = true ] && { echo "FAIL: not installed: ${missing[*]}"; exit 1; }
    echo "SKIP: not installed: ${missing[*]}"
    exit 77
}

# ---- Processes the test starts ------------------------------------------------------------

# started PID: a process started in the background, to be ended with its children when the
# test ends, if it still runs then. It is known by its id and its start time, so that a
# later process given the same id is left alone.
STARTED=()
started() { STARTED+=("$(known "$1")"); }

# known PID: the process as PID:START (its start time). end_known PID:START: ends that
# process and those below it (kill_tree) if it still runs.
known() { printf '%s:%s' "$1" "$(start_time "$1")"; }
end_known() {
    [ -n "${1#*:}" ] && [ "$(start_time "${1%%:*}")" = "${1#*:}" ] && kill_tree "${1%%:*}"
    return 0
}

# start_time PID: the process's start time (clock ticks after boot); nothing when it is gone.
start_time() {
    local s
    s=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    s=${s##*) }
    # shellcheck disable=SC2086
    set -- $s
    printf '%s' "${20}"
}

# running PID: is the process there and not yet ended (a zombie has ended)? gone PID: the
# opposite.
running() {
    local s
    s=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    s=${s##*) }
    [ "${s:0:1}" != Z ]
}
gone() { ! running "$1"; }

# kill_tree PID: ends the process and every process below it, at once (SIGKILL). It is
# stopped first, so that it starts no further child while its children are listed.
kill_tree() {
    kill -STOP "$1" 2>/dev/null || return 0
    local all=("$1") i=0 c
    while [ "$i" -lt ${#all[@]} ]; do
        for c in $(ps -o pid= --ppid "${all[$i]}" 2>/dev/null); do all+=("$c"); done
        i=$((i + 1))
    done
    kill -KILL "${all[@]}" 2>/dev/null
    return 0
}

# wait_pid SECONDS PID: waits for the background process PID (a child of this shell) to
# end; its exit status in RC. One that has not ended within SECONDS is a failure: it is
# ended (kill_tree) and RC is its status then.
wait_pid() {
    if ! wait_until "$1" gone "$2"; then
        fail "process $2 did not end within $1 seconds; it was ended"
        kill_tree "$2"
    fi
    # (the shell's own report of an end by a signal goes to /dev/null)
    { wait "$2"; } 2>/dev/null
    RC=$?
}

# on_exit COMMAND: shell text run when the test ends, after the processes it started are
# ended and before its temporary directory goes.
ON_EXIT=()
on_exit() { ON_EXIT+=("$1"); }

at_exit() {
    local p c
    for p in ${STARTED[@]+"${STARTED[@]}"}; do end_known "$p"; done
    for c in ${ON_EXIT[@]+"${ON_EXIT[@]}"}; do eval "$c"; done
    if [ -n "${KEEP:-}" ]; then echo "kept: $T"; else rm -rf "$T"; fi
}
trap at_exit EXIT
