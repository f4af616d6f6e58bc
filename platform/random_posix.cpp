// The system's secure random source on POSIX hosts, kept apart from the rest of the
// backend so that the toolkit library can carry it alone.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "oldos.h"

int OSRANDOM(void *buf, size_t n)
{
    int h = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (h < 0) return 0;
    unsigned char *p = (unsigned char *)buf;
    while (n > 0) {
        ssize_t r = read(h, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            close(h);
            return 0;
        }
        p += r;
        n -= (size_t)r;
    }
    close(h);
    return -1;
}
