// SPDX-License-Identifier: MIT
// Directory change notification on Linux, by inotify. Changes made from another machine
// on a network file system are not reported there, so such directories are not watched.
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "watch.h"

namespace posix {

static int inotify_fd = -1;
static bool broken;  // a watch could not be set or events were lost: assume a change

// A check that found nothing pending holds for hold_ns nanoseconds (or until watch_again):
// one area's search asks up to ten times, microseconds apart, and each read of the
// descriptor is a system call, while the clock is read without one.
constexpr long hold_ns = 100000;
static bool holding;
static struct timespec checked;  // when the check that holds was made

static const unsigned watch_mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                             IN_DELETE_SELF | IN_MOVE_SELF;

// File systems whose changes may come from elsewhere, unseen by inotify.
static bool remote_fs(long type)
{
    static const long remote[] = {
        0x6969,               // NFS
        0x517B,               // SMB
        (long)0xFF534D42,     // CIFS
        (long)0xFE534D42,     // SMB2
        0x65735546,           // FUSE
        0x00C36400,           // Ceph
        0x5346414F,           // AFS
        0x01021997,           // 9P
        0x73757245,           // Coda
        0x47504653,           // GPFS
        0x0BD00BD0,           // Lustre
    };
    for (long r : remote)
        if (type == r) return true;
    return false;
}

bool watch_dir(const char *dir)
{
    if (inotify_fd < 0) {
        inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        broken = false;
        if (inotify_fd < 0) return false;
    }
    if (inotify_add_watch(inotify_fd, dir, watch_mask) < 0) return false;
    struct statfs fs;
    if (statfs(dir, &fs) != 0 || remote_fs((long)fs.f_type)) return false;
    return true;
}

bool watch_changed()
{
    if (inotify_fd < 0 || broken) return true;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (holding &&
        (now.tv_sec - checked.tv_sec) * 1000000000L + (now.tv_nsec - checked.tv_nsec) < hold_ns)
        return false;
    char buf[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
    ssize_t r;
    do r = read(inotify_fd, buf, sizeof buf);
    while (r < 0 && errno == EINTR);
    if (r < 0 && errno == EAGAIN) {
        holding = true;
        checked = now;
        return false;
    }
    broken = true;  // events (any at all), or an error
    return true;
}

void watch_again() { holding = false; }

void watch_reset()
{
    if (inotify_fd >= 0) close(inotify_fd);
    inotify_fd = -1;
    broken = false;
    holding = false;
}

}  // namespace posix
