# SPDX-License-Identifier: MIT
# Kept search answers are never stale: a live sweep whose first call changes the tree runs,
# in its later areas, the program a fresh sweep started right after runs. One table; every
# row changes what no directory event reports.
. "$(dirname "$0")/lib.sh"
if [ "$HOST" = win32 ]; then echo "skipped: the kept answers are the POSIX backend's"; exit 77; fi
# Programs lie on drives of the map, which a root sweep does not start, and a directory is
# made unsearchable for the sweep's user: the sweeps run as user 65534 over a tree root
# owns, and the test (root) makes each change while call 1 waits for it.
if ! unprivileged; then
    echo "skipped: it needs root and setpriv, to sweep as user 65534"
    exit 77
fi
P=$(cd "$T" && pwd -P)
board '1 C:\MAIL\ONE One' '2 C:\MAIL\TWO Two' '3 C:\MAIL\THREE Three'
CTL=$P/ctl
mkdir "$CTL"
nobody_writes "$CTL"
mkfifo -m 666 "$CTL/req" "$CTL/done"

# prog DIR NAME [FILE]: a processor in DIR that logs NAME; the first call of a sweep (while
# $CTL/first exists) asks the test for the row's change and waits until it is made.
prog() {
    mkdir -p "$1"
    cat >"$1/${3:-rarudu.exe}" <<EOF
#!/bin/sh
echo $2 >>"\$STALE_LOG"
if [ -e "$CTL/first" ]; then
    /bin/rm -f "$CTL/first"
    echo go >"$CTL/req"
    read x <"$CTL/done"
fi
EOF
    chmod 755 "$1/${3:-rarudu.exe}"
}

# A process of user 65534 whose working directory the test moves: it changes to each
# directory written to its FIFO and answers on another.
mkdir -p "$P/proc/d1" "$P/proc/d2" "$P/proc/fallback"
mkfifo -m 666 "$CTL/cd" "$CTL/cdok"
"${AS_NOBODY[@]}" sh -c 'cd "$1"; while read d <"$2"; do cd "$d"; echo ok >"$3"; done' sh \
    "$P/proc/d1" "$CTL/cd" "$CTL/cdok" </dev/null >/dev/null 2>&1 &
started $!
CDPID=$!
prog "$P/proc/d2" proc-d2
prog "$P/proc/fallback" proc-fallback

# The rows' trees.
R1=$P/link
mkdir -p "$R1/app/v1/bin" "$R1/work"
prog "$R1/app/v2/bin" v2
prog "$R1/work/fallback" link-fallback
ln -s v1 "$R1/app/current"
ln -s ../app/current/bin "$R1/work/bbsbin"
R2=$P/parent
mkdir -p "$R2/top/dos/BIN1" "$R2/new/dos"
prog "$R2/top/dos/BIN2" OLD-BIN2
prog "$R2/new/dos/BIN1" NEW-BIN1
R3=$P/moved
prog "$R3/dos/BBS" in-the-working-directory
prog "$R3/pathbin" on-path
R4=$P/perm
prog "$R4/work/one" one
prog "$R4/work/two" two
R5=$P/upper
mkdir -p "$R5/app/v1/bin" "$R5/work"
prog "$R5/app/v2/bin" v2-upper RARUDU.EXE
prog "$R5/work/fallback" upper-fallback
ln -s v1 "$R5/app/current"
ln -s ../app/current/bin "$R5/work/bbsbin"
# A link found in another letter case, on a PATH entry of DOS text (every name matched
# without regard to case; the link itself is found by listing its directory).
R6=$P/mixed
mkdir -p "$R6/app/v1/bin" "$R6/work"
prog "$R6/app/v2/bin" v2-mixed
prog "$R6/work/fallback" mixed-fallback
ln -s v1 "$R6/app/current"
ln -s ../app/current/bin "$R6/work/BbsBin"
DOSR6=$(printf '%s' "$R6/work" | tr / '\\')
chmod 755 "$T"

# Each row: its name, the working directory, MSGSWEEP_DRIVES, PATH, the change made while
# call 1 waits, the working directory after it (the fresh sweep's), and the program that a
# fresh sweep runs.
rows() {
    cat <<EOF
symlink target's parent|$R1/work||bbsbin:fallback|ln -sfn v2 $R1/app/current|$R1/work|v2
the same, RARUDU.EXE in upper case|$R5/work||bbsbin:fallback|ln -sfn v2 $R5/app/current|$R5/work|v2-upper
parent of a drive's directory renamed|$R2|C=$R2/top/dos|C:\\BIN1:C:\\BIN2|mv $R2/top $R2/top.old && mv $R2/new $R2/top|$R2|NEW-BIN1
working directory moved off its drive|$R3/dos/BBS|C=$R3/dos|$R3/pathbin|mv $R3/dos/BBS $R3/BBS|$R3/BBS|in-the-working-directory
search directory made unsearchable|$R4/work||one:two|chmod 000 $R4/work/one|$R4/work|two
a link in another letter case|$R6/work||$DOSR6\\BBSBIN:fallback|ln -sfn v2 $R6/app/current|$R6/work|v2-mixed
a /proc entry on PATH|$P/proc||/proc/$CDPID/cwd:fallback|echo $P/proc/d2 >$CTL/cd && read x <$CTL/cdok|$P/proc|proc-d2
EOF
}

LOGS=$P/logs
mkdir "$LOGS"
nobody_writes "$LOGS"
# run_sweep DIR DRIVES PATH LOG: a live sweep of the board as user 65534; RC its status.
run_sweep() {
    (cd "$1" && clean_exec ${2:+MSGSWEEP_DRIVES="$2"} PATH="$3" VORIZA="$BOARD" STALE_LOG="$4" \
        "${AS_NOBODY[@]}" "$MSGSWEEP" /D1 </dev/null >"$T/out" 2>"$T/err")
    RC=$?
}
i=0
while IFS='|' read -r name dir drives path change after want; do
    i=$((i + 1))
    # The change, made by the test while call 1 waits.
    (read -r x <"$CTL/req"; eval "$change"; echo done >"$CTL/done") &
    helper=$!
    started $helper
    : >"$CTL/first"
    run_sweep "$dir" "$drives" "$path" "$LOGS/$i.live"
    live_rc=$RC
    cp "$T/err" "$T/live.err"
    wait_pid 10 $helper
    run_sweep "$after" "$drives" "$path" "$LOGS/$i.fresh"
    CHECKS=$((CHECKS + 1))
    printf '%s\n' "$want" "$want" "$want" | cmp -s - "$LOGS/$i.fresh" ||
        fail "$name: the fresh sweep ran $(tr '\n' ' ' <"$LOGS/$i.fresh"), expected $want"
    CHECKS=$((CHECKS + 1))
    [ "$(sed -n '2,3p' "$LOGS/$i.live" | tr '\n' ' ')" = "$want $want " ] || {
        fail "$name: areas 2 and 3 ran $(sed -n '2,3p' "$LOGS/$i.live" | tr '\n' ' '), expected $want (the fresh sweep's)"
        cat "$T/live.err"
    }
    CHECKS=$((CHECKS + 1))
    [ "$live_rc" = 0 ] && [ "$RC" = 0 ] ||
        fail "$name: exit status $live_rc, the fresh sweep's $RC, expected 0"
done < <(rows)

finish
