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

REC=$T/rec

# shell SHELL...: a new pane running an interactive shell with job control, for a run of
# its own: no call recorded yet, no release waiting.
shell() {
    rm -f "$REC" "$GO"
    new_pane "$(clean_env TERM=dumb PS1='$ ' PATH=/usr/bin:/bin) $*"
    wait_for '$ '
}
say() { tm send-keys -t sweep -l "$1"; tm send-keys -t sweep Enter; }

# The command line of a live sweep; each call lasts until the test lets it end (let_go).
cat >"$T/sweep.sh" <<RUN
cd "$WORK" && exec $(clean_env VORIZA="$BOARD" PATH="$T/bin") RARUDU_WAIT="$GO" RARUDU_QUIET=1 \\
    RARUDU_RECORD="$REC" "$MSGSWEEP" /D1
RUN
# The same inside a script that records the sweep's status.
cat >"$T/script.sh" <<RUN
bash "$T/sweep.sh"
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

# sweep_pid: the sweep running on the pane's terminal. holds_terminal PID: is the process
# group of PID the terminal's foreground (the group that has the pane's terminal)?
sweep_pid() { ps -o pid=,comm= -t "$TTY" | awk '$2 == "msgsweep" { print $1 }'; }
fg_group() { ps -o tpgid= -p "$1" | tr -d ' '; }
own_group() { ps -o pgid= -p "$1" | tr -d ' '; }
holds_terminal() { [ -n "$1" ] && [ "$(fg_group "$1")" = "$(own_group "$1")" ]; }

# let_go_all N: lets N calls end, one after the other.
let_go_all() { local i; for ((i = 0; i < $1; i++)); do let_go; done; }

# Ctrl-Z during a call, typed at the shell: the sweep and its processor stop (and do not
# spin); fg lets both go on, and the sweep ends normally.
shell bash --norc --noprofile -i
before=$(mode)
say "bash $T/sweep.sh"
called 1
wait_state rarudu.exe S
tm send-keys -t sweep C-z
wait_for "Stopped"
wait_state msgsweep T
wait_state rarudu.exe T
say fg
wait_state msgsweep S
let_go_all 3
done_sweep
say 'echo status=$?'
wait_for "status=0"
CHECKS=$((CHECKS + 1))
[ "$(mode)" = "$before" ] || fail "terminal mode after Ctrl-Z and fg: $(mode), before $before"

# The same with the sweep inside a script: the whole job stops and goes on.
shell bash --norc --noprofile -i
say "bash $T/script.sh"
called 1
wait_state rarudu.exe S
tm send-keys -t sweep C-z
wait_state msgsweep T
wait_state rarudu.exe T
say fg
let_go_all 3
done_sweep
CHECKS=$((CHECKS + 1))
grep -qx "status=0" "$T/status" 2>/dev/null ||
    fail "script with Ctrl-Z: $(cat "$T/status" 2>&1)"

# SIGSTOP while the prompt waits, then fg: the shell has put its own mode back meanwhile,
# and the sweep takes the keyboard again, so a single n (no Enter) answers.
shell bash --norc --noprofile -i
say "bash $T/sweep.sh"
called 1
type_in_call x
let_go
wait_for "Do you wish to QUIT now [y/n]?"
pid=$(sweep_pid)
kill -STOP "$pid"
wait_for "Stopped"
say fg
wait_state msgsweep S
tm send-keys -t sweep n
wait_for "    2:  Second"
CHECKS=$((CHECKS + 1))
pane | grep -qx "N" || fail "n after fg not taken as the answer"
# Ctrl-Z typed at the prompt is only a key: the y typed after it answers the prompt, which
# a sweep stopped by it could not do (the shell would take the y).
called 2
type_in_call x
let_go
prompts() { [ "$(pane | grep -cF 'QUIT now')" = "$1" ]; }
wait_until 5 prompts 2
tm send-keys -t sweep C-z
tm send-keys -t sweep y
CHECKS=$((CHECKS + 1))
wait_until 10 shows "Do you wish to QUIT now [y/n]? Y" || fail "Ctrl-Z at the prompt stopped the sweep"
[ "$(pane | grep -c Stopped)" = 1 ] || { fail "Ctrl-Z at the prompt stopped the sweep (see Stopped)"; pane; }
done_sweep
say 'echo status=$?'
wait_for "status=0"

# A sweep started in the background leaves the terminal alone (no "Stopped (tty output)")
# and runs to its end.
shell bash --norc --noprofile -i
before=$(mode)
say "bash $T/sweep.sh >$T/log 2>&1 &"
let_go_all 3
done_sweep
say 'wait; echo bg=$?'
wait_for "bg=0"
CHECKS=$((CHECKS + 1))
pane | grep -qF "Stopped" && fail "background sweep stopped"
[ "$(mode)" = "$before" ] || fail "background sweep changed the terminal mode"
expect_grep "background sweep" "$T/log" "    3:  Third"

# Brought to the foreground, it takes the keyboard: one y ends it after the area.
shell bash --norc --noprofile -i
say "bash $T/sweep.sh &"
called 1
say fg
wait_until 10 holds_terminal "$(sweep_pid)" || fail "fg: the sweep did not get the terminal"
type_in_call y
let_go
wait_for "Do you wish to QUIT now [y/n]? Y"
done_sweep
CHECKS=$((CHECKS + 1))
pane | grep -qF "    3:  Third" && fail "y after fg did not end the sweep"

# Under a shell that leaves the terminal's mode as the stopped job left it: a SIGTSTP at
# the prompt puts the terminal back before the sweep stops, fg takes the prompt's mode
# again.
shell dash -i
own=$(mode)
say "bash $T/sweep.sh"
called 1
type_in_call x
let_go
wait_for "Do you wish to QUIT now [y/n]?"
asking=$(mode)
pid=$(sweep_pid)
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
let_go_all 2
done_sweep

# After each call the sweep takes the terminal back, as a shell does after a job: a
# processor that moves into a group of its own, takes the terminal and ends without handing
# it back leaves the sweep in the foreground, so a key typed during the next call still
# brings up the prompt and nothing typed lands in the shell. Each call ends only when the
# test lets it ($GO).
cat >"$T/take.sh" <<RUN
cd "$WORK" && exec $(clean_env VORIZA="$BOARD" PATH="$T/bin") RARUDU_QUIET=1 \\
    RARUDU_RECORD="$REC" RARUDU_WAIT="$GO" RARUDU_TAKE_TERMINAL=\$1 "$MSGSWEEP" /D1
RUN

shell bash --norc --noprofile -i
before=$(mode)
say "bash $T/take.sh 1"
called 1
let_go
called 2
pid=$(sweep_pid)
CHECKS=$((CHECKS + 1))
holds_terminal "$pid" && fail "the processor did not take the terminal"
type_in_call x                          # while the second call holds the terminal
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

# A processor that took the terminal into a group of its own is stopped alone by Ctrl-Z:
# the sweep stops its own job with it, as a shell does, so the shell gets the terminal and
# its prompt back (also when the sweep runs inside a script, whose whole job must stop).
# Meanwhile the terminal is in its own mode, as at any stop of the sweep (seen under dash,
# which leaves the mode as the stopped job left it); fg hands the processor the terminal
# and its own mode again and continues it, and the sweep ends normally in the terminal's
# own mode. Every call takes the terminal; with 2 the processor also sets a mode of its own.
rarudu_pid() { ps -o pid=,comm= -t "$TTY" | awk '$2 == "rarudu.exe" { print $1; exit }'; }
cat >"$T/take_script.sh" <<RUN
bash "$T/take.sh" 1
echo "status=\$?" >"$T/status"
RUN
#    shell  command line              the status from
for run in "bash|take.sh 1|shell" "bash|take_script.sh|script" "dash|take.sh 2|shell"; do
    IFS='|' read -r sh cmd from <<<"$run"
    if [ "$sh" = bash ]; then shell bash --norc --noprofile -i; else shell dash -i; fi
    own=$(mode)
    rm -f "$T/status"
    say "bash $T/$cmd"
    called 1
    CHECKS=$((CHECKS + 1))
    wait_until 5 holds_terminal "$(rarudu_pid)" || fail "$run: the processor did not take the terminal"
    theirs=$(mode)
    tm send-keys -t sweep C-z
    # Without the hand-on of the stop nothing comes back: the rest would only time out.
    wait_for "Stopped" || continue
    wait_state rarudu.exe T
    wait_state msgsweep T
    CHECKS=$((CHECKS + 1))
    holds_terminal "${PANE%%:*}" || fail "$run: the shell did not get the terminal at the stop"
    if [ "$sh" = dash ]; then
        CHECKS=$((CHECKS + 1))
        [ "$theirs" != "$own" ] || fail "$run: the processor did not set a mode of its own"
        [ "$(mode)" = "$own" ] || fail "$run: mode while stopped: $(mode), the terminal's own $own"
    fi
    say fg
    CHECKS=$((CHECKS + 1))
    wait_until 5 holds_terminal "$(rarudu_pid)" || fail "$run: fg did not hand the processor the terminal"
    [ "$(mode)" = "$theirs" ] || fail "$run: mode after fg: $(mode), the processor's $theirs"
    wait_state rarudu.exe S
    wait_state msgsweep S
    let_go_all 3
    done_sweep
    CHECKS=$((CHECKS + 1))
    if [ "$from" = shell ]; then
        say 'echo status=$?'
        wait_for "status=0"
    else
        wait_until 5 test -s "$T/status"
        grep -qx "status=0" "$T/status" 2>/dev/null || fail "$run: $(cat "$T/status" 2>&1)"
    fi
    CHECKS=$((CHECKS + 1))
    [ "$(mode)" = "$own" ] || fail "$run: terminal mode after Ctrl-Z and fg: $(mode), before $own"
done

# A sweep that the shell put in the background during a call (Ctrl-Z, bg) stays there:
# the terminal is the shell's, and the sweep takes nothing back.
shell bash --norc --noprofile -i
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
