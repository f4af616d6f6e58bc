# SPDX-License-Identifier: MIT
# On a real terminal (a tmux pane): a key pressed while an area is processed brings up the
# quit prompt, Ctrl-C at the prompt is only a key, the terminal's mode is put back however
# the sweep ends, and a terminal that hangs up is no answer.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/tmux.sh"
# Wine's console on a terminal takes no key from it while no read waits, so a key typed
# during a call never reaches the key check: on Windows this is checked by hand.
if [ "$HOST" = win32 ]; then echo "skipped: keys typed ahead do not reach Wine's console"; exit 77; fi
board '1 C:\A First' '2 C:\B Second' '3 C:\C Third'
mkdir -p "$T/bin"
cp "$RARUDU" "$T/bin/rarudu.exe"

REC=$T/rec

# start [&]: a live sweep in a new pane, each call of the processor lasting until the test
# lets it end (let_go); with & it runs as a background job reading the terminal, its
# process id in $T/pid. The pane shows "status=N" and "finished" at the end (and stays
# until its terminal hangs up), and the terminal's mode is kept before and after in
# $T/before and $T/after. Each call of the processor is recorded in $REC; called N waits
# until it has been started N times, so that a key sent next reaches it while it runs
# rather than the sweep just before the call.
start() {
    local bg=${1:-}
    rm -f "$REC" "$GO"
    cat >"$T/run.sh" <<RUN
stty -a > "$T/before"
cd "$WORK"
ulimit -c 0
$(clean_env TERM=dumb VORIZA="$BOARD" PATH="$T/bin" RARUDU_WAIT="$GO" RARUDU_QUIET=1 RARUDU_RECORD="$REC") "$MSGSWEEP" /D1 ${bg:+</dev/tty &}
${bg:+echo \$! > "$T/pid"; wait \$!}
echo "status=\$?"
stty -a > "$T/after"
echo finished
exec cat >/dev/null
RUN
    new_pane "bash $T/run.sh"
}

restored() {
    CHECKS=$((CHECKS + 1))
    diff -u "$T/before" "$T/after" || fail "terminal mode not restored $1"
}

start
called 1
type_in_call x                          # typed while the first area is processed
let_go
wait_for "Do you wish to QUIT now [y/n]?"
tm send-keys -t sweep C-c               # only a key here: ignored
tm send-keys -t sweep q                 # ignored too
tm send-keys -t sweep n                 # the answer: a sweep that Ctrl-C ended takes none
CHECKS=$((CHECKS + 1))
wait_until 10 shows "    2:  Second" || fail "Ctrl-C at the prompt ended the sweep"
pane | grep -q "status=" && { fail "Ctrl-C at the prompt ended the sweep (see status=)"; pane; }
called 2
type_in_call y
let_go
wait_for "finished"
CHECKS=$((CHECKS + 1))
pane | grep -qF "Do you wish to QUIT now [y/n]? N" || fail "answer N not shown"
pane | grep -qF "Do you wish to QUIT now [y/n]? Y" || fail "answer Y not shown"
pane | grep -qF "    3:  Third" && fail "third area listed after Y"
pane | grep -qF "status=0" || fail "exit status not 0"
restored "after the prompt"

# Ctrl-C while the area processor runs ends the processor only: the first two calls end
# by it, the third when it is let go.
start
called 1
tm send-keys -t sweep C-c
called 2
tm send-keys -t sweep C-c
called 3
let_go
wait_for "finished"
CHECKS=$((CHECKS + 1))
pane | grep -qF "    3:  Third" || fail "Ctrl-C during a call stopped the sweep"
pane | grep -qF "status=0" || fail "Ctrl-C during a call: exit status not 0"
[ "$(grep -cx end "$REC")" = 1 ] || fail "Ctrl-C during a call: the processor was not ended by it"
restored "after calls"

# Every signal that ends the sweep at the prompt puts the terminal back first, and the
# sweep ends by that signal.
for sig in TERM ALRM USR1 USR2 XCPU XFSZ VTALRM PROF; do
    start '&'
    called 1
    type_in_call x
    let_go
    wait_for "Do you wish to QUIT now [y/n]?"
    kill -"$sig" "$(cat "$T/pid")"
    wait_for "finished"
    CHECKS=$((CHECKS + 1))
    want=$((128 + $(kill -l "$sig")))
    pane | grep -qF "status=$want" || { fail "SIG$sig at the prompt: not ended by it"; pane; }
    restored "after SIG$sig"
done

# A terminal that hangs up while SIGHUP is ignored is no answer: the sweep stops after
# the area under way (during its call, or at the prompt) with status 129 and a line on
# standard error, and starts no further area. Each call lasts until the test lets it end,
# once the terminal has hung up.
hangup() {
    rm -f "$T/status" "$REC" "$GO"
    cat >"$T/run.sh" <<RUN
trap '' HUP
cd "$WORK"
$(clean_env VORIZA="$BOARD" PATH="$T/bin" RARUDU_WAIT="$GO" RARUDU_QUIET=1 RARUDU_RECORD="$REC") "$MSGSWEEP" /D1 \\
    >"$T/out" 2>"$T/err"
echo \$? >"$T/status"
RUN
    new_pane "bash $T/run.sh"
    called 1
}
hung_up() {
    wait_until 10 test -s "$T/status"
    CHECKS=$((CHECKS + 1))
    local rc
    rc=$(cat "$T/status" 2>&1)
    [ "$rc" = 129 ] || fail "hangup $1: status $rc"
    grep -qF "    2:  Second" "$T/out" && fail "hangup $1: went on with area 2"
    expect_err "hangup $1" <<<"msgsweep: the terminal hung up; areas after area 1 were not swept"
}
hangup
hang_up
let_go
hung_up "during a call"
hangup
type_in_call x
let_go
wait_until 5 grep -qsF "QUIT now" "$T/out" || fail "hangup at the prompt: no prompt"
hang_up
hung_up "at the prompt"

# The terminal hangs up during a call that also rewrites the list: both are said, and the
# hang-up's status wins. The processor records its call, rewrites the list in place and
# waits on a FIFO; the pane is killed, then the processor is let go.
mkdir -p "$T/hupbin"
mkfifo "$T/hupgo"
cat >"$T/hupbin/rarudu.exe" <<SH
#!/bin/sh
PATH=/usr/bin:/bin
printf '1 C:\\A First\n9 C:\\Z Other\n' >"$BOARD/DUZOVE.BBS"
echo call >>"$REC"
read -r go <"$T/hupgo"
SH
chmod +x "$T/hupbin/rarudu.exe"
rm -f "$T/status" "$REC"
cat >"$T/run.sh" <<RUN
trap '' HUP
cd "$WORK"
$(clean_env VORIZA="$BOARD" PATH="$T/hupbin") "$MSGSWEEP" /D1 >"$T/out" 2>"$T/err"
echo \$? >"$T/status"
RUN
new_pane "bash $T/run.sh"
called 1
hang_up
timeout 10 sh -c 'echo go >"$1"' sh "$T/hupgo" || fail "hangup and list changed: processor not waiting"
wait_until 10 test -s "$T/status"
CHECKS=$((CHECKS + 1))
rc=$(cat "$T/status" 2>&1)
[ "$rc" = 129 ] || fail "hangup and list changed: status $rc"
expect_err "hangup and list changed" <<'ERR'
msgsweep: the area list file changed while it was read; areas after area 1 were not swept
msgsweep: the terminal hung up; areas after area 1 were not swept
ERR
board '1 C:\A First' '2 C:\B Second' '3 C:\C Third'

tm kill-server
finish
