// SPDX-License-Identifier: MIT
// The DOS backend's files: the area list file read by handle with a check that it has not
// changed under the reader, find-first, and the board lock DOS does not have.
#include <cstdio>
#include <cstring>

#include "int21.h"
#include "platform.h"
#include "readhash.h"

using namespace int21;

// ---- The list file's change check --------------------------------------------------------

// What has been read of an open file, so that a later look can tell whether the file still
// holds it: a running 64-bit FNV-1a hash of the bytes read, checked against a re-read of
// the same stretch. The re-read is made only when the file's directory entry (found anew
// by its full name: a handle's own size and time stay as they were at its open, whoever
// writes the file) shows another size, date or time than when the file was last found
// unchanged. DOS keeps times to two seconds: a second write within the same two seconds
// leaves the entry as the first left it, so the entry is trusted only once the clock, read
// before the entry was, had passed its time by more than that.
constexpr int read_slots = 2;
constexpr size_t true_name_size = 128;

struct read_log {
    bool open;
    int h;
    char name[true_name_size];  // the full name, against a change of directory meanwhile
    uint64_t hash;              // of every byte read so far
    uint32_t count;             // bytes read so far
    bool settled;               // the entry below can be trusted to show a write
    found_entry entry;          // when the file was last found unchanged
};

static read_log read_logs[read_slots];
static char check_buf[512];

static read_log *log_of(int h)
{
    for (read_log &r : read_logs)
        if (r.open && r.h == h) return &r;
    return nullptr;
}

// A date and time as one number in the order of time: the DOS date word, then the time
// word (hours, minutes, two-second steps).
static uint32_t stamp(uint16_t date, uint16_t time) { return (uint32_t)date << 16 | time; }

static uint32_t clock_stamp()
{
    int y, mo, d, h, mi, s, hs;
    get_date(&y, &mo, &d);
    get_time(&h, &mi, &s, &hs);
    return stamp((uint16_t)((y - 1980) << 9 | mo << 5 | d), (uint16_t)(h << 11 | mi << 5 | s / 2));
}

// Looks the file's entry up into *e, with *settled telling whether the clock had passed
// its time (read before it); false when it cannot be found (the sign then says "look").
static bool look_up_entry(const read_log *r, found_entry *e, bool *settled)
{
    uint32_t now = clock_stamp();
    if (int21::find_first(r->name, 0x27, e) != 0) return false;
    // One two-second step of slack: the clock and the entry may round differently.
    *settled = now > stamp(e->date, e->time) + 1;
    return true;
}

static bool same_entry(const found_entry &a, const found_entry &b)
{
    return a.size == b.size && a.date == b.date && a.time == b.time;
}

// Hashes the first count bytes of the file again, the read position kept; false when they
// cannot be read whole.
static bool hash_again(int h, uint32_t count, uint64_t *v)
{
    long at = seek(h, 1, 0);
    if (at < 0 || seek(h, 0, 0) < 0) return false;
    *v = dos::read_hash_start;
    uint32_t done = 0;
    bool whole = true;
    while (done < count) {
        unsigned want = sizeof check_buf;
        if (want > count - done) want = (unsigned)(count - done);
        int r = int21::read(h, check_buf, want);
        if (r <= 0) {
            whole = false;
            break;
        }
        *v = dos::read_hash(*v, check_buf, (size_t)r);
        done += (uint32_t)r;
    }
    return seek(h, 0, at) >= 0 && whole;
}

namespace os {

// ---- Files -------------------------------------------------------------------------------

constexpr int open_read_private = 0x80;  // read access; the handle is not inherited

// A device (CON, NUL, AUX...) is no list file: it could wait for input for ever. Names are
// DOS names already: hostlen has nothing to tell here.
bool open_file(const char *dosname, size_t, int *handle)
{
    read_log *r = nullptr;
    for (read_log &l : read_logs)
        if (!l.open) r = &l;
    if (!r) return false;
    int h = int21::open(dosname, open_read_private);
    if (h < 0) return false;
    int info = device_info(h);
    if (info < 0 || (info & device_bit)) {
        int21::close(h);
        return false;
    }
    *r = read_log{};
    r->open = true;
    r->h = h;
    if (!true_name(dosname, r->name)) {
        size_t n = strlen(dosname);
        memcpy(r->name, dosname, n < sizeof r->name ? n + 1 : 0);
    }
    r->hash = dos::read_hash_start;
    if (!look_up_entry(r, &r->entry, &r->settled)) r->settled = false;
    *handle = h;
    return true;
}

// The end of a file that has become shorter than what was read of it is a read error.
bool read_file(int h, char *buf, size_t n, size_t *got)
{
    *got = 0;
    if (n > 0x8000) n = 0x8000;
    int r = int21::read(h, buf, (unsigned)n);
    if (r < 0) return false;
    if (r > 0) {
        if (read_log *log = log_of(h)) {
            log->hash = dos::read_hash(log->hash, buf, (size_t)r);
            log->count += (uint32_t)r;
        }
        *got = (size_t)r;
        return true;
    }
    long at = seek(h, 1, 0);
    long size = seek(h, 2, 0);
    if (at < 0 || size < 0 || seek(h, 0, at) < 0) return false;
    return size >= at;
}

bool file_changed(int h)
{
    read_log *log = log_of(h);
    if (!log || !log->count) return false;
    found_entry e;
    bool settled = false;
    bool found = look_up_entry(log, &e, &settled);
    if (found && log->settled && same_entry(e, log->entry)) return false;
    if (found && e.size < log->count) return true;
    uint64_t v;
    if (!hash_again(h, log->count, &v) || v != log->hash) return true;
    log->entry = e;
    log->settled = found && settled;
    return false;
}

void close_file(int h)
{
    if (read_log *log = log_of(h)) log->open = false;
    int21::close(h);
}

// Not found, no such path, no more entries, no such drive: the name does not exist. Any
// other answer is a place that could not be searched.
bool find_first(const char *dosname, size_t, char *err, size_t errsize)
{
    err[0] = 0;
    int code = int21::find_first(dosname, 0x37);
    if (code == 0) return true;
    if (code != 2 && code != 3 && code != 18 && code != 15)
        snprintf(err, errsize, "cannot search %s: DOS error %d", dosname, code);
    return false;
}

// ---- The board lock ----------------------------------------------------------------------

// DOS has no advisory lock (SHARE's locks are on byte ranges of open files, and SHARE may
// not be loaded): a second sweep cannot start beside a first on one DOS machine anyway.
lock_result lock_board(const char *, size_t, char *err, size_t errsize)
{
    if (errsize) err[0] = 0;
    return lock_result::no_locks;
}

}  // namespace os
