// SPDX-License-Identifier: MIT
// The find-first answer cache: the search asks the same questions for every area, so
// answers are kept and given again for as long as the host's change notification reports
// nothing in any directory that was consulted for them.
#include "answers.h"

#include <cstdio>
#include <cstring>

#include "platform.h"

namespace dos {

namespace {

constexpr int answer_slots = 32;

struct kept_answer {
    char dos[os::path_size];
    size_t hostlen;
    const drive_map *drives;
    char host[os::path_size];
    map_result found;
};

kept_answer answers[answer_slots];
int answered;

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
        snprintf(dir, size, ".");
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
    for (int i = 0; i < answered; i++) {
        const kept_answer &a = answers[i];
        if (a.hostlen != hostlen || a.drives != &drives || strcmp(a.dos, dosname) != 0)
            continue;
        snprintf(host, size, "%s", a.host);
        return a.found;
    }
    watching m{&dir, &w, true};
    host_dir through{watched_exists, watched_list, &m};
    map_result found = map_name(dosname, hostlen, drives, host, size, through);
    if (m.all_watched && found != map_result::unanswered && answered < answer_slots &&
        n < os::path_size && strlen(host) < os::path_size) {
        kept_answer *a = &answers[answered++];
        memcpy(a->dos, dosname, n + 1);
        a->hostlen = hostlen;
        a->drives = &drives;
        snprintf(a->host, sizeof a->host, "%s", host);
        a->found = found;
    }
    return found;
}

void forget_answers(const change_watch &w)
{
    answered = 0;
    w.reset();
}

}  // namespace dos
