# SPDX-License-Identifier: MIT
# Helpers for the end-to-end tests on a real terminal: a tmux pane per run, its text, and
# waiting for it. Sourced after lib.sh.
command -v tmux >/dev/null || { echo "tmux is needed for this test"; exit 1; }
SOCK=$T/tmux.0.sock
PANES=0
tm() { tmux -S "$SOCK" "$@"; }
on_exit 'tm kill-server 2>/dev/null'

# new_pane COMMAND: a new pane (session "sweep", 150x50) running COMMAND, with a server of
# its own: a new server on the socket of one that is still going down fails to start.
# TTY is the pane's terminal. What still runs in the last pane is ended first (a run that
# ignores the hang-up outlives its server), and what runs in this one is ended with the
# test.
PANE=
new_pane() {
    [ -n "$PANE" ] && end_known "$PANE"
    tm kill-server 2>/dev/null
    PANES=$((PANES + 1))
    SOCK=$T/tmux.$PANES.sock
    tm -f /dev/null new-session -d -s sweep -x 150 -y 50 "$1"
    TTY=$(tm display -p -t sweep '#{pane_tty}')
    PANE=$(known "$(tm display -p -t sweep '#{pane_pid}')")
    STARTED+=("$PANE")
}

# hang_up: ends the pane's server and waits until it has gone: the pane's terminal has hung
# up then.
hang_up() {
    local server
    server=$(tm display -p '#{pid}' 2>/dev/null)
    tm kill-server 2>/dev/null
    [ -z "$server" ] || wait_until 10 gone "$server" || fail "the pane's terminal did not hang up"
}

# pane: the pane's text, wrapped lines joined.
pane() { tm capture-pane -p -J -t sweep -S -100; }

# shows TEXT: does the pane show TEXT?
shows() { pane | grep -qF -- "$1"; }

# wait_for TEXT: until the pane shows TEXT (at most 10 seconds).
wait_for() {
    wait_until 10 shows "$1" && return 0
    fail "pane never showed '$1'"
    pane
    return 1
}

# type_in_call KEY: types KEY while a call of the processor runs (waiting on $GO), and
# waits until the terminal, in its own mode then, has echoed it on a line of its own: it is
# then in the terminal's input when the call ends.
type_in_call() {
    local n
    n=$(pane | grep -cxF -- "$1")
    tm send-keys -t sweep "$1"
    wait_until 10 shown_lines "$1" $((n + 1)) && return 0
    fail "the key $1 typed during a call was not echoed"
    return 1
}
# shown_lines TEXT N: does the pane show N lines (or more) that are TEXT alone?
shown_lines() { [ "$(pane | grep -cxF -- "$1")" -ge "$2" ]; }
