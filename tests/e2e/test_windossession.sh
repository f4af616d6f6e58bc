# SPDX-License-Identifier: MIT
# The Windows build's DOS session under Wine: the board's RARUDU.EXE (the MZ recorder
# DOSREC.EXE) run in one DOSBox (the dosbox.exe scripts/dosbox-win.sh built, named by
# MSGSWEEP_DOSBOX_WIN or the file DOSBOX_WIN_PATHFILE) for the whole sweep, every drive
# mounted as itself; the failures (a hang, a killed emulator, a killed sweep, programs that
# are no DOS program, bad settings, no DOSBox), DOSBox's short names, a second drive, and
# what a DOS program may do to the host here.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dosexe.sh"
[ "$HOST" = win32 ] || exit 77
need nasm perl
EMU=${MSGSWEEP_DOSBOX_WIN:-$(cat "${DOSBOX_WIN_PATHFILE:-/nonexistent}" 2>/dev/null)}
[ -f "$EMU" ] || { echo "FAIL: no dosbox.exe (MSGSWEEP_DOSBOX_WIN, DOSBOX_WIN_PATHFILE)"; exit 1; }
DOSREC=$BUILD_DIR/examples/dosrec/DOSREC.EXE
PREFIX=${RUNNER[1]}
# The cases live on the prefix's drive C: in C:\$TOP\NAME, so that their DOS names are the
# host's own; a second drive M: is mapped to $T/m for the sweeps of this test.
TOP=WS$((RANDOM % 100000))
CROOT=$PREFIX/drive_c/$TOP
MDRIVE=$PREFIX/dosdevices/m:
[ -e "$MDRIVE" ] && { echo "SKIP: drive M: of the prefix is taken"; exit 77; }
mkdir -p "$CROOT" "$T/m/FILES"
ln -s "$T/m" "$MDRIVE"
cleanup_ws() { rm -f "$MDRIVE"; rm -rf "$CROOT"; }
trap 'cleanup_ws; stop_started; rm -rf "$T"' EXIT
stop_started() {
    [ -n "${MONITOR:-}" ] && kill "$MONITOR" 2>/dev/null
    [ -n "${LISTENER:-}" ] && kill "$LISTENER" 2>/dev/null
    [ -n "${TMUXS:-}" ] && tmux kill-session -t "$TMUXS" 2>/dev/null
}

# Every DOSBox that runs is seen by a watcher of the process list: each case starts its own
# copy of dosbox.exe (C:\$TOP\NAME\EMU\DOSBOX.EXE), so its lines tell its starts (process
# ids) and its private directories (its -conf path).
touch "$T/emus"
( while :; do ps -eo pid=,args= | grep -F 'DOSBOX.EXE -noconsole' | grep -v grep >>"$T/emus"; sleep 0.05; done ) &
MONITOR=$!
starts() { grep -F "\\$1\\EMU\\" "$T/emus" | awk '{print $1}' | sort -u | wc -l; }
running() { ps -eo args= | grep -F "$TOP\\$1\\EMU\\DOSBOX.EXE" | grep -qv grep; }
# The private directories of case NAME's starts, as Unix paths.
privdirs() {
    grep -F "\\$1\\EMU\\" "$T/emus" | sed 's/.*-conf \(.*\)\\home\\dosbox.conf$/\1/' | sort -u |
        while IFS= read -r d; do d=${d#C:}; printf '%s/drive_c%s\n' "$PREFIX" "${d//\\//}"; done
}
privs_gone() { local d; for d in $(privdirs "$1"); do [ -e "$d" ] && return 1; done; return 0; }
# left NAME: nothing of the case's session is left: no DOSBox, no private directory.
left() {
    CHECKS=$((CHECKS + 1))
    wait_until 20 eval "! running $1 && privs_gone $1" ||
        fail "$1: left behind: $(running "$1" && echo DOSBox) $(privdirs "$1")"
}

# A case NAME: C:\$TOP\NAME\BBS holds the board, its RARUDU.EXE and the working directory.
setup() {
    mkdir -p "$CROOT/$1/BBS" "$CROOT/$1/EMU"
    cp "$EMU" "$CROOT/$1/EMU/DOSBOX.EXE"
    cp "$DOSREC" "$CROOT/$1/BBS/RARUDU.EXE"
    printf '1 C:\\MAIL\\ONE First\r\n2 C:\\MAIL\\TWO Second\r\n' >"$CROOT/$1/BBS/DUZOVE.BBS"
}
cdir() { printf 'C:\\%s\\%s' "$TOP" "$1"; }
# wsweep NAME [NAME=value ...] -- [switch ...]: the sweep of case NAME in its BBS directory
# (BDIR: another one below the case), in the background; leaves out, err, rc in $T/NAME.
wsweep() {
    local name=$1 envs=() bdir=${BDIR:-BBS}
    shift
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    mkdir -p "$T/$name"
    (cd "$CROOT/$name/$bdir" && clean_exec PATH=/usr/bin:/bin VORIZA="$(cdir "$name")\\${bdir//\//\\}" \
        MSGSWEEP_DOSBOX="$(cdir "$name")\\EMU\\DOSBOX.EXE" ${envs[@]+"${envs[@]}"} \
        "${RUNNER[@]}" "$MSGSWEEP" "$@" </dev/null >"$T/$name/out" 2>"$T/$name/err"
    ) &
    echo $! >"$T/$name/pid"
}
done_of() { wait "$(cat "$T/$1/pid")"; echo $? >"$T/$1/rc"; sed -i 's/\r$//' "$T/$1/err"; }
rc_of() { RC=$(cat "$T/$1/rc"); expect_rc "$1" "$2"; }
err_of() { expect_grep "$1" "$T/$1/err" "$2"; }
log_of() { cat "$CROOT/$1/${BDIR:-BBS}/DOSREC.LOG" 2>/dev/null; }
record() { dos_record "$(cdir "$CASE")\\BBS\\RARUDU.EXE" "$@"; }
NOTICE="msgsweep: the DOS session runs DOSBox in a job that ends it with the sweep and lets it start no program; Windows gives it no file or network confinement here: the DOS program can read and write what this user can on C: M:, and reach the network through DOSBox's serial and IPX emulation"

runcmd_exe

# ---- Sweeps, all started at once ----------------------------------------------------------

# Five areas, one on the second drive M:: one emulator start; the same tails as the test run.
setup live
printf '%s\r\n' '10 C:\MAIL\GENERAL General' '20 MAIL\LOCAL Relative' \
    '30 C:\A%PATH%&B|C<D>E Characters of the shell' '40 \NET\ECHO01\ Leading backslash' \
    '50 M:\FILES\UP Another drive' >"$CROOT/live/BBS/DUZOVE.BBS"
(cd "$CROOT/live/BBS" && clean_exec VORIZA="$(cdir live)\\BBS" "${RUNNER[@]}" "$MSGSWEEP" \
    /D50 /E30 /X /N </dev/null >"$T/live.testrun")
wsweep live -- /D50 /E30 /X
# A DOS program on drive C: writes a file of drive M:, which the host sees there.
setup second
printf 'from DOS\r\n' >"$T/m/FILES/A.TXT"
wsweep second DOSREC_COPY='M:\FILES\A.TXT M:\FILES\B.TXT' MSGSWEEP_DOS_ENV=DOSREC_COPY -- /D5
# A DOS program leaves an answer file shorter than a record on the private drive (Y: here),
# as one still being written: no answer yet; the launcher's own replaces it.
setup partans
printf 'A\001\000' >"$CROOT/partans/BBS/PART.TXT"
wsweep partans DOSREC_COPY="$(cdir partans)\\BBS\\PART.TXT Y:\\ANS" MSGSWEEP_DOS_ENV=DOSREC_COPY -- /D5
# A program that hangs: the limit ends it, and the next area runs in a fresh emulator.
setup hang
wsweep hang DOSREC_KEY=1 MSGSWEEP_DOS_ENV=DOSREC_KEY MSGSWEEP_DOS_TIMEOUT=1 -- /D5
# The emulator killed while the first area's program runs: the next runs in a fresh one.
setup killed
wsweep killed DOSREC_WAIT=3 MSGSWEEP_DOS_ENV=DOSREC_WAIT -- /D5
# The sweep killed while its program waits for a key (its own copy of msgsweep.exe, so
# that its process can be told).
setup nine
cp "$MSGSWEEP" "$CROOT/nine/EMU/NINE.EXE"
MSGSWEEP="$CROOT/nine/EMU/NINE.EXE" wsweep nine DOSREC_KEY=1 MSGSWEEP_DOS_ENV=DOSREC_KEY -- /D5
# A Windows program, and a file that is no program, each named rarudu.exe: as before.
setup pe
cp "$RARUDU" "$CROOT/pe/BBS/RARUDU.EXE"
wsweep pe -- /D5
setup text
printf 'no program\r\n' >"$CROOT/text/BBS/RARUDU.EXE"
wsweep text -- /D5
# Settings that cannot be used end the run at its start, whatever the processor is.
setup badset
wsweep badset MSGSWEEP_DOS_TIMEOUT=99999999999999999999 -- /D5
setup native
cp "$RARUDU" "$CROOT/native/BBS/RARUDU.EXE"
wsweep native MSGSWEEP_DOS_TIMEOUT=abc -- /D5
# No DOSBox: the setting unset (nothing on PATH or in the installer's folders), or naming
# no file.
setup nodosbox
(cd "$CROOT/nodosbox/BBS" && clean_exec PATH=/usr/bin:/bin VORIZA="$(cdir nodosbox)\\BBS" \
    "${RUNNER[@]}" "$MSGSWEEP" /D5 </dev/null >"$T/nodosbox.out" 2>"$T/nodosbox.err")
echo $? >"$T/nodosbox.rc"
setup baddosbox
wsweep baddosbox MSGSWEEP_DOSBOX='C:\NOPE\DOSBOX.EXE' -- /D5
# The board and its program in a directory with long names: DOSBox's own short names.
setup longdir
mkdir -p "$CROOT/longdir/Program Files/Long Board"
mv "$CROOT/longdir/BBS/RARUDU.EXE" "$CROOT/longdir/BBS/DUZOVE.BBS" "$CROOT/longdir/Program Files/Long Board/"
BDIR='Program Files/Long Board' wsweep longdir -- /D5
# A board on drive Z: (Wine's view of the whole Unix tree), which DOSBox keeps for itself.
mkdir -p "$T/zd"
cp "$DOSREC" "$T/zd/RARUDU.EXE"
printf '1 C:\\MAIL\\ONE First\r\n' >"$T/zd/DUZOVE.BBS"
(cd "$T/zd" && clean_exec PATH=/usr/bin:/bin VORIZA="$(hostpath "$T/zd")" \
    MSGSWEEP_DOSBOX="$(cdir live)\\EMU\\DOSBOX.EXE" "${RUNNER[@]}" "$MSGSWEEP" /D5 \
    </dev/null >"$T/zd.out" 2>"$T/zd.err")
echo $? >"$T/zd.rc"
# A DOS program puts a Windows program in its own place: the next area refuses to start it.
setup swap
cp "$RARUDU" "$CROOT/swap/BBS/WIN.EXE"
wsweep swap DOSREC_COPY="$(cdir swap)\\BBS\\WIN.EXE $(cdir swap)\\BBS\\RARUDU.EXE" \
    MSGSWEEP_DOS_ENV=DOSREC_COPY -- /D5
# A DOS program that fills the private drive (Y: here): 32 KiB at a time into Y:\BIG, for
# ever. The drive's cap ends the call.
dos_exe FILL <<'ASM'
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        mov bx, ax
again:  mov ah, 40h
        mov cx, 8000h
        xor dx, dx
        int 21h
        jmp again
name:   db 'Y:\BIG', 0
ASM
setup fill
cp "$T/FILL.EXE" "$CROOT/fill/BBS/RARUDU.EXE"
wsweep fill MSGSWEEP_DOS_TIMEOUT=30 -- /D5
# A DOS program that writes 99,304 bytes ('~') to its standard output and ends: more than
# one read of the host's, the last one short. All of it is shown, for each of the areas.
dos_exe WIDE <<'ASM'
        cld
        mov di, buf
        mov cx, 8000h
        mov al, '~'
        rep stosb
        mov si, 3
again:  mov ah, 40h
        mov bx, 1
        mov cx, 8000h
        mov dx, buf
        int 21h
        dec si
        jnz again
        mov ah, 40h
        mov bx, 1
        mov cx, 1000
        mov dx, buf
        int 21h
        mov ax, 4C00h
        int 21h
buf:
ASM
setup wide
cp "$T/WIDE.EXE" "$CROOT/wide/BBS/RARUDU.EXE"
wsweep wide -- /D5
# The DOS side reconfigures the emulator: a null-modem cable to a listener this test holds.
PORT=$((20000 + RANDOM % 20000))
perl -MIO::Socket::INET -e '$l = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0], Listen => 5, ReuseAddr => 1) or die "$!"; open F, ">", $ARGV[1]; print F "ready\n"; close F; while ($c = $l->accept) { open F, ">>", $ARGV[1]; print F "accepted\n"; close F }' "$PORT" "$T/listener" &
LISTENER=$!
wait_until 10 test -s "$T/listener" || fail "no listener"
setup reconfig
cp "$T/RUNCMD.EXE" "$CROOT/reconfig/BBS/RARUDU.EXE"
printf 'Z:\\CONFIG.COM -set "serial serial1=nullmodem server:127.0.0.1 port:%s"\r\necho ATTACK>COM1\r\necho done>C:\\%s\\reconfig\\BBS\\DONE.TXT\r\n' \
    "$PORT" "$TOP" >"$CROOT/reconfig/BBS/ATTACK.BAT"
wsweep reconfig CMD="$(cdir reconfig)\\BBS\\ATTACK.BAT" MSGSWEEP_DOS_ENV=CMD -- /D5

wait_until 60 grep -qs '^call' "$CROOT/killed/BBS/DOSREC.LOG" || fail "killed: the program did not start"
kpid=$(grep -F "\\killed\\EMU\\" "$T/emus" | awk '{print $1}' | head -1)
[ -n "$kpid" ] && kill -KILL "$kpid" || fail "killed: no emulator to kill"
wait_until 60 grep -qs '^call' "$CROOT/nine/BBS/DOSREC.LOG" || fail "nine: the program did not start"
npid=$(ps -eo pid=,args= | grep -F 'NINE.EXE' | grep -v grep | awk '{print $1}' | head -1)
[ -n "$npid" ] && kill -KILL "$npid" || fail "nine: no sweep to kill"

for c in live second partans hang killed nine pe text badset native baddosbox longdir swap reconfig fill wide; do
    done_of $c
done

# Ctrl-C at the console while the program waits for a key (a real terminal: tmux): the call
# ends as a Windows program's does on Ctrl-C, with no line of its own, and nothing is left.
if command -v tmux >/dev/null; then
    setup ctrlc
    printf '1 C:\\MAIL\\ONE First\r\n' >"$CROOT/ctrlc/BBS/DUZOVE.BBS"
    mkdir -p "$T/ctrlc"
    {
        printf 'cd %q || exit 1\n' "$CROOT/ctrlc/BBS"
        printf '%s ' "$(clean_env PATH=/usr/bin:/bin VORIZA="$(cdir ctrlc)\\BBS" \
            MSGSWEEP_DOSBOX="$(cdir ctrlc)\\EMU\\DOSBOX.EXE" DOSREC_KEY=1 MSGSWEEP_DOS_ENV=DOSREC_KEY)"
        printf '%q ' "${RUNNER[@]}" "$MSGSWEEP" /D5
        printf '>%q 2>%q\necho $? >%q\n' "$T/ctrlc/out" "$T/ctrlc/err" "$T/ctrlc/rc"
    } >"$T/ctrlc.sh"
    TMUXS=wsdos$$
    tmux new-session -d -s "$TMUXS" -x 120 -y 30 "bash $T/ctrlc.sh; read -r _"
    wait_until 60 grep -qs '^call' "$CROOT/ctrlc/BBS/DOSREC.LOG" || fail "ctrlc: the program did not start"
    tmux send-keys -t "$TMUXS" C-c
    wait_until 30 test -s "$T/ctrlc/rc" || fail "ctrlc: the sweep did not end"
    tmux kill-session -t "$TMUXS" 2>/dev/null
    TMUXS=
    CHECKS=$((CHECKS + 3))
    [ "$(cat "$T/ctrlc/rc")" = 0 ] || fail "ctrlc: exit status $(cat "$T/ctrlc/rc"), expected 0"
    grep -q '^msgsweep: area' "$T/ctrlc/err" && { fail "ctrlc: a line for the area"; cat "$T/ctrlc/err"; }
    log_of ctrlc | grep -q '^exit=' && fail "ctrlc: the program finished"
    left ctrlc
fi

# ---- Their results ------------------------------------------------------------------------

CASE=live
rc_of live 0
[ "$(starts live)" = 1 ] || fail "live: $(starts live) emulator starts for five areas, expected one"
CHECKS=$((CHECKS + 1))
tr -d '\r' <"$T/live.testrun" | grep '^RARUDU ' | sed 's/^RARUDU//; s/ (would have been called)$//' >"$T/live.tails"
[ "$(wc -l <"$T/live.tails")" = 5 ] || fail "live: the test run shows $(wc -l <"$T/live.tails") calls"
while IFS= read -r tail; do record "$tail" "$(cdir live)\\BBS" 0; done <"$T/live.tails" | sed "s/$TOP\\\\live/$TOP\\\\LIVE/g" >"$T/live.want"
log_of live | cmp - "$T/live.want" || { fail "live: records differ"; log_of live | diff -a "$T/live.want" -; }
{
    n=0
    while IFS= read -r tail; do
        n=$((n + 1))
        printf '    %d:  %s\n' "$n" "$(tr -d '\r' <"$CROOT/live/BBS/DUZOVE.BBS" | sed -n "${n}p" | cut -d' ' -f3-)"
        printf 'DOSREC got:%s\nDOSREC exit 0\n\n' "$tail"
    done <"$T/live.tails"
} >"$T/live.want"
tr -d '\r' <"$T/live/out" | sed -n '/^Using: /,$p' | sed '1,2d' | diff -u "$T/live.want" - || fail "live: output"
CHECKS=$((CHECKS + 3))
printf '%s\n' "$NOTICE" | diff -u - "$T/live/err" || fail "live: standard error"
left live

rc_of second 0
CHECKS=$((CHECKS + 1))
cmp -s "$T/m/FILES/A.TXT" "$T/m/FILES/B.TXT" || fail "second: the DOS program's copy on M: is not there"
left second

rc_of partans 0
CHECKS=$((CHECKS + 1))
[ "$(log_of partans | grep -c '^exit=0')" = 2 ] || fail "partans: the two areas did not run to their end"
left partans

rc_of hang 2
for n in 1 2; do
    err_of hang "msgsweep: area $n: cannot run $(cdir hang)\\BBS\\RARUDU.EXE under DOSBox: the DOS program C:\\$TOP\\HANG\\BBS\\RARUDU.EXE did not end within 1 seconds; the emulator was ended"
done
err_of hang "msgsweep: 2 of 2 areas were not processed"
[ "$(starts hang)" = 2 ] || fail "hang: $(starts hang) emulator starts, expected a fresh one per area"
CHECKS=$((CHECKS + 1))
left hang

rc_of killed 2
err_of killed "msgsweep: area 1: cannot run $(cdir killed)\\BBS\\RARUDU.EXE under DOSBox: the emulator ended while C:\\$TOP\\KILLED\\BBS\\RARUDU.EXE ran"
err_of killed "msgsweep: 1 of 2 areas were not processed"
CHECKS=$((CHECKS + 1))
[ "$(log_of killed | grep -c '^exit=0')" = 1 ] || fail "killed: the second area did not run to its end"
left killed

# The killed sweep's emulator ended with it (the job closed); its private directory is left
# for the next start, which removes it.
CHECKS=$((CHECKS + 1))
wait_until 20 eval '! running nine' || fail "nine: DOSBox outlived the killed sweep"
ninedirs=$(privdirs nine)
[ -n "$ninedirs" ] || fail "nine: no private directory seen"
MSGSWEEP="$CROOT/nine/EMU/NINE.EXE" wsweep nine -- /D5
done_of nine
rc_of nine 0
CHECKS=$((CHECKS + 1))
for d in $ninedirs; do [ -e "$d" ] && fail "nine: the killed sweep's $d was not removed by the next start"; done
left nine

rc_of pe 0
CHECKS=$((CHECKS + 3))
[ "$(starts pe)" = 0 ] || fail "pe: an emulator was started"
[ -s "$T/pe/err" ] && { fail "pe: standard error"; cat "$T/pe/err"; }
grep -q 'stand-in' "$T/pe/out" || fail "pe: the Windows program did not run"
rc_of text 2
err_of text "msgsweep: area 1: cannot run $(cdir text)\\BBS\\RARUDU.EXE: "
CHECKS=$((CHECKS + 1))
grep -q 'DOSBox' "$T/text/err" && fail "text: taken for a DOS program"

for c in badset native; do rc_of $c 1; done
err_of badset "msgsweep: MSGSWEEP_DOS_TIMEOUT: '99999999999999999999' is no number of seconds"
err_of native "msgsweep: MSGSWEEP_DOS_TIMEOUT: 'abc' is no number of seconds"
CHECKS=$((CHECKS + 1))
grep -q 'Using' "$T/native/out" && fail "native: areas were swept"

RC=$(cat "$T/nodosbox.rc"); expect_rc nodosbox 2
expect_grep nodosbox "$T/nodosbox.err" "msgsweep: area 1: cannot run $(cdir nodosbox)\\BBS\\RARUDU.EXE under DOSBox: DOSBox is not installed: a DOS area processor runs under DOSBox (its 0.74-3 installer, from the DOSBox project's site, puts it in %ProgramFiles(x86)%\\DOSBox-0.74-3); or name its dosbox.exe in MSGSWEEP_DOSBOX"
rc_of baddosbox 2
err_of baddosbox "under DOSBox: MSGSWEEP_DOSBOX names C:\\NOPE\\DOSBOX.EXE, which is no program file"

rc_of longdir 0
CHECKS=$((CHECKS + 1))
{ RECNAME="C:\\$TOP\\LONGDIR\\PROGRA~1\\LONGBO~1\\RARUDU.EXE" dos_record - ' /D C:\MAIL\ONE\ 5' "C:\\$TOP\\LONGDIR\\PROGRA~1\\LONGBO~1" 0
  RECNAME="C:\\$TOP\\LONGDIR\\PROGRA~1\\LONGBO~1\\RARUDU.EXE" dos_record - ' /D C:\MAIL\TWO\ 5' "C:\\$TOP\\LONGDIR\\PROGRA~1\\LONGBO~1" 0; } >"$T/longdir.want"
BDIR='Program Files/Long Board' log_of longdir | cmp -s - "$T/longdir.want" ||
    { fail "longdir: records differ"; BDIR='Program Files/Long Board' log_of longdir | diff -a "$T/longdir.want" -; }
left longdir

RC=$(cat "$T/zd.rc"); expect_rc zdrive 2
expect_grep zdrive "$T/zd.err" "msgsweep: area 1: cannot run $(hostpath "$T/zd")\\RARUDU.EXE under DOSBox: it is on drive Z:, which DOSBox keeps for its own"

rc_of swap 2
err_of swap "msgsweep: area 2: cannot run $(cdir swap)\\BBS\\RARUDU.EXE: it is a Windows program on drive C:, which the DOS session of this sweep could write, and this user could have written it"
CHECKS=$((CHECKS + 1))
grep -q 'stand-in' "$T/swap/out" && fail "swap: the Windows program was started"
left swap

rc_of fill 2
err_of fill "msgsweep: area 1: cannot run $(cdir fill)\\BBS\\RARUDU.EXE under DOSBox: the DOS program C:\\$TOP\\FILL\\BBS\\RARUDU.EXE wrote more than 64 MiB or 1000 files to the session's private drive; the emulator was ended"
left fill

rc_of wide 0
CHECKS=$((CHECKS + 1))
[ "$(tr -cd '~' <"$T/wide/out" | wc -c)" = $((2 * 99304)) ] ||
    fail "wide: $(tr -cd '~' <"$T/wide/out" | wc -c) bytes of the output shown, not $((2 * 99304))"
left wide

# The DOSBox that scripts/dosbox-win.sh builds has no network code (no SDL_net): the cable
# goes nowhere. Windows itself would not stop one that has it (see the manual).
rc_of reconfig 0
CHECKS=$((CHECKS + 2))
[ -f "$CROOT/reconfig/BBS/DONE.TXT" ] || fail "reconfig: the batch file did not run to its end"
grep -q accepted "$T/listener" && fail "reconfig: the emulator connected to the host's listener"
left reconfig
finish
