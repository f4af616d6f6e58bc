// SPDX-License-Identifier: MIT
// What a program file of a POSIX host is, kept with the file's identity.
#include "filekind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace dosrun {

namespace {

// The file's identity with its verdict, kept in the search's note.
struct verdict {
    dev_t dev;
    ino_t ino;
    off_t size;
    int64_t mtime_ns;
    int64_t ctime_ns;
    int kind;  // 0: not yet known, else 1 + kind
};

int64_t ns(const struct timespec &t) { return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec; }

size_t read_at(uint32_t at, unsigned char *buf, size_t n, void *ctx)
{
    ssize_t got = pread(*(int *)ctx, buf, n, (off_t)at);
    return got < 0 ? 0 : (size_t)got;
}

}  // namespace

kind file_kind(const char *host, unsigned char *note, size_t size)
{
    if (size < sizeof(verdict)) note = nullptr;
    // A kept verdict for the same file costs one stat; the file is read only when it is new.
    struct stat st;
    verdict v{};
    if (note) memcpy(&v, note, sizeof v);
    if (note && v.kind && stat(host, &st) == 0 && v.dev == st.st_dev && v.ino == st.st_ino &&
        v.size == st.st_size && v.mtime_ns == ns(st.st_mtim) && v.ctime_ns == ns(st.st_ctim))
        return (kind)(v.kind - 1);
    int fd = open(host, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kind::host;
    kind k = kind::host;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        k = program_kind(read_at, &fd);
        v = verdict{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim), 1 + (int)k};
        if (note) memcpy(note, &v, sizeof v);
    }
    close(fd);
    return k;
}

}  // namespace dosrun
