// SPDX-License-Identifier: MIT
// The change check of a file being read (listcheck.h), and os::file_changed over it, for
// every backend.
#include "listcheck.h"

#include "platform.h"
#include "readhash.h"

namespace readlog {

namespace {

// What has been read of an open file, so that a later look can tell whether the file still
// holds it. Keeping the bytes themselves would take as much room as the file; a running
// hash of them (dos::read_hash) takes eight bytes, and re-reading the same stretch and
// hashing it again answers the question. The re-read is made only when the file shows a
// sign of a write: its stamp differs from when it was last found unchanged. A second write
// within the same tick of the file's times leaves the stamp as the first left it, so a
// stamp is trusted only once it is settled: the clock, read before the stamp was taken,
// had passed each of its times by that time's slack.
struct read_log {
    bool open;
    int h;
    bool sized;     // its reads are checked (see opened)
    uint64_t hash;  // of every byte read so far
    int64_t count;  // bytes read so far
    bool settled;   // the stamp below can be trusted to show a write
    stamp last;     // when the file was last found unchanged
};

read_log logs[os::checked_files];
char check_buf[os::reread_size];

read_log *log_of(int h)
{
    for (read_log &l : logs)
        if (l.open && l.h == h) return &l;
    return nullptr;
}

// With a slack of 2: clock 10, times 7 and 5 -> settled; clock 10, a time 8 -> not yet.
bool settled(const stamp &s)
{
    if (s.size == unknown_size) return false;
    for (const stamp_time &t : s.time)
        if (s.clock - t.at <= t.slack) return false;
    return true;
}

bool same(const stamp &a, const stamp &b)
{
    return a.size == b.size && a.time[0].at == b.time[0].at && a.time[1].at == b.time[1].at;
}

void take(read_log *l, const stamp &s)
{
    l->last = s;
    l->settled = settled(s);
}

}  // namespace

bool opened(int h, bool sized)
{
    read_log *l = log_of(h);  // a handle that was never closed is taken afresh
    for (read_log &slot : logs)
        if (!l && !slot.open) l = &slot;
    stamp s;
    if (!l || !stamp_of(h, &s)) return false;
    *l = read_log{true, h, sized, dos::read_hash_start, 0, false, s};
    take(l, s);
    return true;
}

void took(int h, const char *buf, size_t n)
{
    if (read_log *l = log_of(h)) {
        l->hash = dos::read_hash(l->hash, buf, n);
        l->count += (int64_t)n;
    }
}

bool whole(int h)
{
    read_log *l = log_of(h);
    stamp s;
    if (!l || !l->sized || !stamp_of(h, &s)) return true;
    return s.size == unknown_size || s.size >= l->count;
}

void closed(int h)
{
    if (read_log *l = log_of(h)) l->open = false;
}

}  // namespace readlog

// A file that only grew at its end, or was saved again with the same text, still holds
// what was read of it: unchanged. One that became shorter than that, or holds other bytes
// there, or can no longer be read there or give its stamp, has changed.
bool os::file_changed(int h)
{
    using namespace readlog;
    read_log *l = log_of(h);
    if (!l || !l->sized) return false;
    stamp s;
    if (!stamp_of(h, &s)) return true;
    if (l->settled && same(s, l->last)) return false;
    if (s.size != unknown_size && s.size < l->count) return true;
    uint64_t v = dos::read_hash_start;
    for (int64_t at = 0; at < l->count;) {
        size_t want = sizeof check_buf;
        if ((int64_t)want > l->count - at) want = (size_t)(l->count - at);
        long r = read_at(h, at, check_buf, want);
        if (r <= 0) return true;
        v = dos::read_hash(v, check_buf, (size_t)r);
        at += r;
    }
    if (v != l->hash) return true;
    take(l, s);
    return false;
}
