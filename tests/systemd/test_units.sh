# SPDX-License-Identifier: MIT
# The Debian package's systemd units at work, under a real systemd in a throw-away
# container (tests/systemd/container.sh): the package installed, the shipped service run as
# the board's user on a native board (whose path holds a '-') and on a DOS board, the calls
# it makes, how its exit statuses show (0, 2, 1, 4), the journal's priorities, a stop during
# a call, the timer catching up, the sandbox's exposure, the cron example run as cron runs
# it, and removal and purge. Needs root; skipped where no container can be booted, a
# failure under CI. CTest sets BUILD_DIR, SOURCE_DIR and VERSION.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/container.sh"

if [ "${1:-}" != --inside ]; then
    . "$here/../lib/checks.sh"
    if ! container_usable; then
        [ "${CI:-}" = true ] && { echo "FAIL: no container can be booted here: $WHY_NOT"; exit 1; }
        echo "SKIP: no container can be booted here: $WHY_NOT"
        exit 77
    fi
    for p in cpack dpkg-deb; do command -v $p >/dev/null || { echo "FAIL: $p missing"; exit 1; }; done
    (cd "$T" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$T/pkg" >"$T/cpack" 2>&1) ||
        { cat "$T/cpack"; echo "FAIL: cpack failed"; exit 1; }
    DEB=$(ls "$T"/pkg/msgsweep_*.deb | head -1)
    DOSREC=$BUILD_DIR/examples/dosrec/DOSREC.EXE
    [ -f "$DOSREC" ] || { echo "FAIL: no $DOSREC (nasm missing?)"; exit 1; }
    mkdir "$T/share" "$T/layers"
    cp "$DEB" "$T/share/msgsweep.deb"
    cp "$DOSREC" "$T/share/DOSREC.EXE"
    cp "$here/confine-probe" "$T/share/"
    container_cgroup msgsweep-test || { echo "FAIL: no cgroup can be made"; exit 1; }
    on_exit container_leave
    # The container and everything mounted for it live in a mount namespace of their own,
    # gone with the last process in it. The inner shell is told (SIGTERM) when this one
    # ends, and shuts the container down; what is left then goes with the cgroup.
    ROOTBASE=$T/layers SHARE=$T/share setpriv --pdeathsig TERM \
        unshare --mount --propagation private bash "$0" --inside
    rc=$?
    container_leave
    CONTAINER_CGROUP=
    if grep -q msgsweep-test /proc/self/mountinfo; then
        echo "FAIL: mounts left behind"; rc=1
    fi
    exit $rc
fi

# ---- In the test's mount namespace -----------------------------------------------------
set -u
FAILS=0
CHECKS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
check() { CHECKS=$((CHECKS + 1)); }
trap container_poweroff EXIT
trap 'exit 1' TERM INT HUP
# systemd-nspawn's own system call filter, over everything the container's systemd starts,
# leaves Landlock out: its calls are let through, so that the units' own filter is what
# the services meet, as on a host.
CONTAINER_ARGS=(--bind-ro="$SHARE:/mnt/test"
    "--system-call-filter=landlock_create_ruleset landlock_add_rule landlock_restrict_self")
start=$(date +%s%N)
container_boot "$ROOTBASE/../console.log" || { echo "FAIL: the container did not boot"; exit 1; }
echo "booted in $((($(date +%s%N) - start) / 1000000)) ms"

c() { in_container "$@"; }
# sh_in SCRIPT: runs shell text in the container.
sh_in() { in_container sh -c "$1"; }
# show UNIT PROPERTY: a property of a unit in the container.
show() { in_container systemctl show -P "$2" "$1"; }
wait_until() {
    local i n=$(($1 * 20))
    shift
    for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.05; done
    return 1
}
state_is() { case " $2 " in *" $(show "$1" ActiveState) "*) return 0 ;; esac; return 1; }

# The package, installed as a sysop would, with its units in the system unit directory.
check
sh_in 'dpkg -i /mnt/test/msgsweep.deb' >/dev/null || fail "the package does not install"
for u in msgsweep@.service msgsweep@.timer; do
    c test -f "/lib/systemd/system/$u" || fail "$u is not in the system unit directory"
done

# Boards, all of the user bbs: a native one in /srv/my-bbs (an escaped '-' in its
# instance name), one without a processor along its PATH, one without an area list, and a
# board moved from DOS, with its DOS processor, in /srv/dos/BBS. The native processor is a
# script that records who ran it, where, with what; it waits for the test when a FIFO
# "hold" is in the board (it renames it "held", says so on the FIFO "ready" and reads).
sh_in '
set -e
useradd --system --home-dir /srv/bbs --no-create-home --shell /usr/sbin/nologin bbs
for b in /srv/my-bbs /srv/lost /srv/empty /srv/bbs; do mkdir -p $b/bin; done
mkdir -p /srv/dos/BBS
for b in /srv/my-bbs /srv/lost /srv/bbs; do
    printf "10 MAIL\\\\GENERAL General discussion\n10 MAIL\\\\SALES Sales and wanted\n" >$b/DUZOVE.BBS
done
cat >/srv/my-bbs/bin/rarudu.exe <<"EOF"
#!/bin/sh
{ printf "call %s %s" "$(id -un)" "$PWD"; printf " [%s]" "$@"; printf "\n"; } >>"$PWD/CALLS"
if [ -p "$PWD/hold" ]; then
    mv "$PWD/hold" "$PWD/held"
    echo started >"$PWD/ready"
    read -r x <"$PWD/held"
    rm -f "$PWD/held"
    echo released >>"$PWD/CALLS"
fi
touch "$PWD/made"
EOF
chmod 755 /srv/my-bbs/bin/rarudu.exe
cp /srv/my-bbs/bin/rarudu.exe /srv/bbs/bin/
cp /mnt/test/DOSREC.EXE /srv/dos/BBS/RARUDU.EXE
printf "10 C:\\\\BBS\\\\MAIL\\\\GENERAL General discussion\r\n20 MAIL\\\\TECH Technical talk\r\n" >/srv/dos/BBS/DUZOVE.BBS
chown -R bbs:bbs /srv/my-bbs /srv/lost /srv/empty /srv/bbs /srv/dos
mkdir -p /etc/msgsweep/srv/dos
printf "MSGSWEEP_SWITCHES=/D100 /E30\nPATH=/srv/my-bbs/bin:/usr/bin:/bin\n" >/etc/msgsweep/srv/my-bbs.conf
printf "MSGSWEEP_SWITCHES=/D100 /E30\nPATH=/usr/bin:/bin\n" >/etc/msgsweep/srv/lost.conf
printf "MSGSWEEP_SWITCHES=/D100 /E30\n" >/etc/msgsweep/srv/empty.conf
printf "MSGSWEEP_SWITCHES=/D100 /E30\nMSGSWEEP_DRIVES=C=/srv/dos\nVORIZA='"'C:\\\\BBS'"'\n" >/etc/msgsweep/srv/dos/BBS.conf
' || fail "the boards could not be made"

NATIVE=msgsweep@$(c systemd-escape --path /srv/my-bbs).service
[ "$NATIVE" = 'msgsweep@srv-my\x2dbbs.service' ] || fail "instance name: $NATIVE"

# A run of the native board: both areas called, as bbs, in the board, with the switches
# of its settings file; the processor's files are not world-readable.
check
c systemctl start "$NATIVE" || fail "native board: the service failed"
[ "$(show "$NATIVE" Result) $(show "$NATIVE" ExecMainStatus)" = "success 0" ] ||
    fail "native board: $(show "$NATIVE" Result) $(show "$NATIVE" ExecMainStatus)"
c cat /srv/my-bbs/CALLS >"$ROOTBASE/../calls" 2>/dev/null
diff -u - "$ROOTBASE/../calls" <<'EOF' || fail "native board: the calls"
call bbs /srv/my-bbs [/D] [MAIL\GENERAL\] [100] [/D30]
call bbs /srv/my-bbs [/D] [MAIL\SALES\] [100] [/D30]
EOF
[ "$(c stat -c %a /srv/my-bbs/made)" = 640 ] || fail "native board: a new file is not 0640"
c journalctl -q -u "$NATIVE" -o cat | grep -q '^    2:  Sales and wanted$' ||
    fail "native board: the listing is not in the journal"

# The DOS board: its processor ran under DOSBox inside the unit's sandbox, once per area.
check
DOS=msgsweep@srv-dos-BBS.service
c systemctl start "$DOS" || fail "DOS board: the service failed"
[ "$(show "$DOS" ExecMainStatus)" = 0 ] || fail "DOS board: status $(show "$DOS" ExecMainStatus)"
n=$(c grep -c '^call' /srv/dos/BBS/DOSREC.LOG 2>/dev/null)
[ "${n:-0}" = 2 ] || { fail "DOS board: ${n:-no} calls recorded"; c journalctl -q -u "$DOS" -o cat; }
# Its settings file's quoted VORIZA='C:\BBS' came through whole, backslash and all.
c journalctl -q -u "$DOS" -o cat | grep -qxF 'Using: C:\BBS\DUZOVE.BBS' ||
    fail "DOS board: the settings file's VORIZA did not reach the sweep as C:\BBS"

# The service's sandbox lets a DOS emulator confine itself further: the steps of that,
# run as the service's program (a drop-in replaces its ExecStart= alone), all succeed.
check
sh_in '
set -e
mkdir -p /srv/probe /etc/msgsweep/srv /etc/systemd/system/msgsweep@srv-probe.service.d
cp /mnt/test/confine-probe /srv/probe/
chown -R bbs:bbs /srv/probe
printf "MSGSWEEP_SWITCHES=/N\n" >/etc/msgsweep/srv/probe.conf
printf "[Service]\nExecStart=\nExecStart=/srv/probe/confine-probe\n" >/etc/systemd/system/msgsweep@srv-probe.service.d/probe.conf
systemctl daemon-reload
' || fail "the probe could not be set up"
c systemctl start msgsweep@srv-probe.service || fail "confinement: the probe failed"
c journalctl -q -u msgsweep@srv-probe.service -o cat >"$ROOTBASE/../probe"
for step in namespaces landlock_create_ruleset landlock_restrict_self seccomp; do
    grep -qx "$step ok" "$ROOTBASE/../probe" ||
        fail "confinement in the service: $(grep "^$step" "$ROOTBASE/../probe" || echo "$step: no answer")"
done

# A board under /home: out of the sandbox's reach, until the README's drop-in lets the
# service see /home (read-only but for the board's tree).
check
sh_in '
set -e
mkdir -p /home/sysop/bbs/bin
cp /srv/my-bbs/DUZOVE.BBS /home/sysop/bbs/
cp /srv/my-bbs/bin/rarudu.exe /home/sysop/bbs/bin/
chown -R bbs:bbs /home/sysop/bbs
mkdir -p /etc/msgsweep/home/sysop
printf "MSGSWEEP_SWITCHES=/D100\nPATH=/home/sysop/bbs/bin:/usr/bin:/bin\n" >/etc/msgsweep/home/sysop/bbs.conf
' || fail "the board under /home could not be made"
HOME_UNIT=msgsweep@home-sysop-bbs.service
c systemctl start "$HOME_UNIT" 2>/dev/null && fail "home: the board under /home was reached"
sh_in "mkdir -p /etc/systemd/system/$HOME_UNIT.d && printf '[Service]\nProtectHome=read-only\n' >/etc/systemd/system/$HOME_UNIT.d/home.conf && systemctl daemon-reload"
c systemctl start "$HOME_UNIT" || fail "home: the service failed with ProtectHome=read-only"
[ "$(c grep -c '^call bbs /home/sysop/bbs ' /home/sysop/bbs/CALLS 2>/dev/null)" = 2 ] ||
    fail "home: the calls"

# Exit statuses as systemd shows them, and the failed areas at error priority.
check
for case in "lost 2" "empty 1"; do
    set -- $case
    u=msgsweep@srv-$1.service
    c systemctl start "$u" 2>/dev/null && fail "$1: the service succeeded"
    [ "$(show "$u" Result) $(show "$u" ExecMainStatus)" = "exit-code $2" ] ||
        fail "$1: $(show "$u" Result) $(show "$u" ExecMainStatus), expected status $2"
    c systemctl status "$u" 2>/dev/null | grep -q "status=$2/" || fail "$1: status=$2 not shown"
done
c journalctl -q -u msgsweep@srv-lost.service -p err -o cat >"$ROOTBASE/../err"
grep -q '^msgsweep: area 1: rarudu.exe not found' "$ROOTBASE/../err" ||
    fail "journalctl -p err shows no failed area"
grep -q 'General discussion' "$ROOTBASE/../err" && fail "the listing is at error priority"

# hold: makes the native processor's next call wait; begun: waits until it does.
hold() { sh_in 'rm -f /srv/my-bbs/ready; mkfifo -m 666 /srv/my-bbs/hold /srv/my-bbs/ready'; }
begun() { timeout 20 nsenter -t "$CPID" -a sh -c 'read -r x </srv/my-bbs/ready'; }
release() { timeout 20 nsenter -t "$CPID" -a sh -c 'echo go >/srv/my-bbs/held'; }

# A sweep by hand holds the board's lock: the service's sweep ends at once, status 4.
check
hold
c runuser -u bbs -- env -C /srv/my-bbs VORIZA=/srv/my-bbs PATH=/srv/my-bbs/bin:/usr/bin:/bin \
    msgsweep /D100 </dev/null >/dev/null 2>&1 &
byhand=$!
begun || fail "lock: the sweep by hand did not start its call"
c systemctl start "$NATIVE" 2>/dev/null && fail "lock: the service ran beside a sweep by hand"
[ "$(show "$NATIVE" ExecMainStatus)" = 4 ] || fail "lock: status $(show "$NATIVE" ExecMainStatus)"
release || fail "lock: the call could not be released"
wait "$byhand" || fail "lock: the sweep by hand failed"
sh_in ': >/srv/my-bbs/CALLS'

# systemctl stop during a call: the call ends by itself, no other area is called.
check
hold
c systemctl start --no-block "$NATIVE"
begun || fail "stop: the call did not start"
c systemctl stop --no-block "$NATIVE"
wait_until 10 state_is "$NATIVE" deactivating || fail "stop: the unit is not stopping"
release || fail "stop: the call could not be released"
wait_until 20 state_is "$NATIVE" "inactive failed" || fail "stop: the unit did not stop"
c cat /srv/my-bbs/CALLS >"$ROOTBASE/../calls"
diff -u - "$ROOTBASE/../calls" <<'EOF' || fail "stop: the calls"
call bbs /srv/my-bbs [/D] [MAIL\GENERAL\] [100] [/D30]
released
EOF
# The sweep ends by the SIGTERM it was sent, after the call: the unit shows it failed.
[ "$(show "$NATIVE" Result) $(show "$NATIVE" ExecMainStatus)" = "signal 15" ] ||
    fail "stop: $(show "$NATIVE" Result) $(show "$NATIVE" ExecMainStatus), expected signal 15"
sh_in ': >/srv/my-bbs/CALLS'

# The timer, enabled as the README says: nightly at 03:30; missed runs are caught up at its
# start (its last run recorded two days ago), which sweeps the board now.
check
TIMER=${NATIVE%.service}.timer
sh_in "mkdir -p /var/lib/systemd/timers && touch -d '2 days ago' '/var/lib/systemd/timers/stamp-$TIMER'"
c systemctl enable --now "$TIMER" 2>/dev/null || fail "timer: cannot be enabled"
done_twice() { [ "$(c grep -c '^call' /srv/my-bbs/CALLS)" = 2 ] && state_is "$NATIVE" inactive; }
wait_until 20 done_twice || fail "timer: the missed run was not caught up"
c systemctl list-timers --all --no-legend "$TIMER" | grep -q ' 03:30:00 ' ||
    fail "timer: next run not at 03:30: $(c systemctl list-timers --all --no-legend "$TIMER")"

# The sandbox's exposure as systemd rates it.
check
exposure=$(c systemd-analyze security "$NATIVE" 2>/dev/null |
    sed -n 's/^.*Overall exposure level for .*: \([0-9.]*\) .*$/\1/p')
echo "exposure: ${exposure:-none}"
awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 1.5) }' || fail "exposure ${exposure:-unknown} above 1.5"

# The cron example, as cron runs it: its variables, then the command by /bin/sh -c as the
# user its line names, with cron's own environment. Once with the processor, once without.
check
cronfile=/usr/share/doc/msgsweep/examples/msgsweep
c cat "$cronfile" >"$ROOTBASE/../cron" || fail "cron: no example"
envs=(HOME=/srv/bbs LOGNAME=bbs SHELL=/bin/sh PATH=/usr/bin:/bin)
job=
while IFS= read -r line; do
    case $line in
    '#'* | '') ;;
    [A-Z]*=*) envs+=("$line") ;;
    *) job=$line ;;
    esac
done <"$ROOTBASE/../cron"
read -r m h dom mon dow user cmd <<<"$job"
[ "$m $h $dom $mon $dow $user" = "30 3 * * * bbs" ] || fail "cron: the line's time and user: $job"
case $cmd in *%*) fail "cron: an unescaped % in the command" ;; esac
cron_run() { c setpriv --reuid=bbs --regid=bbs --init-groups env -i "${envs[@]}" /bin/sh -c "$cmd"; }
cron_run
c grep -q '^    2:  Sales and wanted$' /srv/bbs/SWEEP.LOG || fail "cron: no listing in the log"
c grep -q 'status' /srv/bbs/SWEEP.LOG && fail "cron: a status recorded for a sweep that ended with 0"
[ "$(c grep -c '^call bbs /srv/bbs ' /srv/bbs/CALLS)" = 2 ] || fail "cron: the calls"
c rm /srv/bbs/bin/rarudu.exe
cron_run
c tail -1 /srv/bbs/SWEEP.LOG | grep -qx 'msgsweep: the sweep ended with status 2' ||
    fail "cron: the status is not recorded: $(c tail -1 /srv/bbs/SWEEP.LOG)"

# Removal takes the units away and stops the timer; the settings stay until purge, which
# also removes the timer's enabling link.
# (This host's policy-rc.d, which forbids maintainer scripts to start or stop services as
# in a container image, is no sysop's.)
check
c rm -f /usr/sbin/policy-rc.d
c apt-get remove -y -qq msgsweep >/dev/null 2>&1 || fail "apt-get remove failed"
c test -e /lib/systemd/system/msgsweep@.service && fail "remove: the service is left"
state_is "$TIMER" inactive || fail "remove: the timer still runs"
c test -f /etc/msgsweep/srv/my-bbs.conf || fail "remove: the settings are gone"
c apt-get purge -y -qq msgsweep >/dev/null 2>&1 || fail "apt-get purge failed"
c test -e /etc/msgsweep && fail "purge: /etc/msgsweep is left"
sh_in "test -L '/etc/systemd/system/timers.target.wants/$TIMER'" && fail "purge: the timer's link is left"

container_poweroff
echo "$CHECKS checks, $FAILS failed"
[ "$FAILS" = 0 ]
