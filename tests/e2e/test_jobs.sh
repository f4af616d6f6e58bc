# SPDX-License-Identifier: MIT
# Job control at an interactive shell on a real terminal (a tmux pane): Ctrl-Z and fg
# during a call and at the prompt, SIGSTOP, and a sweep started in the background.
. "$(dirname "$0")/lib.sh"
# Job control is POSIX's: Windows has no Ctrl-Z, SIGSTOP or background jobs.
if [ "$HOST" = win32 ]; then echo "skipped: job control is POSIX's"; exit 77; fi
. "$(dirname "$0")/tmux.sh"
board '1 C:\A First' '2 C:\B Second' '3 C:\C Third'
mkdir -p "$T/bin"
cp "$RARUDU" "$T/bin/rarudu.exe"

# shell SHELL...: a new pane running an interactive shell with job control.
shell() {
    new_pane "$(clean_env TERM=dumb PS1='$ ' PATH=/usr/bin:/bin) $*"
    wait_for '$ '
}
say() { tm send-keys -t sweep -l "$1"; tm send-keys -t sweep Enter; }

# The command line of a live sweep, each area processed for $1 seconds.
cat >"$T/sweep.sh" <<RUN
cd "$WORK" && exec $(clean_env VORIZA="$BOARD" PATH="$T/bin") RARUDU_SLEEP=\$1 RARUDU_QUIET=1 \\
    "$MSGSWEEP" /D1
RUN
# The same inside a script that records the sweep's status.
cat >"$T/script.sh" <<RUN
bash "$T/sweep.sh" "\$1"
echo "status=\$?" >"$T/status"
RUN

# state NAME: the process states (ps STAT, first letter) of the processes called NAME on
# the pane's terminal.
state() {
    ps -o stat=,comm= -t "$TTY" | awk -v n="$1" '$2 == n { printf "%s", substr($1, 1, 1) }'
}
# mode: the pane terminal's echo, canonical and signal-key flags, read from outside.
mode() { stty -a -F "$TTY" | tr ' ' '\n' | grep -xE -- '-?(echo|icanon|isig)' | tr '\n' ' '; }

# in_state NAME STATE: is every process called NAME in that state?
in_state() { [ "$(state "$1")" = "$2" ]; }

# wait_state NAME STATE: until every process called NAME is in that state.
wait_state() {
    wait_until 5 in_state "$1" "$2" && return 0
    fail "$1 not in state $2: '$(state "$1")'"
    return 1
}

# done_sweep: waits until no sweep runs on the pane's terminal.
done_sweep() {
    wait_until 10 in_state msgsweep "" && return 0
    fail "the sweep did not end"
    return 1
}

# Ctrl-Z during a call, typed at the shell: the sweep and its processor stop (and do not
# spin); fg lets both go on, and the sweep ends normally.
shell bash --norc --noprofile -i
before=$(mode)
say "bash $T/sweep.sh 1"
wait_state rarudu.exe S
tm send-keys -t sweep C-z
wait_for "Stopped"
wait_state msgsweep T
wait_state rarudu.exe T
say fg
wait_state msgsweep S
done_sweep
say 'echo status=$?'
wait_for "status=0"
CHECKS=$((CHECKS + 1))
[ "$(mode)" = "$before" ] || fail "terminal mode after Ctrl-Z and fg: $(mode), before $before"

# The same with the sweep inside a script: the whole job stops and goes on.
shell bash --norc --noprofile -i
say "bash $T/script.sh 1"
wait_state rarudu.exe S
tm send-keys -t sweep C-z
wait_state msgsweep T
wait_state rarudu.exe T
say fg
done_sweep
CHECKS=$((CHECKS + 1))
grep -qx "status=0" "$T/status" 2>/dev/null ||
    fail "script with Ctrl-Z: $(cat "$T/status" 2>&1)"

# SIGSTOP while the prompt waits, then fg: the shell has put its own mode back meanwhile,
# and the sweep takes the keyboard again, so a single n (no Enter) answers.
shell bash --norc --noprofile -i
say "bash $T/sweep.sh 1"
wait_state rarudu.exe S
tm send-keys -t sweep x
wait_for "Do you wish to QUIT now [y/n]?"
pid=$(ps -o pid=,comm= -t "$TTY" | awk '$2 == "msgsweep" { print $1 }')
kill -STOP "$pid"
wait_for "Stopped"
say fg
wait_state msgsweep S
tm send-keys -t sweep n
wait_for "    2:  Second"
CHECKS=$((CHECKS + 1))
pane | grep -qx "N" || fail "n after fg not taken as the answer"
# Ctrl-Z typed at the prompt is only a key.
tm send-keys -t sweep x
prompts() { [ "$(pane | grep -cF 'QUIT now')" = "$1" ]; }
wait_until 5 prompts 2
tm send-keys -t sweep C-z
sleep 0.3
CHECKS=$((CHECKS + 1))
[ "$(state msgsweep)" = S ] || fail "Ctrl-Z at the prompt stopped the sweep"
tm send-keys -t sweep y
wait_for "Do you wish to QUIT now [y/n]? Y"
done_sweep
say 'echo status=$?'
wait_for "status=0"

# A sweep started in the background leaves the terminal alone (no "Stopped (tty output)")
# and runs to its end.
shell bash --norc --noprofile -i
before=$(mode)
say "bash $T/sweep.sh 0.2 >$T/log 2>&1 &"
done_sweep
say 'wait; echo bg=$?'
wait_for "bg=0"
CHECKS=$((CHECKS + 1))
pane | grep -qF "Stopped" && fail "background sweep stopped"
[ "$(mode)" = "$before" ] || fail "background sweep changed the terminal mode"
expect_grep "background sweep" "$T/log" "    3:  Third"

# Brought to the foreground, it takes the keyboard: one y ends it after the area.
shell bash --norc --noprofile -i
say "bash $T/sweep.sh 1 &"
wait_state rarudu.exe S
say fg
sleep 0.3
tm send-keys -t sweep y
wait_for "Do you wish to QUIT now [y/n]? Y"
done_sweep
CHECKS=$((CHECKS + 1))
pane | grep -qF "    3:  Third" && fail "y after fg did not end the sweep"

# Under a shell that leaves the terminal's mode as the stopped job left it: a SIGTSTP at
# the prompt puts the terminal back before the sweep stops, fg takes the prompt's mode
# again.
shell dash -i
own=$(mode)
say "bash $T/sweep.sh 1"
wait_state rarudu.exe S
tm send-keys -t sweep x
wait_for "Do you wish to QUIT now [y/n]?"
asking=$(mode)
pid=$(ps -o pid=,comm= -t "$TTY" | awk '$2 == "msgsweep" { print $1 }')
kill -TSTP "$pid"
wait_state msgsweep T
CHECKS=$((CHECKS + 1))
[ "$(mode)" = "$own" ] || fail "mode while stopped: $(mode), the terminal's own $own"
say fg
wait_state msgsweep S
in_mode() { [ "$(mode)" = "$1" ]; }
wait_until 5 in_mode "$asking"
CHECKS=$((CHECKS + 1))
[ "$(mode)" = "$asking" ] || fail "mode after fg: $(mode), at the prompt $asking"
tm send-keys -t sweep n
wait_for "    2:  Second"
CHECKS=$((CHECKS + 1))
pane | grep -qx "N" || fail "n after fg not taken as the answer"
done_sweep

# After each call the sweep takes the terminal back, as a shell does after a job: a
# processor that moves into a group of its own, takes the terminal and ends without handing
# it back leaves the sweep in the foreground, so a key typed during the next call still
# brings up the prompt and nothing typed lands in the shell. Each call ends only when the
# test lets it ($T/go).
cat >"$T/take.sh" <<RUN
cd "$WORK" && exec $(clean_env VORIZA="$BOARD" PATH="$T/bin") RARUDU_QUIET=1 \\
    RARUDU_RECORD="$T/rec" RARUDU_WAIT="$T/go" RARUDU_TAKE_TERMINAL=\$1 "$MSGSWEEP" /D1
RUN
calls() { [ "$(grep -cx call "$T/rec" 2>/dev/null)" -ge "$1" ]; }
called() { wait_until 10 calls "$1" || fail "the processor was never started $1 times"; }
# let_go: lets the call under way end, once it has seen the last one's release.
let_go() { wait_until 10 test ! -e "$T/go"; touch "$T/go"; }
# fg_group: the process group that has the pane's terminal, and that of the process $1.
fg_group() { ps -o tpgid= -p "$1" | tr -d ' '; }
own_group() { ps -o pgid= -p "$1" | tr -d ' '; }
holds_terminal() { [ "$(fg_group "$1")" = "$(own_group "$1")" ]; }
sweep_pid() { ps -o pid=,comm= -t "$TTY" | awk '$2 == "msgsweep" { print $1 }'; }

shell bash --norc --noprofile -i
before=$(mode)
rm -f "$T/rec" "$T/go"
say "bash $T/take.sh 1"
called 1
let_go
called 2
pid=$(sweep_pid)
CHECKS=$((CHECKS + 1))
holds_terminal "$pid" && fail "the processor did not take the terminal"
tm send-keys -t sweep x                 # typed while the second call holds the terminal
# The terminal echoes it in its own mode: it is in the terminal's input before the call ends.
echoed() { pane | grep -qx "$1"; }
wait_until 10 echoed x || fail "the key typed during the call was not echoed"
let_go
wait_for "Do you wish to QUIT now [y/n]?"
CHECKS=$((CHECKS + 1))
holds_terminal "$pid" || fail "after the call the sweep is not in the terminal's foreground"
tm send-keys -t sweep y
done_sweep
say 'echo status=$?'
wait_for "status=0"
CHECKS=$((CHECKS + 1))
pane | grep -qF "    3:  Third" && fail "y after a processor took the terminal did not end the sweep"
[ "$(mode)" = "$before" ] || fail "terminal mode after a processor took the terminal: $(mode)"

# A sweep that the shell put in the background during a call (Ctrl-Z, bg) stays there:
# the terminal is the shell's, and the sweep takes nothing back.
shell bash --norc --noprofile -i
rm -f "$T/rec" "$T/go"
say "bash $T/take.sh 0"
called 1
tm send-keys -t sweep C-z
wait_for "Stopped"
say bg
wait_for "take.sh 0 &"
shell_pid=$(ps -o pid=,comm= -t "$TTY" | awk '$2 == "bash" { print $1; exit }')
let_go
called 2
CHECKS=$((CHECKS + 1))
holds_terminal "$shell_pid" || fail "a sweep put in the background took the terminal from the shell"
let_go
called 3
let_go
done_sweep
say 'echo alive'
wait_for "alive"

tm kill-server
finish
