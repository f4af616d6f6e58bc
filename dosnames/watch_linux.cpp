// SPDX-License-Identifier: MIT
// Directory change notification on Linux, by inotify, and the mount table's own change
// notification. Changes made from another machine on a network file system are not
// reported there, so only directories on file systems known to be local are watched.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "watch.h"

namespace posix {

using dos::watch_event;

// One inotify descriptor for the whole run: it is closed only when the run ends, since
// each close waits for the kernel's grace period before the watches are freed (up to
// some 20 ms). Watches no longer needed are removed one by one.
static int inotify_fd = -1;
// A mount or unmount raises no inotify event, though it changes what a path names:
// /proc/self/mountinfo polls with POLLPRI once the mount table has changed since the last
// poll. Without it no directory counts as watched.
static int mounts_fd = -1;

// A check that found nothing pending holds for hold_ns nanoseconds (or until watch_again):
// one area's search asks up to ten times, microseconds apart, and each poll of the
// descriptors is a system call, while the clock is read without one.
constexpr long hold_ns = 100000;
static bool holding;
static struct timespec checked;  // when the check that holds was made

// No IN_ATTRIB: every file removed in a busy directory on the way (/tmp) would raise one
// (its link count), to be read and passed over. A permission changed on the way shows at
// the start instead, which then fails with EACCES on a file it cannot reach, and the
// search is made anew (os::run_result::unreachable).
static const unsigned watch_mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF;

// File systems known to be local, whose every change inotify reports: a directory on any
// other (NFS, SMB, FUSE, Ceph, AFS, 9P, OCFS2, GFS2, vboxsf, procfs and the like, or one
// not known at all) is never watched, and answers drawn from it are not kept. A list of
// those known good rather than of those known bad: a file system added to the kernel
// later, or a cluster one, is read anew every time until it is known.
static bool local_fs(unsigned long type)
{
    static const unsigned long local[] = {
        0xEF53,      // ext2, ext3, ext4
        0x58465342,  // XFS
        0x9123683E,  // Btrfs
        0x01021994,  // tmpfs
        0x858458F6,  // ramfs
        0xF2F52010,  // F2FS
        0x3153464A,  // JFS
        0x52654973,  // ReiserFS
        0x2FC12FC1,  // ZFS
        0xCA451A4E,  // bcachefs
        0x3434,      // NILFS2
        0x4D44,      // FAT (vfat, msdos)
        0x2011BAB0,  // exFAT
        0x5346544E,  // NTFS (ntfs3)
        0x482B,      // HFS+
        0x794C7630,  // overlayfs (a container's own tree)
        0x73717368,  // SquashFS
        0xE0F5E1E2,  // EROFS
        0x9660,      // ISO 9660
        0x15013346,  // UDF
    };
    for (unsigned long l : local)
        if (type == l) return true;
    return false;
}

// Opens both descriptors, the mount table's first, so that no change of it after the first
// watch goes unseen; false when either cannot be had.
static bool start()
{
    if (inotify_fd >= 0) return true;
    if (mounts_fd < 0) mounts_fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (mounts_fd < 0) return false;
    inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return inotify_fd >= 0;
}

int watch_dir(const char *dir)
{
    if (!start()) return -1;
    int wd = inotify_add_watch(inotify_fd, dir, watch_mask);
    if (wd < 0) return -1;
    struct statfs fs;
    if (statfs(dir, &fs) != 0 || !local_fs((unsigned long)fs.f_type & 0xFFFFFFFFul)) {
        inotify_rm_watch(inotify_fd, wd);  // its changes would not all be seen
        return -1;
    }
    return wd;
}

// An inotify event as a change of the answers' kind.
//   IN_CREATE "rarudu.exe" in wd 3 -> entry 3 "rarudu.exe"
//   IN_DELETE_SELF or IN_MOVE_SELF in wd 3 -> gone 3      IN_IGNORED in wd 3 -> ended 3
//   IN_Q_OVERFLOW, IN_UNMOUNT -> all
static watch_event change_of(const struct inotify_event *ev)
{
    if (ev->mask & (IN_Q_OVERFLOW | IN_UNMOUNT)) return {watch_event::all, -1, nullptr};
    if (ev->mask & IN_IGNORED) return {watch_event::ended, ev->wd, nullptr};
    if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) return {watch_event::gone, ev->wd, nullptr};
    if (ev->len > 0 && ev->name[0]) return {watch_event::entry, ev->wd, ev->name};
    return {watch_event::all, -1, nullptr};
}

// Reads every pending inotify event; false on a read error.
static bool drain(void (*report)(const watch_event &e, void *arg), void *arg)
{
    constexpr size_t largest = sizeof(struct inotify_event) + NAME_MAX + 1;
    char buf[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
    for (;;) {
        ssize_t r = read(inotify_fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno == EAGAIN;
        for (ssize_t k = 0; k + (ssize_t)sizeof(struct inotify_event) <= r;) {
            const struct inotify_event *ev = (const struct inotify_event *)(buf + k);
            report(change_of(ev), arg);
            k += (ssize_t)(sizeof(struct inotify_event) + ev->len);
        }
        // The kernel hands over as many whole events as fit: room left for the largest
        // one means none was left behind.
        if (sizeof buf - (size_t)r >= largest) return true;
    }
}

void watch_changes(void (*report)(const watch_event &e, void *arg), void *arg)
{
    static const watch_event all = {watch_event::all, -1, nullptr};
    if (inotify_fd < 0) {
        report(all, arg);  // nothing is watched: anything may have changed
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (holding &&
        (now.tv_sec - checked.tv_sec) * 1000000000L + (now.tv_nsec - checked.tv_nsec) < hold_ns)
        return;
    struct pollfd fds[2] = {{inotify_fd, POLLIN, 0}, {mounts_fd, POLLPRI, 0}};
    int r;
    do r = poll(fds, 2, 0);
    while (r < 0 && errno == EINTR);
    holding = false;
    if (r < 0) {
        report(all, arg);
        return;
    }
    if (fds[1].revents) report(all, arg);  // the mount table changed (POLLPRI and POLLERR)
    if (fds[0].revents & ~POLLIN) report(all, arg);
    if ((fds[0].revents & POLLIN) && !drain(report, arg)) {
        report(all, arg);
        return;
    }
    holding = true;
    checked = now;
}

void watch_again() { holding = false; }

void watch_drop(int id)
{
    if (inotify_fd >= 0) inotify_rm_watch(inotify_fd, id);
}

}  // namespace posix
