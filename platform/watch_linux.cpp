// Directory change notification on Linux, by inotify. Changes made from another machine
// on a network file system are not reported there, so such directories are not watched.
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "watch.h"

static int FD = -1;
static int BROKEN;  // a watch could not be set or events were lost: assume a change

// A check that found nothing pending holds for HOLDNS nanoseconds (or until WATCHAGAIN):
// one area's search asks up to ten times, microseconds apart, and each read of the
// descriptor is a system call, while the clock is read without one.
constexpr long HOLDNS = 100000;
static int HOLDING;
static struct timespec CHECKED;  // when the check that holds was made

static const unsigned MASK = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                             IN_DELETE_SELF | IN_MOVE_SELF;

// File systems whose changes may come from elsewhere, unseen by inotify.
static int REMOTE(long type)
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
        if (type == r) return 1;
    return 0;
}

int WATCHDIR(const char *dir)
{
    if (FD < 0) {
        FD = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        BROKEN = 0;
        if (FD < 0) return 0;
    }
    if (inotify_add_watch(FD, dir, MASK) < 0) return 0;
    struct statfs fs;
    if (statfs(dir, &fs) != 0 || REMOTE((long)fs.f_type)) return 0;
    return -1;
}

int WATCHCHANGED()
{
    if (FD < 0 || BROKEN) return -1;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (HOLDING && (now.tv_sec - CHECKED.tv_sec) * 1000000000L + (now.tv_nsec - CHECKED.tv_nsec) <
                       HOLDNS)
        return 0;
    char buf[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
    ssize_t r;
    do r = read(FD, buf, sizeof buf);
    while (r < 0 && errno == EINTR);
    if (r < 0 && errno == EAGAIN) {
        HOLDING = 1;
        CHECKED = now;
        return 0;
    }
    BROKEN = 1;  // events (any at all), or an error
    return -1;
}

void WATCHAGAIN() { HOLDING = 0; }

void WATCHRESET()
{
    if (FD >= 0) close(FD);
    FD = -1;
    BROKEN = 0;
    HOLDING = 0;
}
