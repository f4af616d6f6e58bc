# SPDX-License-Identifier: MIT
# Helpers for the end-to-end tests on a real terminal: a tmux pane per run, its text, and
# waiting for it. Sourced after lib.sh.
command -v tmux >/dev/null || { echo "tmux is needed for this test"; exit 1; }
SOCK=$T/tmux.0.sock
PANES=0
tm() { tmux -S "$SOCK" "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$T"' EXIT

# new_pane COMMAND: a new pane (session "sweep", 150x50) running COMMAND, with a server of
# its own: a new server on the socket of one that is still going down fails to start.
# TTY is the pane's terminal.
new_pane() {
    tm kill-server 2>/dev/null
    PANES=$((PANES + 1))
    SOCK=$T/tmux.$PANES.sock
    tm -f /dev/null new-session -d -s sweep -x 150 -y 50 "$1"
    TTY=$(tm display -p -t sweep '#{pane_tty}')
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
