// SPDX-License-Identifier: MIT
// The system's secure random source on POSIX hosts, for the toolkit's password maker.
// (Here, not in platform/posix/: the installed toolkit library is linked without msgsweep's
// backend.)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "random.h"

namespace msgsweep::detail {

bool random_bytes(void *buf, size_t n)
{
    int h = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (h < 0) return false;
    unsigned char *p = (unsigned char *)buf;
    while (n > 0) {
        ssize_t r = read(h, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            close(h);
            return false;
        }
        p += r;
        n -= (size_t)r;
    }
    close(h);
    return true;
}

}  // namespace msgsweep::detail
