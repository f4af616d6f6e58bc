// SPDX-License-Identifier: MIT
// The check that a file being read has not changed under the reader, the same for every
// host: the backend opens, reads and closes the file and tells the log of each step, and
// answers two questions of its own, the open file's stamp and a read at an offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace readlog {

// One of the times a host keeps of a file's writes, in the host's own unit, and how far its
// clock must have passed the time before the time can show a further write: a second write
// within the same tick of the file's times leaves them as the first left them.
struct stamp_time {
    int64_t at;
    int64_t slack;
};

// What a host shows of an open file that a write changes.
constexpr int64_t unknown_size = -1;
struct stamp {
    int64_t size;        // in bytes; unknown_size when the host cannot tell now (the rest
                         // is then nothing to go by either)
    int64_t clock;       // the host's clock, read before the times, in their unit
    stamp_time time[2];  // the last write and the last change (a host with one time gives
                         // it twice)
};

// ---- What each backend answers -----------------------------------------------------------

// The stamp of the open file h. False when there is none to be had: the file cannot be told
// from one that changed. A host that cannot tell now but may later (DOS, which looks the
// file up by its name) answers true with unknown_size.
bool stamp_of(int h, stamp *s);

// Reads up to n bytes of h at offset at, its read position left where it was: the count,
// 0 at the end of the file, below 0 on an error. (A host without a read at an offset seeks
// there and back.)
long read_at(int h, int64_t at, char *buf, size_t n);

// ---- What each backend tells the log -----------------------------------------------------

// The file h was just opened. A file that is not sized has a size that means nothing (a
// POSIX file generated as it is read shows 0): its reads are not checked, and it is read to
// where its reads end. False when the log has no room (os::checked_files) or the file no
// stamp: the backend refuses the file then.
bool opened(int h, bool sized = true);

// n bytes of h were read into buf.
void took(int h, const char *buf, size_t n);

// A read of h met the end of the file. False when the file has become shorter than what
// was read of it: the text just before this end may be a line cut in two, and the end is a
// read error.
bool whole(int h);

void closed(int h);

}  // namespace readlog
