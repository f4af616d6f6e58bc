# SPDX-License-Identifier: MIT
# A throw-away systemd machine for the tests of the package's units: systemd boots as PID 1
# in a systemd-nspawn container whose root is an overlay of this host's own / with an
# upper layer in memory, so that what the test installs and changes is gone when it ends.
# Everything is made in a mount namespace of the test's own (unshare --mount), so that no
# mount outlives it, and in a cgroup of its own, removed when it ends, pass or fail.
#
#   container_usable          can one be booted here? If not, the reason in WHY_NOT
#   container_boot LOG        boots it (console on LOG; more systemd-nspawn options in the
#                             array CONTAINER_ARGS); CPID is then its PID 1 on the host
#   in_container CMD ARG...   runs a command in it, as root, its status passed on
#   container_poweroff        shuts it down and waits for it to end
# The caller runs the whole test under container_namespace (below) and sets
# CONTAINER_CGROUP to a cgroup it made with container_cgroup.

CGROUP_ROOT=/sys/fs/cgroup/unified
[ -f /sys/fs/cgroup/cgroup.controllers ] && CGROUP_ROOT=/sys/fs/cgroup

# container_usable: sets WHY_NOT and fails when a container cannot be booted here.
container_usable() {
    WHY_NOT=
    if [ "$(id -u)" != 0 ]; then WHY_NOT="not root"; return 1; fi
    local p
    for p in systemd-nspawn unshare nsenter mount /lib/systemd/systemd; do
        command -v "$p" >/dev/null || { WHY_NOT="$p is not installed"; return 1; }
    done
    if [ ! -f "$CGROUP_ROOT/cgroup.procs" ] || ! grep -q cgroup2 /proc/filesystems; then
        WHY_NOT="no cgroup2 hierarchy at $CGROUP_ROOT"; return 1
    fi
    grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null
    grep -qw overlay /proc/filesystems || { WHY_NOT="no overlay file system"; return 1; }
    unshare --mount true 2>/dev/null || { WHY_NOT="no mount namespace can be made"; return 1; }
    return 0
}

# container_cgroup NAME: makes the cgroup $CGROUP_ROOT/NAME-PID for the container and
# moves this shell into it; first removes such cgroups that earlier runs left behind (a
# test killed outright cannot clean up): those whose shell PID is gone, with what still
# runs in them.
container_cgroup() {
    local old
    for old in "$CGROUP_ROOT/$1"-*; do
        [ -d "$old" ] || continue
        [ -d "/proc/${old##*-}" ] && continue
        cgroup_remove "$old"
    done
    CONTAINER_CGROUP=$CGROUP_ROOT/$1-$$
    mkdir "$CONTAINER_CGROUP" || return 1
    echo $$ >"$CONTAINER_CGROUP/cgroup.procs"
}

# cgroup_remove DIR: ends every process left in the cgroup DIR and removes it with the
# cgroups below it. The caller must not be in it.
cgroup_remove() {
    local d=$1 i
    [ -d "$d" ] || return 0
    [ -f "$d/cgroup.kill" ] && echo 1 >"$d/cgroup.kill" 2>/dev/null
    for ((i = 0; i < 100; i++)); do
        grep -q 'populated 0' "$d/cgroup.events" 2>/dev/null && break
        sleep 0.05
    done
    find "$d" -depth -type d -exec rmdir {} + 2>/dev/null
    [ ! -d "$d" ]
}

# container_leave: moves this shell out of the container's cgroup and removes that.
container_leave() {
    [ -n "${CONTAINER_CGROUP:-}" ] || return 0
    echo $$ >"$CGROUP_ROOT/cgroup.procs" 2>/dev/null
    cgroup_remove "$CONTAINER_CGROUP" || echo "FAIL: cgroup $CONTAINER_CGROUP left behind"
}

# container_boot LOG: lays the root out and boots it, in this (private) mount namespace.
# ROOTBASE is a directory for the layers (a tmpfs is mounted on it).
container_boot() {
    local log=$1 i
    ROOT=$ROOTBASE/root
    mount -t tmpfs -o mode=0755 msgsweep-test "$ROOTBASE" || return 1
    mkdir "$ROOTBASE/upper" "$ROOTBASE/work" "$ROOT"
    mount -t overlay -o "lowerdir=/,upperdir=$ROOTBASE/upper,workdir=$ROOTBASE/work" \
        msgsweep-test "$ROOT" || return 1
    mount -t tmpfs -o mode=0755 msgsweep-test "$ROOT/run" || return 1
    # None of the host's own services, only systemd's basic ones; no stale machine id.
    rm -f "$ROOT"/etc/systemd/system/*.wants/*
    rm -rf "$ROOT"/etc/rc?.d
    : >"$ROOT/etc/machine-id"
    SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1 SYSTEMD_LOG_COLOR=0 systemd-nspawn -D "$ROOT" --boot \
        --register=no --keep-unit --private-network --tmpfs=/tmp --tmpfs=/srv \
        --console=read-only ${CONTAINER_ARGS[@]+"${CONTAINER_ARGS[@]}"} >"$log" 2>&1 &
    NSPAWN=$!
    CPID=
    for ((i = 0; i < 400; i++)); do
        CPID=$(container_init) && [ -n "$CPID" ] && break
        kill -0 "$NSPAWN" 2>/dev/null || { echo "systemd-nspawn ended:"; cat "$log"; return 1; }
        sleep 0.025
    done
    [ -n "$CPID" ] || { echo "the container's init did not start"; return 1; }
    timeout 60 nsenter -t "$CPID" -a systemctl is-system-running --wait >/dev/null
    case $(nsenter -t "$CPID" -a systemctl is-system-running) in
    running | degraded) return 0 ;;
    *) echo "the container did not boot:"; cat "$log"; return 1 ;;
    esac
}

# container_init: the host PID of the container's PID 1 (a child of systemd-nspawn's that
# is PID 1 in a PID namespace of its own).
container_init() {
    local s p
    for s in /proc/[0-9]*/status; do
        p=${s#/proc/}
        p=${p%/status}
        [ "$(awk '/^PPid:/ { print $2 }' "$s" 2>/dev/null)" = "$NSPAWN" ] || continue
        awk '/^NSpid:/ { exit !($NF == 1 && NF > 2) }' "$s" 2>/dev/null && { echo "$p"; return 0; }
    done
    return 1
}

in_container() { nsenter -t "$CPID" -a "$@"; }

# container_poweroff: shuts the container down; kills it if it does not end in 30 s.
container_poweroff() {
    [ -n "${NSPAWN:-}" ] || return 0
    kill -0 "$NSPAWN" 2>/dev/null || return 0
    [ -n "${CPID:-}" ] && nsenter -t "$CPID" -a systemctl poweroff --no-block >/dev/null 2>&1
    timeout 30 tail --pid="$NSPAWN" -f /dev/null || kill -KILL "$NSPAWN"
    wait "$NSPAWN" 2>/dev/null
    NSPAWN=
}
