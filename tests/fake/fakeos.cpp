// SPDX-License-Identifier: MIT
// The fake platform backend: every operating-system service answered from test data.
#include "fakeos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "random.h"
#include "listcheck.h"

namespace fake {

// Non-empty, this makes read_settings answer false, which ends start_run with status 1; a true
// answer comes only with an empty text, so the settings warning there is not reached over this
// backend.
std::string settings_error;
std::map<std::string, std::string> env;
// Separate from env: a string put here is seen by env_next but not by get_env, and the other way
// round.
std::vector<std::string> environ_strings;
std::string pathlist;
bool pathlist_too_long;
std::map<std::string, std::string> files;
size_t read_chunk = 4096;
// Compared with the position where a read begins, not where it ends: with 5 here, a 20-byte file
// still comes whole in one read of 4096, and the read after it fails. 0 fails the first read, -1
// none.
long fail_read_after = -1;
std::deque<int> keys;
bool hungup;
int drive = 2;
std::string curdir;
std::set<std::string> existing;
std::map<std::string, std::string> unsearchable;
long changed_after = -1;
std::map<std::string, int64_t> written;
int64_t stamp_clock = 100;
bool no_stamp;
bool size_unknown;
std::set<std::string> generated;
bool reread_fails;
long reads_at;
int lock_answer = (int)os::lock_result::held;
std::vector<std::pair<std::string, size_t>> opened;
std::vector<Exec> execs;
bool exec_fails;
// Counts down by one per call: 2 makes two calls unreachable, and the third goes on to exec_fails
// and exec_signal.
int exec_unreachable;
int searches_anew;
int exec_signal;
bool exec_core;
bool journal;
std::string missing_text;
std::vector<unsigned char> random_bytes;

// The open files by handle: the name and the read position; nothing once closed.
struct fake_file {
    std::string name;
    size_t pos;
    bool open;
};
// A handle is an index into this list, so entries are only marked closed and stay in place until
// reset empties it.
static std::vector<fake_file> open_files;

// The text of an open file as it stands now.
static const std::string &text_of(const fake_file &f)
{
    // Looked up by name at each call, so replacing or erasing an entry of files acts on a file
    // already open. The empty text is static because a reference to it is returned.
    static const std::string none;
    auto it = files.find(f.name);
    return it == files.end() ? none : it->second;
}

// Has the file reached changed_after?
static bool rewritten(const fake_file &f)
{
    return changed_after >= 0 && f.pos >= (size_t)changed_after;
}

void reset()
{
    // Has to come before open_files is cleared: the flags tell which handles the read log still
    // holds, and the next file opened gets handle 0 again.
    for (size_t h = 0; h < open_files.size(); h++)
        if (open_files[h].open) readlog::closed((int)h);
    settings_error.clear();
    env.clear();
    environ_strings.clear();
    pathlist.clear();
    pathlist_too_long = false;
    files.clear();
    read_chunk = 4096;
    fail_read_after = -1;
    keys.clear();
    hungup = false;
    drive = 2;
    curdir.clear();
    existing.clear();
    unsearchable.clear();
    changed_after = -1;
    written.clear();
    stamp_clock = 100;
    no_stamp = false;
    size_unknown = false;
    generated.clear();
    reread_fails = false;
    reads_at = 0;
    lock_answer = (int)os::lock_result::held;
    opened.clear();
    execs.clear();
    exec_fails = false;
    exec_unreachable = 0;
    searches_anew = 0;
    exec_signal = 0;
    exec_core = false;
    journal = false;
    missing_text.clear();
    random_bytes.clear();
    open_files.clear();
}

}  // namespace fake

using namespace fake;

namespace os {

const char *get_env(const char *name)
{
    // A variable set to "" gives an empty string, an unset one nullptr; no_base_reason words its
    // message by that difference.
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
}

const char *env_next(size_t *pos)
{
    if (*pos >= environ_strings.size()) return nullptr;
    return environ_strings[(*pos)++].c_str();
}

path_list search_path(char *buf, size_t size)
{
    buf[0] = 0;
    if (pathlist_too_long) return path_list::too_long;
    if (pathlist.empty()) return path_list::none;
    // The closing zero byte needs room too: a size of 10 takes 9 characters.
    if (pathlist.size() >= size) return path_list::too_long;
    memcpy(buf, pathlist.c_str(), pathlist.size() + 1);
    return path_list::found;
}

// The clock stands still, and local_time ignores its argument, so the date line of the banner is
// the same in every run.
int64_t now() { return 655894800; }

void local_time(int64_t, date *d, time_of_day *t)
{
    *d = {1990, 14, 10};
    *t = {5, 9, 0, 0};
}

bool open_file(const dos_name &name, int *h)
{
    // Noted before the name is looked up, so failed attempts are listed too; lock_board adds to
    // the same list, which keeps the order of opening and locking.
    opened.push_back({name.text, name.hostlen});
    if (!files.count(name.text)) return false;
    open_files.push_back({name.text, 0, true});
    int k = (int)open_files.size() - 1;
    if (!readlog::opened(k, !generated.count(name.text))) {
        // The refused entry stays, marked closed, so that later handles still match their index
        // and reset does not close it in the log.
        open_files.back().open = false;
        return false;
    }
    *h = k;
    return true;
}

bool read_file(int h, char *buf, size_t n, size_t *got)
{
    fake_file &f = open_files.at((size_t)h);
    const std::string &data = text_of(f);
    *got = 0;
    if (fail_read_after >= 0 && f.pos >= (size_t)fail_read_after) return false;
    // Also met when the text has become shorter than the position; without this test the
    // subtraction below would wrap round to a huge size.
    if (f.pos >= data.size()) return readlog::whole(h);
    size_t k = std::min({n, read_chunk, data.size() - f.pos});
    memcpy(buf, data.data() + f.pos, k);
    f.pos += k;
    readlog::took(h, buf, k);
    *got = k;
    return true;
}

void close_file(int h)
{
    readlog::closed(h);
    open_files.at((size_t)h).open = false;
}

bool find_first(const dos_name &name, found_file *where, char *err, size_t errsize)
{
    where->where[0] = 0;
    where->kept = nullptr;
    auto it = unsearchable.find(name.text);
    // The reason is given whatever the answer is: a name can be both found and listed as
    // unsearchable.
    snprintf(err, errsize, "%s", it == unsearchable.end() ? "" : it->second.c_str());
    return existing.count(name.text) > 0;
}

lock_result lock_board(const dos_name &name, char *err, size_t errsize)
{
    opened.push_back({name.text, name.hostlen});
    lock_result r = (lock_result)lock_answer;
    snprintf(err, errsize, "%s",
             r == lock_result::unsupported ? "cannot lock /x: Operation not supported"
             : r == lock_result::failed    ? "cannot open /x: Permission denied; give the "
                                             "sweep's user read permission on the base "
                                             "directory"
                                           : "");
    return r;
}

void console_init() {}

bool key_waiting()
{
    // A hang-up counts only once it is at the front, after the keys before it have been taken.
    if (!keys.empty() && keys.front() == HANGUP) hungup = true;
    return !keys.empty() && keys.front() >= 0;
}

bool read_key(unsigned char *key)
{
    // An empty queue fails at once instead of waiting, and quit_prompt takes that as Y: with only
    // "x" queued, x is ignored and the next read ends the prompt.
    if (keys.empty()) return false;
    int c = keys.front();
    if (c == HANGUP) hungup = true;
    // A negative entry is not taken off, so each later read fails on it as well.
    if (c < 0) return false;
    keys.pop_front();
    *key = (unsigned char)c;
    return true;
}

bool hung_up() { return hungup; }

void exit(int status)
{
    // _Exit does not flush the standard streams, so buffered output would be lost without this.
    fflush(stdout);
    std::_Exit(status);
}

int current_drive() { return fake::drive; }

bool current_dir(int drive, char *buf, size_t size)
{
    if (drive != fake::drive || curdir.size() >= size) return false;
    memcpy(buf, curdir.c_str(), curdir.size() + 1);
    return true;
}

// The fake's host spells its names as POSIX does: no drive letter, no backslash.
bool stderr_journal() { return journal; }

void missing_note(const dos_name &, char *buf, size_t size)
{
    snprintf(buf, size, "%s", missing_text.c_str());
}

bool host_form(const char *s, size_t n)
{
    // "C:\BBS" and "C:BBS" are DOS text, "/srv/bbs" is host form. Only n bytes are looked at, so s
    // needs no closing zero.
    if (n >= 2 && s[1] == ':') return false;
    return !memchr(s, '\\', n);
}

const char *host_usage() { return "The fake host's own lines.\n"; }

bool read_settings(char *err, size_t errsize)
{
    snprintf(err, errsize, "%s", settings_error.c_str());
    return settings_error.empty();
}

bool std_open(bool *out_closed)
{
    *out_closed = false;
    return true;
}

void search_anew() { fake::searches_anew++; }

run_result run_program(const program &p, ending *end, char *err, size_t errsize)
{
    // The tail's first byte is its length, so the text starts at the second. The environment is
    // copied by length, as it has zero bytes inside.
    Exec e{p.fullname.text, p.fullname.hostlen, p.name,
           std::string((const char *)p.tail + 1, p.tail[0]),
           {}, std::string(p.env, p.envlen)};
    // Stops at the empty string that ends the list, so the word and full name that make_env puts
    // after it are found only in the raw copy.
    for (const char *s = p.env; *s; s += strlen(s) + 1) e.envp.push_back(s);
    // Recorded before the outcome is chosen, so calls that fail count as well.
    execs.push_back(e);
    if (exec_unreachable > 0) {
        exec_unreachable--;
        snprintf(err, errsize, "cannot run %s: No such file or directory", p.fullname.text);
        return run_result::unreachable;
    }
    if (exec_fails) {
        snprintf(err, errsize, "cannot run %s: Permission denied", p.fullname.text);
        return run_result::failed;
    }
    end->killed = exec_signal != 0;
    end->number = exec_signal;
    // Signals 2 and 3 are SIGINT and SIGQUIT, the operator's keys; killed is set for them too, so
    // a caller has to look at both.
    end->interrupt = exec_signal == 2 || exec_signal == 3;
    end->cause[0] = 0;
    if (exec_signal)
        snprintf(end->cause, sizeof end->cause, "signal %d (Fake signal)%s", exec_signal,
                 exec_core ? ", core dumped" : "");
    return run_result::ran;
}

}  // namespace os

// The toolkit's random source: what links the fake links the toolkit's parts, which have
// none of their own (tests/fake/CMakeLists.txt).
bool msgsweep::detail::random_bytes(void *buf, size_t n)
{
    // All or nothing: with 4 bytes queued, a request for 3 leaves 1, and a second one for 3 fails
    // and takes nothing.
    if (fake::random_bytes.size() < n) return false;
    memcpy(buf, fake::random_bytes.data(), n);
    fake::random_bytes.erase(fake::random_bytes.begin(), fake::random_bytes.begin() + (long)n);
    return true;
}

// The stamp and the read at an offset of the change check, over the open files' texts.

bool readlog::stamp_of(int h, stamp *s)
{
    const fake_file &f = open_files.at((size_t)h);
    if (no_stamp) return false;
    // A name without an entry has time 0. With changed_after 40, a file read to 30 shows 0, and
    // one read to 50 shows 0 + 1 + 50 = 51.
    auto w = written.find(f.name);
    // A file rewritten by changed_after shows another time at every look.
    int64_t t = (w == written.end() ? 0 : w->second) + (rewritten(f) ? 1 + (int64_t)f.pos : 0);
    *s = {size_unknown ? unknown_size : (int64_t)text_of(f).size(), stamp_clock, {{t, 1}, {t, 1}}};
    return true;
}

long readlog::read_at(int h, int64_t at, char *buf, size_t n)
{
    const fake_file &f = open_files.at((size_t)h);
    const std::string &data = text_of(f);
    // Counts failed reads and those past the end too. The read position of the file is not moved
    // here.
    reads_at++;
    if (reread_fails) return -1;
    if (at >= (int64_t)data.size()) return 0;
    size_t k = std::min(n, data.size() - (size_t)at);
    memcpy(buf, data.data() + at, k);
    // Inverting alters every byte (0x41 becomes 0xBE), so a comparison with what read_file gave
    // cannot match, though files itself is unchanged.
    if (rewritten(f))
        for (size_t i = 0; i < k; i++) buf[i] = (char)~buf[i];
    return (long)k;
}
