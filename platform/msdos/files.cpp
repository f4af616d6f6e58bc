// SPDX-License-Identifier: MIT
// The DOS backend's files: the area list file read by handle, its stamp for the change
// check (platform/common/listcheck.h), find-first, and the board lock DOS does not have.
#include <cstdio>
#include <cstring>

#include "int21.h"
#include "platform.h"
#include "listcheck.h"

using namespace int21;

// ---- The list file's stamp ---------------------------------------------------------------

namespace {

// The full name of each open file, by its handle: a handle's own size and time stay as they
// were at its open, whoever writes the file, so the stamp is the file's directory entry,
// found anew by that name (a full name, against a change of directory meanwhile).
constexpr size_t true_name_size = 128;
struct open_name {
    bool used;
    int h;
    char name[true_name_size];
};
open_name names[os::checked_files];

open_name *name_of(int h)
{
    for (open_name &n : names)
        if (n.used && n.h == h) return &n;
    return nullptr;
}

// A date and time as one number in the order of time: the DOS date word, then the time
// word (hours, minutes, two-second steps).
uint32_t in_order(uint16_t date, uint16_t time) { return (uint32_t)date << 16 | time; }

uint32_t clock_stamp()
{
    int y, mo, d, h, mi, s, hs;
    get_date(&y, &mo, &d);
    get_time(&h, &mi, &s, &hs);
    return in_order((uint16_t)((y - 1980) << 9 | mo << 5 | d),
                    (uint16_t)(h << 11 | mi << 5 | s / 2));
}

}  // namespace

// The entry's size, and its date and time as one time in two-second steps. DOS keeps times
// to two seconds, and the clock and the entry may round differently: the time is trusted
// once the clock had passed it by more than one step. An entry that cannot be found tells
// nothing now (unknown size): the re-read decides.
bool readlog::stamp_of(int h, stamp *s)
{
    open_name *n = name_of(h);
    s->clock = clock_stamp();
    found_entry e;
    bool found = n && int21::find_first(n->name, 0x27, &e) == 0;
    s->size = found ? e.size : unknown_size;
    s->time[0].at = s->time[1].at = found ? in_order(e.date, e.time) : 0;
    s->time[0].slack = s->time[1].slack = 1;
    return true;
}

// DOS has no read at an offset: a seek there, and back after.
long readlog::read_at(int h, int64_t at, char *buf, size_t n)
{
    long pos = seek(h, 1, 0);
    if (pos < 0 || seek(h, 0, (long)at) < 0) return -1;
    int r = int21::read(h, buf, (unsigned)n);
    if (seek(h, 0, pos) < 0) return -1;
    return r;
}

namespace os {

// ---- Files -------------------------------------------------------------------------------

constexpr int open_read_private = 0x80;  // read access; the handle is not inherited

// A device (CON, NUL, AUX...) is no list file: it could wait for input for ever. Names are
// DOS names already: hostlen has nothing to tell here.
bool open_file(const dos_name &name, int *handle)
{
    open_name *n = names;
    while (n < names + os::checked_files && n->used) n++;
    if (n == names + os::checked_files) return false;
    int h = int21::open(name.text, open_read_private);
    if (h < 0) return false;
    int info = device_info(h);
    if (info < 0 || (info & device_bit)) {
        int21::close(h);
        return false;
    }
    *n = {true, h, {}};
    if (!true_name(name.text, n->name)) {
        size_t k = strlen(name.text);
        if (k < sizeof n->name) memcpy(n->name, name.text, k + 1);
    }
    if (!readlog::opened(h)) {
        n->used = false;
        int21::close(h);
        return false;
    }
    *handle = h;
    return true;
}

bool read_file(int h, char *buf, size_t n, size_t *got)
{
    *got = 0;
    if (n > 0x8000) n = 0x8000;
    int r = int21::read(h, buf, (unsigned)n);
    if (r < 0) return false;
    if (r == 0) return readlog::whole(h);
    readlog::took(h, buf, (size_t)r);
    *got = (size_t)r;
    return true;
}

void close_file(int h)
{
    readlog::closed(h);
    if (open_name *n = name_of(h)) n->used = false;
    int21::close(h);
}

// Not found, no such path, no more entries, no such drive: the name does not exist. Any
// other answer is a place that could not be searched.
bool find_first(const dos_name &name, found_file *where, char *err, size_t errsize)
{
    where->where[0] = 0;
    where->kept = nullptr;
    err[0] = 0;
    int code = int21::find_first(name.text, 0x37);
    if (code == 0) return true;
    if (code != 2 && code != 3 && code != 18 && code != 15)
        snprintf(err, errsize, "cannot search %s: DOS error %d", name.text, code);
    return false;
}

// Nothing is kept from one search to the next.
void search_anew() {}

// ---- The board lock ----------------------------------------------------------------------

// DOS has no advisory lock (SHARE's locks are on byte ranges of open files, and SHARE may
// not be loaded): a second sweep cannot start beside a first on one DOS machine anyway.
lock_result lock_board(const dos_name &, char *err, size_t errsize)
{
    if (errsize) err[0] = 0;
    return lock_result::no_locks;
}

}  // namespace os
