# On a real terminal (a tmux pane): a key pressed while an area is processed brings up the
# quit prompt, Ctrl-C at the prompt is only a key, and the terminal's mode is put back.
. "$(dirname "$0")/lib.sh"

command -v tmux >/dev/null || { echo "tmux is needed for this test"; exit 1; }
board '1 C:\A First' '2 C:\B Second' '3 C:\C Third'
mkdir -p "$T/bin"
cp "$RARUDU" "$T/bin/rarudu.exe"
SOCK=$T/tmux.sock
tm() { tmux -S "$SOCK" "$@"; }
pane() { tm capture-pane -p -t sweep; }
trap 'tm kill-server 2>/dev/null; rm -rf "$T"' EXIT

# wait_for TEXT: until the pane shows TEXT (at most 10 seconds).
wait_for() {
    for _ in $(seq 200); do pane | grep -qF -- "$1" && return 0; sleep 0.05; done
    fail "pane never showed '$1'"
    pane
    return 1
}

# start SECONDS [&]: a live sweep in a new pane, each area processed for SECONDS; with &
# it runs as a background job reading the terminal, its process id in $T/pid. The pane
# shows "status=N" and "finished" at the end, and the terminal's mode is kept before and
# after in $T/before and $T/after.
start() {
    tm kill-server 2>/dev/null
    local bg=${2:-}
    cat >"$T/run.sh" <<RUN
stty -a > "$T/before"
cd "$WORK"
env -i TERM=dumb VORIZA="$BOARD" PATH="$T/bin" RARUDU_SLEEP=$1 RARUDU_QUIET=1 "$MSGSWEEP" /D1 ${bg:+</dev/tty &}
${bg:+echo \$! > "$T/pid"; wait \$!}
echo "status=\$?"
stty -a > "$T/after"
echo finished
exec sleep 60
RUN
    tm -f /dev/null new-session -d -s sweep -x 100 -y 50 "bash $T/run.sh"
}

restored() {
    CHECKS=$((CHECKS + 1))
    diff -u "$T/before" "$T/after" || fail "terminal mode not restored $1"
}

start 1
wait_for "    1:  First"
tm send-keys -t sweep x                 # typed while the first area is processed
wait_for "Do you wish to QUIT now [y/n]?"
tm send-keys -t sweep C-c               # only a key here: ignored
tm send-keys -t sweep q                 # ignored too
sleep 0.3
pane | grep -q "status=" && fail "Ctrl-C at the prompt ended the sweep"
tm send-keys -t sweep n
wait_for "    2:  Second"
tm send-keys -t sweep y
wait_for "finished"
CHECKS=$((CHECKS + 1))
pane | grep -qF "Do you wish to QUIT now [y/n]? N" || fail "answer N not shown"
pane | grep -qF "Do you wish to QUIT now [y/n]? Y" || fail "answer Y not shown"
pane | grep -qF "    3:  Third" && fail "third area listed after Y"
pane | grep -qF "status=0" || fail "exit status not 0"
restored "after the prompt"

# Ctrl-C while the area processor runs ends the processor only.
start 5
wait_for "    1:  First"
tm send-keys -t sweep C-c
wait_for "    2:  Second"
tm send-keys -t sweep C-c
wait_for "finished"
CHECKS=$((CHECKS + 1))
pane | grep -qF "    3:  Third" || fail "Ctrl-C during a call stopped the sweep"
pane | grep -qF "status=0" || fail "Ctrl-C during a call: exit status not 0"
restored "after calls"

# A signal that ends the sweep at the prompt still puts the terminal back.
start 1 '&'
wait_for "    1:  First"
tm send-keys -t sweep x
wait_for "Do you wish to QUIT now [y/n]?"
kill -TERM "$(cat "$T/pid")"
wait_for "finished"
CHECKS=$((CHECKS + 1))
pane | grep -qF "status=143" || { fail "SIGTERM at the prompt: not ended by it"; pane; }
restored "after SIGTERM"

# Ctrl-Z while the area processor runs stops the processor and the sweep together, with
# the terminal put back; fg (after Enter) continues both, and the sweep goes on to its end.
tm kill-server 2>/dev/null
cat >"$T/run.sh" <<RUN
set -m
stty -a > "$T/before"
cd "$WORK"
env -i TERM=dumb VORIZA="$BOARD" PATH="$T/bin" RARUDU_SLEEP=1 RARUDU_QUIET=1 \
    RARUDU_RECORD="$T/record" "$MSGSWEEP" /D1
echo "stopped=\$?"
stty -a > "$T/after"
read -r _
fg
echo "status=\$?"
echo finished
exec sleep 60
RUN
tm -f /dev/null new-session -d -s sweep -x 100 -y 50 "bash $T/run.sh"
wait_for "    1:  First"
tm send-keys -t sweep C-z
wait_for "stopped=148"
sleep 1.5
CHECKS=$((CHECKS + 1))
grep -q '^end$' "$T/record" && fail "Ctrl-Z during a call: the processor went on"
restored "while stopped"
tm send-keys -t sweep Enter             # the script's fg
wait_for "finished"
CHECKS=$((CHECKS + 1))
pane | grep -qF "    3:  Third" || fail "after fg: the sweep did not go on"
pane | grep -qF "status=0" || fail "after fg: exit status not 0"
[ "$(grep -c '^end$' "$T/record")" = 3 ] || fail "after fg: not every processor ended"

tm kill-server
finish
