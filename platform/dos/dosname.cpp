// SPDX-License-Identifier: MIT
// Mapping of DOS-style names onto host files: each drive is a host directory of the
// backend's drive map, both slashes separate components, and each component is matched
// without regard to ASCII letter case.
#include "dosname.h"

#include <cstring>

#include "ascii.h"

namespace dos {

namespace {

using ascii::to_lower;

bool same_name(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (to_lower((unsigned char)a[i]) != to_lower((unsigned char)b[i])) return false;
    return b[n] == 0;
}

// State of one directory scan for a component written in another case.
constexpr size_t component_size = 256;
struct pick {
    const char *comp;
    size_t len;
    char best[component_size];
    bool found;
};

void pick_one(const char *name, void *arg)
{
    pick *p = (pick *)arg;
    if (!same_name(p->comp, name, p->len)) return;
    if (p->found && strcmp(name, p->best) >= 0) return;
    memcpy(p->best, name, p->len + 1);
    p->found = true;
}

// Appends "/" (unless host is empty or already ends in one) and n bytes of s.
bool append(char *host, size_t size, size_t *used, const char *s, size_t n, bool slash)
{
    size_t k = *used;
    if (slash && k > 0 && host[k - 1] != '/') {
        if (k + 1 >= size) return false;
        host[k++] = '/';
    }
    if (k + n >= size) return false;
    memcpy(host + k, s, n);
    k += n;
    host[k] = 0;
    *used = k;
    return true;
}

// Case of one component's first try: a part that came from the host is tried in its own
// spelling, a part of DOS text in upper case, as DOS writes every name.
void first_try(char *c, size_t n, bool fromhost)
{
    if (fromhost) return;
    for (size_t i = 0; i < n; i++)
        if (c[i] >= 'a' && c[i] <= 'z') c[i] = (char)(c[i] - ('a' - 'A'));
}

// The answer of the host about the whole path, as the mapping's result.
map_result result_of(answer a)
{
    return a == answer::yes ? map_result::found
         : a == answer::no  ? map_result::absent
                            : map_result::unanswered;
}

// Where a name's components start: the host path a DOS name's drive and first separator
// stand for, or nothing for the working directory (empty). False when the name is on a
// drive the map does not have.
bool start_of(const char *dosname, size_t hostlen, const drive_map &drives, const char **rest,
              const char **base)
{
    const char *s = dosname;
    bool lettered = s[0] != 0 && s[1] == ':';
    int drive = drives.current;
    if (lettered) {
        drive = to_lower((unsigned char)s[0]) - 'a';
        s += 2;
    }
    bool rooted = *s == '\\' || *s == '/';
    *rest = s;
    *base = "";
    if (!lettered && hostlen > 0) {
        if (rooted) *base = "/";
        return true;
    }
    if (drive < 0 || drive >= drive_count || !drives.root[drive]) return false;
    if (rooted || (lettered && (drive != drives.current || !drives.working)))
        *base = drives.root[drive];
    return true;
}

}  // namespace

drive_map whole_tree_as_c()
{
    drive_map m{};
    m.root[2] = "/";
    return m;
}

// A component is looked for, in this order: in its first-try spelling (the host's own for
// the first hostlen bytes, upper case for DOS text); in lower case; else the entry that
// equals it ignoring case and comes first in byte order (so "Mail" before "mAIL").
// "." and ".." keep their usual meaning, and empty components are passed over.
// With the drive map C=/ and hostlen 0 (all DOS text):
//   \                      -> /
//   C:\SRV\BBS\DUZOVE.BBS  -> /srv/bbs/duzove.bbs   (entries as they exist on disk)
//   /SRV/BBS\DUZOVE.BBS    -> /srv/bbs/duzove.bbs
//   /x/w  (/x/w and /x/W)  -> /x/W                  (upper case first)
//   C:  or the empty name  -> .                     (the working directory)
//   BIN\RARUDU.EXE         -> bin/rarudu.exe        (below the working directory)
//   ..\NET                 -> ../net
//   D:\TOOLS               -> none: only drive C: exists (with the map C=/)
// With the first 4 bytes from the host:
//   /x/w\DUZOVE.BBS        -> /x/w/DUZOVE.BBS       (even where /x/W exists)
//   /x/W\DUZOVE.BBS        -> /x/w/DUZOVE.BBS       (when only /x/w exists)
// With the drive map C=/srv/dos, D=/srv/cd, D: current and the working directory on it:
//   C:\BBS\DUZOVE.BBS      -> /srv/dos/bbs/duzove.bbs
//   \TOOLS  or  D:\TOOLS   -> /srv/cd/tools
//   C:BIN                  -> /srv/dos/bin          (C:'s current directory is its root)
//   BIN\RARUDU.EXE  or D:BIN\RARUDU.EXE -> bin/rarudu.exe  (the working directory)
//   /usr/bin\RARUDU.EXE, first 8 bytes from the host -> /usr/bin/rarudu.exe  (no drive)
// With the same map, C: current and the working directory on no drive:
//   BIN  -> bin (the working directory)     C:BIN  -> /srv/dos/bin     \BBS -> /srv/dos/bbs
map_result map_name(const char *dosname, size_t hostlen, const drive_map &drives, char *host,
                    size_t size, const host_dir &dir)
{
    const char *s;
    const char *start;
    size_t used = 0;
    bool dot = false;
    if (size < 2) return map_result::absent;
    host[0] = 0;
    if (!start_of(dosname, hostlen, drives, &s, &start)) return map_result::absent;
    if (!append(host, size, &used, start, strlen(start), false)) return map_result::absent;
    while (*s) {
        while (*s == '\\' || *s == '/') s++;
        if (!*s) break;
        size_t n = strcspn(s, "\\/");
        const char *comp = s;
        s += n;
        size_t base = used;
        if (!append(host, size, &used, comp, n, true)) return map_result::absent;
        dot = (n == 1 && comp[0] == '.') || (n == 2 && comp[0] == '.' && comp[1] == '.');
        if (dot) continue;
        first_try(host + used - n, n, (size_t)(s - dosname) <= hostlen);
        answer r = dir.exists(host, dir.ctx);
        if (r == answer::unknown) return map_result::unanswered;
        if (r == answer::yes) continue;
        bool changed = false;
        for (size_t i = used - n; i < used; i++) {
            int c = to_lower((unsigned char)host[i]);
            changed |= c != host[i];
            host[i] = (char)c;
        }
        if (changed && (r = dir.exists(host, dir.ctx)) != answer::no) {
            if (r == answer::unknown) return map_result::unanswered;
            continue;
        }
        if (n >= component_size) return map_result::absent;
        pick p;
        p.comp = comp;
        p.len = n;
        p.found = false;
        host[base] = 0;
        r = dir.list(base ? host : ".", pick_one, &p, dir.ctx);
        if (r == answer::unknown) return map_result::unanswered;
        if (r == answer::no || !p.found) return map_result::absent;
        used = base;
        if (!append(host, size, &used, p.best, n, true)) return map_result::absent;
    }
    if (used == 0) {
        if (!append(host, size, &used, ".", 1, false)) return map_result::absent;
        return result_of(dir.exists(host, dir.ctx));
    }
    return dot ? result_of(dir.exists(host, dir.ctx)) : map_result::found;
}

}  // namespace dos
