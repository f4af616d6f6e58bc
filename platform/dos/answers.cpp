// SPDX-License-Identifier: MIT
// The find-first answer cache: the search asks the same questions for every area, so
// answers are kept and given again for as long as the host's change notification reports
// nothing in any directory that was consulted for them.
#include "answers.h"

#include <cstring>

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
    unsigned char note[note_size];  // the caller's, see last_note
};

kept_answer answers[answer_slots];
int answered;
// Where the next question is looked for first: a search asks the same questions in the same
// order for every area, so the answer after the last one given is most often the next.
int next_guess;
int last_given = -1;  // the kept answer look_up gave last, or -1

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

// The questions of one mapping under way, passed on to the host's, with every directory
// they consult put under watch.
struct watching {
    const host_dir *dir;
    const change_watch *w;
    bool all_watched;  // every directory consulted so far is watched
};

// The directory that holds a host path's last component.
//   /tmp -> /    /tmp/x -> /tmp    bin -> .    . -> .
void parent_of(const char *host, char *dir, size_t size)
{
    const char *slash = strrchr(host, '/');
    size_t n = !slash ? 0 : slash == host ? 1 : (size_t)(slash - host);
    if (n == 0) {
        memcpy(dir, ".", 2);
        return;
    }
    if (n >= size) n = size - 1;
    memcpy(dir, host, n);
    dir[n] = 0;
}

answer watched_exists(const char *host, void *ctx)
{
    static char dir[os::path_size];
    watching *m = (watching *)ctx;
    parent_of(host, dir, sizeof dir);
    if (!m->w->watch(dir)) m->all_watched = false;
    return m->dir->exists(host, m->dir->ctx);
}

answer watched_list(const char *host, void (*fn)(const char *, void *), void *arg, void *ctx)
{
    watching *m = (watching *)ctx;
    if (!m->w->watch(host)) m->all_watched = false;
    return m->dir->list(host, fn, arg, m->dir->ctx);
}

}  // namespace

map_result look_up(const char *dosname, size_t hostlen, const drive_map &drives, char *host,
                   size_t size, const host_dir &dir, const change_watch &w)
{
    if (w.changed()) forget_answers(w);
    size_t n = strlen(dosname);
    int i = kept(dosname, n, hostlen, drives);
    // An answer that does not fit the caller's buffer is made again, as map_name makes it.
    if (i >= 0 && answers[i].hostn < size) {
        const kept_answer &a = answers[i];
        memcpy(host, a.host, a.hostn + 1);
        next_guess = i + 1;
        last_given = i;
        return a.found;
    }
    watching m{&dir, &w, true};
    host_dir through{watched_exists, watched_list, &m};
    map_result found = map_name(dosname, hostlen, drives, host, size, through);
    last_given = -1;
    size_t hn = size ? strnlen(host, size) : 0;
    if (i < 0 && m.all_watched && found != map_result::unanswered && answered < answer_slots &&
        n < os::path_size && hn < size && hn < os::path_size) {
        kept_answer *a = &answers[answered++];
        memcpy(a->dos, dosname, n + 1);
        a->doslen = n;
        a->hostlen = hostlen;
        a->drives = &drives;
        memcpy(a->host, host, hn + 1);
        a->hostn = hn;
        a->found = found;
        memset(a->note, 0, sizeof a->note);
        last_given = answered - 1;
        next_guess = answered;
    }
    return found;
}

void forget_answers(const change_watch &w)
{
    answered = 0;
    next_guess = 0;
    last_given = -1;
    w.reset();
}

unsigned char *last_note() { return last_given >= 0 ? answers[last_given].note : nullptr; }

}  // namespace dos
