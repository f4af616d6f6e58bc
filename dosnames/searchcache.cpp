// SPDX-License-Identifier: MIT
// The find-first answer cache: the search asks the same questions for every area, so
// answers are kept and given again for as long as the host's change notification reports
// nothing that could alter them in any directory that was consulted for them.
#include "searchcache.h"

#include <cstring>

#include "ascii.h"
#include "platform.h"

namespace dos {

namespace {

constexpr int answer_slots = 32;

struct kept_answer {
    char dos[os::path_size];
    size_t doslen;
    size_t hostlen;
    const drive_map *drives;
    char host[os::path_size];
    size_t hostn;  // strlen(host)
    map_result found;
    size_t placelen;    // the place is host[0, placelen), "." when 0; none when no question
    bool placed;        // the place is looked at at each use (see unevented)
    dir_identity place;  // the place's identity when the answer was made
    unsigned char note[note_size];  // the caller's, see look_up
};

kept_answer answers[answer_slots];
int answered;
// Where the next question is looked for first: a search asks the same questions in the same
// order for every area, so the answer after the last one given is most often the next.
int next_guess;

bool same_question(const kept_answer &a, const char *dosname, size_t n, size_t hostlen,
                   const drive_map &drives)
{
    return a.doslen == n && a.hostlen == hostlen && a.drives == &drives &&
           memcmp(a.dos, dosname, n) == 0;
}

// The kept answer to a question, or -1.
int kept(const char *dosname, size_t n, size_t hostlen, const drive_map &drives)
{
    if (next_guess < answered && same_question(answers[next_guess], dosname, n, hostlen, drives))
        return next_guess;
    for (int i = 0; i < answered; i++)
        if (same_question(answers[i], dosname, n, hostlen, drives)) return i;
    return -1;
}

// The names the kept answers were drawn from: each directory consulted, by its watch id,
// with the name looked for in it (a component of the path being mapped). A change in that
// directory can alter an answer only when the entry's name equals one of these without
// regard to case, as the mapping compares names: a file made in /tmp beside the board's
// directory changes nothing, one named like the board's directory in another case may.
// Two ancestors and a few components for each of some ten places a search asks about:
// name_slots holds every name of such a search with room to spare. A name that does not
// fit, or a full table, leaves its answer unkept.
constexpr int name_slots = 128;
constexpr size_t name_size = 256;

struct watched_name {
    int id;
    size_t len;
    char name[name_size];
};

watched_name names[name_slots];
int named;

bool same_name(const char *a, size_t n, const char *b)
{
    return ascii::same_nocase(a, b, n) && b[n] == 0;
}

bool watched_id(int id)
{
    for (int i = 0; i < named; i++)
        if (names[i].id == id) return true;
    return false;
}

// Is name one that was looked for in the directory of watch id?
//   looked for "RARUDU.EXE" in id 3: (3, "rarudu.exe") yes, (3, "Rarudu.Exe") yes,
//   (3, "rarudu.ex") no, (3, "rarudu.exe~") no, (4, "rarudu.exe") no
bool looked_for(int id, const char *name)
{
    for (int i = 0; i < named; i++)
        if (names[i].id == id && same_name(names[i].name, names[i].len, name)) return true;
    return false;
}

// Notes that the name of n bytes is looked for in the directory of watch id; false when
// there is no room for it.
bool note_name(int id, const char *name, size_t n)
{
    for (int i = 0; i < named; i++)
        if (names[i].id == id && names[i].len == n && same_name(names[i].name, n, name))
            return true;
    if (named == name_slots || n >= name_size) return false;
    watched_name &w = names[named++];
    w.id = id;
    w.len = n;
    memcpy(w.name, name, n);
    w.name[n] = 0;
    return true;
}

// Could the change alter a kept answer? Changes in watches no longer in use (stopped when
// the answers were last dropped) cannot.
bool matters(const watch_event &e)
{
    switch (e.kind) {
    case watch_event::entry: return e.name && looked_for(e.id, e.name);
    case watch_event::gone:
    case watch_event::ended: return watched_id(e.id);
    case watch_event::all: return true;
    }
    return true;
}

void check_change(const watch_event &e, void *arg)
{
    if (matters(e)) *(bool *)arg = true;
}

// The questions of one mapping under way, passed on to the host's, with every directory
// they consult put under watch for the name looked for in it.
struct watching {
    const host_dir *dir;
    const change_watch *w;
    bool all_watched;  // every directory consulted so far is watched
    int last_id;       // the watch of the directory the last existence question was about
    bool asked;        // a question went to the host
};

// Splits a host path into the directory that holds its last component and that component;
// false when the directory does not fit dir.
//   /tmp -> / and tmp    /tmp/x -> /tmp and x    bin -> . and bin    a/.. -> a and ..
bool split_path(const char *host, char *dir, size_t size, const char **last)
{
    const char *slash = strrchr(host, '/');
    *last = slash ? slash + 1 : host;
    size_t n = !slash ? 0 : slash == host ? 1 : (size_t)(slash - host);
    if (n == 0) {
        memcpy(dir, ".", 2);
        return true;
    }
    if (n >= size) return false;
    memcpy(dir, host, n);
    dir[n] = 0;
    return true;
}

answer watched_exists(const char *host, void *ctx)
{
    static char dir[os::path_size];
    watching *m = (watching *)ctx;
    const char *last;
    m->asked = true;
    m->last_id = split_path(host, dir, sizeof dir, &last) ? m->w->watch(dir) : -1;
    if (m->last_id < 0 || !note_name(m->last_id, last, strlen(last))) m->all_watched = false;
    return m->dir->exists(host, m->dir->ctx);
}

// A directory is listed only to find the component just asked about in another case, so the
// name looked for in it is that of the existence question before: the listing is watched
// when it is of the same directory.
answer watched_list(const char *host, void (*fn)(const char *, void *), void *arg, void *ctx)
{
    watching *m = (watching *)ctx;
    m->asked = true;
    int id = m->w->watch(host);
    if (id < 0 || id != m->last_id) m->all_watched = false;
    return m->dir->list(host, fn, arg, m->dir->ctx);
}

// The place an answer was drawn from: for a name found, the directory that holds it; for
// one absent, the path the mapping stopped at, the last directory on the way that exists.
// Its length in host, 0 for the working directory.
//   found /srv/dos/bin/rarudu.exe -> /srv/dos/bin    found rarudu.exe -> (0: ".")
//   absent, stopped at /srv/dos   -> /srv/dos        absent, stopped at "" -> (0: ".")
size_t place_of(const char *host, size_t hn, map_result found)
{
    if (found != map_result::found) return hn;
    const char *slash = strrchr(host, '/');
    return !slash ? 0 : slash == host ? 1 : (size_t)(slash - host);
}

// Could a change that raises no event in the directories consulted alter the answer? When it
// was drawn through a link, from a drive's directory whose own parents are not consulted,
// or through a "..", which a working directory moved makes another directory.
//   /srv/dos/bin/rarudu.exe with C=/srv/dos -> yes    /usr/bin/rarudu.exe from / -> no
//   bbsbin/rarudu.exe, bbsbin a link        -> yes    ../tools/rarudu.exe        -> yes
bool unevented(const char *host, const drive_map &drives, bool linked)
{
    if (linked) return true;
    for (const char *p = host; (p = strstr(p, "..")) != nullptr; p += 2)
        if ((p == host || p[-1] == '/') && (p[2] == 0 || p[2] == '/')) return true;
    for (int d = 0; d < drive_count; d++) {
        const char *root = drives.root[d];
        size_t n = root ? strlen(root) : 0;
        if (n > 1 && strncmp(host, root, n) == 0 && (host[n] == 0 || host[n] == '/'))
            return true;
    }
    return false;
}

// Looks at the place of a kept answer: its identity now, into *id.
bool identity_now(kept_answer &a, const change_watch &w, dir_identity *id)
{
    if (a.placelen == 0) return w.identity(".", id);
    char c = a.host[a.placelen];
    a.host[a.placelen] = 0;
    bool ok = w.identity(a.host, id);
    a.host[a.placelen] = c;
    return ok;
}

// Does the kept answer still hold? Its events were checked already; its place is looked at.
bool still_holds(kept_answer &a, const change_watch &w)
{
    dir_identity now;
    return !a.placed || (identity_now(a, w, &now) && now == a.place);
}

}  // namespace

map_result look_up(const char *dosname, size_t hostlen, const drive_map &drives, char *host,
                   size_t size, const host_dir &dir, const change_watch &w,
                   unsigned char **note)
{
    bool changed = false;
    *note = nullptr;
    w.changes(check_change, &changed);
    if (changed) forget_answers(w);
    size_t n = strlen(dosname);
    int i = kept(dosname, n, hostlen, drives);
    if (i >= 0 && !still_holds(answers[i], w)) {
        forget_answers(w);
        i = -1;
    }
    // An answer that does not fit the caller's buffer is made again, as map_name makes it.
    if (i >= 0 && answers[i].hostn < size) {
        kept_answer &a = answers[i];
        memcpy(host, a.host, a.hostn + 1);
        next_guess = i + 1;
        *note = a.note;
        return a.found;
    }
    watching m{&dir, &w, true, -1, false};
    host_dir through{watched_exists, watched_list, &m};
    map_result found = map_name(dosname, hostlen, drives, host, size, through);
    size_t hn = size ? strnlen(host, size) : 0;
    if (i < 0 && m.all_watched && found != map_result::unanswered && answered < answer_slots &&
        n < os::path_size && hn < size && hn < os::path_size) {
        kept_answer *a = &answers[answered];
        memcpy(a->host, host, hn + 1);
        a->hostn = hn;
        a->placelen = place_of(host, hn, found);
        a->placed = false;
        if (m.asked) {
            char c = a->host[a->placelen];
            a->host[a->placelen] = 0;
            bool linked = w.linked(a->placelen ? a->host : ".");
            a->host[a->placelen] = c;
            a->placed = unevented(host, drives, linked);
        }
        if (a->placed && !identity_now(*a, w, &a->place)) return found;
        // The place was looked at after the mapping: the same answer made once more after the
        // look shows that no change came between the two.
        if (a->placed) {
            static char again[os::path_size];
            if (map_name(dosname, hostlen, drives, again, sizeof again, dir) != found ||
                strcmp(again, a->host) != 0)
                return found;
        }
        answered++;
        memcpy(a->dos, dosname, n + 1);
        a->doslen = n;
        a->hostlen = hostlen;
        a->drives = &drives;
        a->found = found;
        memset(a->note, 0, sizeof a->note);
        *note = a->note;
        next_guess = answered;
    }
    return found;
}

void forget_answers(const change_watch &w)
{
    answered = 0;
    next_guess = 0;
    for (int i = 0; i < named; i++) {
        bool first = true;
        for (int j = 0; j < i && first; j++) first = names[j].id != names[i].id;
        if (first) w.unwatch(names[i].id);
    }
    named = 0;
}

}  // namespace dos
