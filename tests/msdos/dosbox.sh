# SPDX-License-Identifier: MIT
# Helpers for the DOSBox tests: a private drive C:, DOS commands gathered into one DOSBox
# start, and checks of the files the commands leave. The test script sets MSGSWEEPCOM,
# DOSREC, CLOSESTD, LOWMEM, VERSION and BUILD_DIR in the environment (CTest does); KEEP=1
# keeps the temporary drive for a look afterwards.
. "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
C=$T/c
mkdir -p "$C"
cp "$MSGSWEEPCOM" "$C/MSGSWEEP.COM"
cp "$CLOSESTD" "$C/CLOSESTD.COM"
cp "$LOWMEM" "$C/LOWMEM.COM"
HEADLESS=$(dirname "${BASH_SOURCE[0]}")/../../dosrun/common/headless.conf  # shared with the runner
COMMANDS=()
RUN=()   # a command that goes before dosbox, such as faketime and its clock

# dos COMMAND...: DOS commands, run in order by the next start.
dos() { COMMANDS+=("$@"); }

# dos_sweep NAME ARGS...: a DOS command that runs MSGSWEEP.COM with ARGS (redirections
# included) in the current DOS directory; its standard output goes to C:\NAME.OUT, and
# C:\NAME.ST gets a line for each status up to its exit status. (The shell opens a
# redirection even when the IF is false, so each line is appended.) PARENT, when set, is
# the command that runs it.
dos_sweep() {
    local name=$1
    shift
    dos "${PARENT:-}C:\\MSGSWEEP.COM $* >C:\\$name.OUT"
    for n in 0 1 2 3 4 5; do dos "IF ERRORLEVEL $n ECHO $n>>C:\\$name.ST"; done
}

# put PATH FORMAT [ARG...]: writes a file of drive C: byte for byte, as printf does.
put() {
    mkdir -p "$(dirname "$C/$1")"
    # shellcheck disable=SC2059
    printf "$2" "${@:3}" >"$C/$1"
}

# start: one headless DOSBox run of the commands gathered, with a time limit. They go to
# C:\RUN.BAT, which ends DOSBox: the [autoexec] section holds at most 4 KB.
start() {
    printf '%s\r\n' "${COMMANDS[@]}" 'exit' >"$C/RUN.BAT"
    {
        cat "$HEADLESS"
        printf '%s\n' '[cpu]' 'core=dynamic' 'cycles=fixed 300000'
        printf '%s\n' '[autoexec]' "mount c \"$C\"" 'c:' 'config -securemode' 'C:\RUN.BAT'
    } >"$T/dosbox.conf"
    HOME=$T SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
        ${RUN[@]+"${RUN[@]}"} dosbox -conf "$T/dosbox.conf" </dev/null >"$T/dosbox.log" 2>&1
    local rc=$?
    [ $rc -eq 0 ] || fail "DOSBox ended with status $rc (124: it did not finish in time)"
    COMMANDS=()
}

# crlf: standard input with each line ended by CR LF, as DOS writes text.
crlf() { sed 's/$/\r/'; }

# expect_file NAME FILE: the file of drive C: must equal standard input byte for byte.
expect_file() {
    CHECKS=$((CHECKS + 1))
    local want
    want=$(cat; printf x)
    if [ ! -f "$C/$2" ]; then
        fail "$1: C:\\$2 was not written"
    elif [ "$(cat "$C/$2"; printf x)" != "$want" ]; then
        fail "$1: C:\\$2 differs"
        diff <(printf '%s' "${want%x}" | od -c) <(od -c "$C/$2") | head -20
    fi
}

# expect_status NAME STATUS: the exit status that dos_sweep NAME recorded.
expect_status() {
    CHECKS=$((CHECKS + 1))
    local got
    got=$(tr -dc 0-9 <"$C/$1.ST" 2>/dev/null | tail -c 1)
    [ "$got" = "$2" ] || fail "$1: exit status ${got:-(none)}, expected $2"
}

# expect_line NAME FILE LINE: the file (CR LF lines) must hold this line.
expect_line() {
    CHECKS=$((CHECKS + 1))
    tr -d '\r' <"$C/$2" 2>/dev/null | grep -qxF -- "$3" || {
        fail "$1: C:\\$2 has no line [$3]"
        tr -d '\r' <"$C/$2" 2>/dev/null | head -30
    }
}
