# SPDX-License-Identifier: MIT
# Mounts and unmounts between two areas of a live run: a PATH directory that a mount covers
# or uncovers is searched as it then is, as a fresh search would. The mounts are made as
# root in a private mount namespace of the test's own, so that nothing outside sees them.
if [ "${1:-}" != --in-namespace ]; then
    if [ "${MSGSWEEP_HOST:-posix}" = win32 ]; then echo "skipped: mount namespaces are Linux's"; exit 77; fi
    # refused REASON: the test cannot run here: a skip (status 77), but a failure under CI.
    refused() {
        [ "${CI:-}" = true ] && { echo "FAIL: $1"; exit 1; }
        echo "SKIP: $1"
        exit 77
    }
    [ "$(id -u)" = 0 ] || refused "the mounts need root"
    command -v unshare >/dev/null || refused "unshare not installed"
    why=$(unshare -m --propagation private true 2>&1) || refused "unshare -m refused: $why"
    exec unshare -m --propagation private bash "$0" --in-namespace
fi
. "$(dirname "$0")/lib.sh"
need mount umount timeout
# A mount left behind by a failed check would keep the temporary tree from being removed.
on_exit 'umount -lq "$T/A" 2>/dev/null'

board '1 C:\ONE One' '2 C:\TWO Two' '3 C:\THREE Three'
# The record and the handshake's files stand in a directory of their own, below none that
# is searched: a file made beside a searched directory changes no answer.
TALK=$T/talk
REC=$TALK/record
mkdir -p "$T/A" "$T/B" "$T/M" "$TALK"
cp "$RARUDU" "$T/B/rarudu.exe"
cp "$RARUDU" "$T/M/rarudu.exe"
: >"$TALK/sink"

# mid_sweep NAME COMMAND...: runs a live sweep with PATH=A:B and runs COMMAND while the
# first area's processor runs. That processor reads the FIFO $TALK/go to its end and removes
# it (RARUDU_REWRITE, with nothing to write over $TALK/sink), so only the first call waits:
# opening the FIFO for writing returns once the processor has opened it, and the processor
# goes on once COMMAND is done and the FIFO closed.
mid_sweep() {
    local name=$1 pid
    shift
    rm -f "$REC"
    mkfifo "$TALK/go"
    (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$T/A:$T/B" RARUDU_RECORD="$REC" RARUDU_QUIET=1 \
        RARUDU_REWRITE="$TALK/go" RARUDU_REWRITE_TO="$TALK/sink" "$MSGSWEEP" /D1 </dev/null >"$T/out" 2>"$T/err") &
    pid=$!
    started "$pid"
    timeout 20 bash -c 'exec 4>"$1"; shift; "$@"' _ "$TALK/go" "$@" || fail "$name: $* failed or timed out"
    wait_pid 10 "$pid"
    rm -f "$TALK/go"
}

# exes FIRST LATER: the programs run, the first area's and the two later ones'.
exes() { printf 'exe=%s\n' "$1" "$2" "$2" | diff -u - <(grep '^exe=' "$REC"); }

# A directory mounted over A, holding a program of its own: the later areas run it, not B's.
mid_sweep "mounted over" mount --bind "$T/M" "$T/A"
expect_rc "mounted over" 0
expect_err "mounted over" </dev/null
exes "$T/B/rarudu.exe" "$T/A/rarudu.exe" || fail "mounted over: later areas not run from the mount"
umount "$T/A"

# The mount taken away (lazily, while its program runs): the later areas run B's, where
# the kept answer would name a program that is no longer there.
mount --bind "$T/M" "$T/A"
mid_sweep "unmounted" umount -l "$T/A"
expect_rc "unmounted" 0
expect_err "unmounted" </dev/null
exes "$T/A/rarudu.exe" "$T/B/rarudu.exe" || fail "unmounted: later areas not run from B"

finish
