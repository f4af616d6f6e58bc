// SPDX-License-Identifier: MIT
// The DOS backend of the platform layer: the environment from the program segment prefix,
// the DOS clock, files by handle, the console through standard input and output, and the
// area processor run with load-and-execute. Every service is one INT 21h function.
#include <cstdio>
#include <cstring>

#include "cmdline.h"
#include "crt.h"
#include "int21.h"
#include "platform.h"
#include "main.h"
#include "readhash.h"

using namespace int21;

// ---- Start: environment and command line -------------------------------------------------

constexpr size_t arg_buf_size = 256;
constexpr int arg_words = 64;
constexpr uint32_t segment_end = 0xFFF0;  // the stack's top must stay below this

extern "C" char __stack_top[];  // the end of the static image: the environment goes here

// The environment strings as DOS keeps them (each ended by a zero byte, an empty string
// after the last), copied into the program's own segment: a near pointer cannot reach the
// environment segment, which DOS places before the program.
static const char *env_text;
static char prog_name[os::path_size];
static char arg_buf[arg_buf_size];
static char *arg_list[arg_words + 1];

// The environment segment holds the strings, the empty string, then (DOS 3 and later) the
// word 1 and the program's own full name. The strings and the empty one are copied behind
// the stack, and the program's memory block grows by just that much. False when they do
// not fit the segment.
static bool copy_env(uint16_t seg)
{
    uint16_t end = 0;
    while (peek(seg, end)) {
        while (peek(seg, end)) end++;
        end++;
    }
    uint32_t start = (uint32_t)(uintptr_t)__stack_top;
    uint32_t need = (uint32_t)end + 1;
    if (need > segment_end - start || !resize((unsigned)((start + need + 15) / 16)))
        return false;
    for (uint16_t i = 0; i < need; i++) __stack_top[i] = (char)peek(seg, i);
    env_text = __stack_top;
    uint16_t at = (uint16_t)(end + 1);
    if (peek(seg, at) == 1 && peek(seg, (uint16_t)(at + 1)) == 0) {
        at = (uint16_t)(at + 2);
        size_t i = 0;
        for (; i + 1 < sizeof prog_name && peek(seg, at); i++, at++)
            prog_name[i] = (char)peek(seg, at);
        prog_name[i] = 0;
    }
    return true;
}

extern "C" [[noreturn]] void dos_start()
{
    uint16_t psp = own_segment();
    if (!copy_env((uint16_t)(peek(psp, 0x2C) | peek(psp, 0x2D) << 8))) {
        fputs("msgsweep: the environment does not fit beside the program\n", stderr);
        int21::exit(1);
    }

    // The command tail at PSP:80h: a length byte, the text, a carriage return.
    char tail[os::tail_size];
    unsigned len = peek(psp, 0x80);
    if (len > os::tail_text) len = os::tail_text;
    for (unsigned i = 0; i < len; i++) tail[i] = (char)peek(psp, (uint16_t)(0x81 + i));
    tail[len] = 0;
    arg_list[0] = prog_name;
    int n = 0;
    if (!dos::split_command(tail, arg_buf, sizeof arg_buf, arg_list + 1, arg_words, &n)) n = 0;
    arg_list[n + 1] = nullptr;
    os::exit(MAIN(n + 1, arg_list));
}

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
    if (find_first(r->name, 0x27, e) != 0) return false;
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

// ---- Environment -------------------------------------------------------------------------

namespace os {

const char *env_next(size_t *pos)
{
    const char *s = env_text + *pos;
    if (!*s) return nullptr;
    *pos += strlen(s) + 1;
    return s;
}

const char *get_env(const char *name)
{
    size_t n = strlen(name);
    size_t pos = 0;
    for (const char *s; (s = env_next(&pos));)
        if (!memcmp(s, name, n) && s[n] == '=') return s + n + 1;
    return nullptr;
}

// PATH is already in DOS form.
path_list search_path(char *buf, size_t size)
{
    const char *p = get_env("PATH");
    if (size) buf[0] = 0;
    if (!p || !*p) return path_list::none;
    size_t n = strlen(p);
    if (n >= size) return path_list::too_long;
    memcpy(buf, p, n + 1);
    return path_list::found;
}

// ---- Clock -------------------------------------------------------------------------------

// The DOS clock is local time: now counts its reading as if it were UTC, and local_time
// turns a count back into that reading.
//   10-14-1990 09:05:00 -> 655887900 -> 10-14-1990 09:05    0 -> 01-01-1970 00:00
static long days_from_civil(int y, int m, int d)
{
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t now()
{
    int y, mo, d, h, mi, s, hs, y2, mo2, d2;
    do {  // the date again after the time: midnight may fall between the two calls
        get_date(&y, &mo, &d);
        get_time(&h, &mi, &s, &hs);
        get_date(&y2, &mo2, &d2);
    } while (y != y2 || mo != mo2 || d != d2);
    return (int64_t)days_from_civil(y, mo, d) * 86400 + h * 3600L + mi * 60L + s;
}

void local_time(int64_t t, date *d, time_of_day *tod)
{
    // 86400 = 128 * 675: the day count in 32-bit divisions, which the 386 has.
    uint64_t v = t < 0 ? 0 : (uint64_t)t;
    uint32_t days = (uint32_t)(v >> 7) / 675;
    uint32_t secs = (uint32_t)(v - (uint64_t)days * 86400);
    long z = (long)days + 719468;
    long era = z / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    int month = (int)(mp < 10 ? mp + 3 : mp - 9);
    d->year = (int)(yoe + era * 400 + (month <= 2));
    d->month = month;
    d->day = (int)(doy - (153 * mp + 2) / 5 + 1);
    tod->hour = (int)(secs / 3600);
    tod->minute = (int)(secs / 60 % 60);
    tod->seconds = (int)(secs % 60);
    tod->hundredths = 0;
}

// ---- Host settings -----------------------------------------------------------------------

// DOS has its own drives: there is nothing of the host's own to read.
bool read_settings(char *err, size_t errsize)
{
    if (errsize) err[0] = 0;
    return true;
}

// ---- Standard files ----------------------------------------------------------------------

constexpr int open_read_write = 2;  // inherited: the area processor gets it as well

// A program started by a parent that closed one of handles 0 to 2 would see its first open
// file take that handle (DOS hands out the lowest free one). NUL is opened in its place,
// lowest first, so that each opening lands on the handle that is missing.
bool std_open(bool *out_closed)
{
    *out_closed = false;
    for (int h = 0; h <= 2; h++) {
        if (device_info(h) >= 0) continue;
        if (h == 1) *out_closed = true;
        int got = int21::open("NUL", open_read_write);
        if (got != h) {
            if (got >= 0) int21::close(got);
            return false;
        }
    }
    return true;
}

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

// DOS has no advisory lock (SHARE's locks are on byte ranges of open files, and SHARE may
// not be loaded): a second sweep cannot start beside a first on one DOS machine anyway.
lock_result lock_board(const char *, size_t, char *err, size_t errsize)
{
    if (errsize) err[0] = 0;
    return lock_result::no_locks;
}

// ---- Console -----------------------------------------------------------------------------

constexpr size_t out_buf_size = 512;

static char out_buf[out_buf_size];
static bool keyboard;      // standard input is the console: keys through 07h
static bool input_file;    // standard input is redirected from a file
static int pushback = -1;  // a byte read ahead by the key check (a file)
static bool input_end;     // redirected standard input has ended
static volatile bool child_running;

void console_init()
{
    int out = device_info(1);
    if (out < 0 || !(out & device_bit)) crt_buffer(stdout, out_buf, sizeof out_buf);
    int in = device_info(0);
    keyboard = in >= 0 && (in & device_bit) && (in & console_in);
    input_file = in >= 0 && !(in & device_bit);
    // NUL gives no key ever (where DOSBox would read it as endless zero bytes).
    input_end = in < 0 || ((in & device_bit) && (in & nul_device));
    old_break = get_vector(0x23);
    set_vector(0x23, near((const void *)break_entry));
}

// One byte of redirected standard input, or -1 at its end (for good).
static int next_byte()
{
    unsigned char c;
    if (!input_end && int21::read(0, &c, 1) == 1) return c;
    input_end = true;
    return -1;
}

// Only reading a byte tells whether redirected input holds a key: DOS reports a file as
// ready even at its end.
bool key_waiting()
{
    if (pushback >= 0) return true;
    if (input_end) return false;
    if (keyboard) return int21::key_waiting();
    if (!input_file && !int21::key_waiting()) return false;
    pushback = next_byte();
    return pushback >= 0;
}

bool read_key(unsigned char *key)
{
    fflush(stdout);
    int c = pushback;
    pushback = -1;
    if (c < 0) c = keyboard ? key_read() : next_byte();
    if (c < 0) return false;
    *key = (unsigned char)c;
    return true;
}

// DOS has no hang-up: a console does not go away.
bool hung_up() { return false; }

void exit(int status)
{
    fflush(stdout);
    int21::exit(status);
}

}  // namespace os

// INT 23h in the sweep's own process. Within a call of the area processor (before it
// starts or after it ended) the break is ignored: it belongs to the area processor. Else
// the sweep ends as DOS ends it, after writing out what its output buffer holds.
extern "C" int on_break()
{
    if (os::child_running) return 0;
    if (!crt_busy()) fflush(stdout);
    return 1;
}

// ---- Program execution -------------------------------------------------------------------

namespace os {

int current_drive() { return get_drive(); }

bool current_dir(int drive, char *buf, size_t size)
{
    char dir[64];
    if (!get_dir(drive, dir)) return false;
    size_t n = strlen(dir);
    if (n >= size) return false;
    memcpy(buf, dir, n + 1);
    return true;
}

constexpr size_t fcb_size = 37;

static unsigned char fcb1[fcb_size], fcb2[fcb_size];
static exec_block params;

static const char *exec_error(int code)
{
    switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 5: return "Access denied";
    case 8: return "Not enough memory";
    case 10: return "Bad environment";
    case 11: return "Not a valid program";
    default: return "DOS could not load it";
    }
}

// How the program ended, from the high byte of 4Dh's return code:
//   0 by itself -> ran   1 Ctrl-C -> interrupt   2 critical error -> killed
//   3 stayed resident -> ran (its exit code is its own affair, as ever)
static void ended(int how, ending *end)
{
    end->killed = how == 1 || how == 2;
    end->interrupt = how == 1;
    end->number = end->killed ? how : 0;
    snprintf(end->cause, sizeof end->cause, "%s",
             how == 1 ? "Ctrl-C" : how == 2 ? "a critical error (Abort)" : "");
}

// The tail goes to DOS as it is; the block is copied into memory of its own, as DOS wants
// it on a paragraph boundary.
bool run_program(const program &p, ending *end, char *err, size_t errsize)
{
    err[0] = 0;
    ended(0, end);
    uint16_t seg = alloc((unsigned)((p.envlen + 15) / 16));
    if (!seg) {
        snprintf(err, errsize, "cannot run %s: %s", p.fullname, exec_error(8));
        return false;
    }
    for (size_t i = 0; i < p.envlen; i++) poke(seg, (uint16_t)i, (uint8_t)p.env[i]);

    // The two default file control blocks, parsed from the tail's text in turn.
    uint16_t next = parse_fcb(near(p.tail + 1), fcb1);
    parse_fcb(next, fcb2);
    uint16_t ds = own_segment();
    params = {seg, near(p.tail), ds, near(fcb1), ds, near(fcb2), ds};

    fflush(stdout);
    fflush(stderr);
    child_running = true;
    int rc = exec(p.fullname, &params);
    child_running = false;
    if (rc == 0) ended(return_code() >> 8 & 0xFF, end);
    int21::free(seg);
    if (rc != 0) {
        snprintf(err, errsize, "cannot run %s: %s", p.fullname, exec_error(rc));
        return false;
    }
    return true;
}

}  // namespace os
