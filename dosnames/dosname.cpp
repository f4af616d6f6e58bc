// SPDX-License-Identifier: MIT
// Mapping of DOS-style names onto host files: each drive is a host directory of the
// backend's drive map, both slashes separate components, and each component is matched
// without regard to ASCII letter case.
#include "dosname.h"

#include <cstdio>
#include <cstring>

#include "ascii.h"

namespace dos {

namespace {

using ascii::to_lower;

bool same_name(const char *a, const char *b, size_t n)
{
    return ascii::same_nocase(a, b, n) && b[n] == 0;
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
// stand for, or nothing for the working directory (empty); how many ".." of DOS text may
// go above that start (0: it is a drive's root; any_depth: only the host bounds them); and
// where the separator after a drive letter stands (it is the name's own, even among the
// host-spelled bytes). False when the name is on a drive the map does not have.
struct start {
    const char *rest;
    const char *base;
    int climb;
    size_t own;
};

constexpr size_t nowhere = (size_t)-1;

// Does byte i of the name separate components? A backslash among the first hostlen bytes
// is part of a host name.
bool separates(const char *name, size_t i, size_t hostlen, size_t own)
{
    return name[i] == '/' || (name[i] == '\\' && (i >= hostlen || i == own));
}

bool start_of(const char *dosname, size_t hostlen, const drive_map &drives, start *st)
{
    const char *s = dosname;
    bool lettered = s[0] != 0 && s[1] == ':';
    int drive = drives.current;
    if (lettered) {
        drive = to_lower((unsigned char)s[0]) - 'a';
        s += 2;
    }
    st->own = lettered ? 2 : nowhere;
    bool rooted = *s && separates(dosname, (size_t)(s - dosname), hostlen, st->own);
    st->rest = s;
    st->base = "";
    st->climb = any_depth;
    if (!lettered && hostlen > 0) {
        if (rooted) {
            st->base = "/";
            st->climb = 0;
        }
        return true;
    }
    if (drive < 0 || drive >= drive_count || !drives.root[drive]) return false;
    // A name relative to a working directory that lies on no drive starts at the root of
    // the drive it is on, that drive's current directory: a DOS name always lies on a drive.
    if (rooted || lettered || !drives.working) {
        if (!rooted && lettered && drive == drives.current && drives.working) {
            st->climb = drives.depth;
            return true;
        }
        st->base = drives.root[drive];
        st->climb = 0;
    } else {
        st->climb = drives.depth;
    }
    return true;
}

// What one component of a name does.
enum class step {
    name,  // names an entry
    here,  // "." (or, in DOS text, nothing is left of it): the name stays where it is
    up,    // ".."
};

// A component of DOS text as DOS reads it: its trailing blanks and dots are dropped, and
// *n becomes the length of what is left.
//   "L.BBS " -> L.BBS    "MAIL." -> MAIL    "A . " -> A    ".. " -> up    ". " -> here
//   "..." -> here (nothing is left)
step dos_step(const char *c, size_t *n)
{
    size_t m = *n;
    while (m > 0 && c[m - 1] == ' ') m--;
    if (m == 1 && c[0] == '.') return step::here;
    if (m == 2 && c[0] == '.' && c[1] == '.') return step::up;
    while (m > 0 && (c[m - 1] == ' ' || c[m - 1] == '.')) m--;
    *n = m;
    return m ? step::name : step::here;
}

// A component the host spelled: its "." and ".." are the host's, every other name as it is.
step host_step(const char *c, size_t n)
{
    if (n == 1 && c[0] == '.') return step::here;
    if (n == 2 && c[0] == '.' && c[1] == '.') return step::up;
    return step::name;
}

// Takes back the last component of host[*used], never any of its first floor bytes.
//   /srv/dos/bbs (floor 8) -> /srv/dos    /srv (floor 1) -> /    bin/x -> bin    bin -> (empty)
void take_back(char *host, size_t *used, size_t floor)
{
    size_t k = *used;
    while (k > floor && host[k - 1] != '/') k--;
    if (k > floor) k--;  // the slash before it
    *used = k;
    host[k] = 0;
}

}  // namespace

drive_map whole_tree_as_c()
{
    drive_map m{};
    m.root[2] = "/";
    m.depth = any_depth;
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
//   "\SRV\BBS.\L.BBS "    -> /srv/bbs/l.bbs        (trailing dots and blanks dropped)
//   D:\TOOLS               -> none: only drive C: exists (with the map C=/)
// With the first 4 bytes from the host:
//   /x/w\DUZOVE.BBS        -> /x/w/DUZOVE.BBS       (even where /x/W exists)
//   /x/W\DUZOVE.BBS        -> /x/w/DUZOVE.BBS       (when only /x/w exists)
//   /a\b\RARUDU.EXE        -> /a\b/rarudu.exe       (the first 4 bytes: the directory a\b)
// With the drive map C=/srv/dos, D=/srv/cd, D: current and the working directory on it:
//   C:\BBS\DUZOVE.BBS      -> /srv/dos/bbs/duzove.bbs
//   \TOOLS  or  D:\TOOLS   -> /srv/cd/tools
//   C:BIN                  -> /srv/dos/bin          (C:'s current directory is its root)
//   BIN\RARUDU.EXE  or D:BIN\RARUDU.EXE -> bin/rarudu.exe  (the working directory)
//   /usr/bin\RARUDU.EXE, first 8 bytes from the host -> /usr/bin/rarudu.exe  (no drive)
//   C:\..\SECRET  or  C:\BBS\..\..\SECRET  -> /srv/dos/secret  (".." stops at C:'s root)
//   ..\..\X, the working directory D:\W    -> ../x         (the second ".." stops at D:\)
// With the same map, C: current and the working directory on no drive, every DOS name lies
// on a drive, and C:'s current directory is its root:
//   BIN  -> /srv/dos/bin    C:BIN  -> /srv/dos/bin    \BBS -> /srv/dos/bbs
//   ..\..\TMP\X  -> /srv/dos/tmp/x  (".." stops at C:'s root)
map_result map_name(const char *dosname, size_t hostlen, const drive_map &drives, char *host,
                    size_t size, const host_dir &dir)
{
    start st;
    size_t used = 0;
    bool unchecked = false;  // the last step led to a path not looked up since
    if (size < 2) return map_result::absent;
    host[0] = 0;
    if (!start_of(dosname, hostlen, drives, &st)) return map_result::absent;
    if (!append(host, size, &used, st.base, strlen(st.base), false)) return map_result::absent;
    size_t floor = used;  // what a ".." of DOS text does not take back
    int climb = st.climb;
    size_t i = (size_t)(st.rest - dosname);
    for (;;) {
        while (dosname[i] && separates(dosname, i, hostlen, st.own)) i++;
        if (!dosname[i]) break;
        size_t from = i;
        while (dosname[i] && !separates(dosname, i, hostlen, st.own)) i++;
        const char *comp = dosname + from;
        size_t n = i - from;
        bool fromhost = i <= hostlen;
        step k = fromhost ? host_step(comp, n) : dos_step(comp, &n);
        if (k == step::here) continue;
        if (k == step::up) {
            unchecked = true;
            if (!fromhost && used > floor) {
                take_back(host, &used, floor);
            } else if (fromhost || climb != 0) {
                // The host's own "..", or one that goes above a working directory that lies
                // below its drive's root (or on no drive): for the host to follow.
                if (!append(host, size, &used, "..", 2, true)) return map_result::absent;
                floor = used;
                if (fromhost) climb = any_depth;
                if (climb > 0) climb--;
            }
            // else: at the drive's root, where DOS stays.
            continue;
        }
        unchecked = false;
        size_t base = used;
        if (!append(host, size, &used, comp, n, true)) return map_result::absent;
        first_try(host + used - n, n, fromhost);
        answer r = dir.exists(host, dir.ctx);
        if (r == answer::unknown) return map_result::unanswered;
        if (r == answer::yes) continue;
        bool changed = false;
        for (size_t j = used - n; j < used; j++) {
            int c = to_lower((unsigned char)host[j]);
            changed |= c != host[j];
            host[j] = (char)c;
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
    return unchecked ? result_of(dir.exists(host, dir.ctx)) : map_result::found;
}

bool holds(const char *root, const char *p)
{
    size_t n = strlen(root);
    if (n == 1 && root[0] == '/') return true;
    return strncmp(root, p, n) == 0 && (p[n] == 0 || p[n] == '/');
}

int holding_drive(const drive_map &drives, const char *p)
{
    int best = -1;
    size_t bestlen = 0;
    for (int d = 0; d < drive_count; d++) {
        const char *r = drives.root[d];
        if (!r || !holds(r, p)) continue;
        size_t n = strlen(r);
        if (best < 0 || n > bestlen || (n == bestlen && drives.rank[d] < drives.rank[best])) {
            best = d;
            bestlen = n;
        }
    }
    return best;
}

namespace {

// Can a host name component stand as a DOS name? 8.3, of letters, digits and
// !#$%&'()-@^_`{}~, at most one dot, neither first nor last.
//   RARUDU.EXE bbs Mail A.B -> yes     long-name.txt .profile A.B.C ABC. ABCDEFGHI -> no
bool dos_component(const char *s, size_t n)
{
    static const char extra[] = "!#$%&'()-@^_`{}~";
    size_t dot = n;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)s[i];
        if (c == '.') {
            if (dot != n) return false;
            dot = i;
        } else if (!ascii::is_alnum(c) && !memchr(extra, c, sizeof extra - 1)) {
            return false;
        }
    }
    if (dot == n) return n >= 1 && n <= 8;
    return dot >= 1 && dot <= 8 && n - dot - 1 >= 1 && n - dot - 1 <= 3;
}

// Entries of one directory that equal a component but for letter case.
struct twins {
    const char *comp;
    size_t len;
    int count;
};

void count_twin(const char *name, void *arg)
{
    twins *t = (twins *)arg;
    if (same_name(t->comp, name, t->len)) t->count++;
}

}  // namespace

bool dos_path(const drive_map &drives, const char *path, char *out, size_t size, char *why,
              size_t whysize, const host_dir &hd)
{
    int best = holding_drive(drives, path);
    if (best < 0) {
        snprintf(why, whysize, "%s lies on no drive of MSGSWEEP_DRIVES", path);
        return false;
    }
    static char dir[4096];
    size_t rootlen = strlen(drives.root[best]);
    size_t rootn = rootlen == 1 ? 0 : rootlen;  // a root of "/" adds nothing before a slash
    if (rootlen >= sizeof dir || size < 4) {
        snprintf(why, whysize, "%s: its DOS name is too long for DOS", path);
        return false;
    }
    memcpy(dir, path, rootlen);
    dir[rootlen] = 0;
    size_t o = 0;
    out[o++] = (char)('A' + best);
    out[o++] = ':';
    const char *p = path + rootn;
    while (*p == '/') p++;
    if (!*p) out[o++] = '\\';
    while (*p) {
        size_t n = strcspn(p, "/");
        if (!dos_component(p, n)) {
            snprintf(why, whysize, "%s: '%.*s' is no DOS name (8.3, of letters, digits and "
                     "!#$%%&'()-@^_`{}~)", path, (int)n, p);
            return false;
        }
        twins t{p, n, 0};
        if (hd.list(dir, count_twin, &t, hd.ctx) == answer::yes && t.count > 1) {
            snprintf(why, whysize, "%s: '%.*s' has a twin in %s that differs only in letter "
                     "case, which DOS cannot tell apart", path, (int)n, p, dir);
            return false;
        }
        if (o + 1 + n >= size) {
            snprintf(why, whysize, "%s: its DOS name is too long for DOS", path);
            return false;
        }
        out[o++] = '\\';
        for (size_t i = 0; i < n; i++) out[o++] = (char)ascii::to_upper((unsigned char)p[i]);
        size_t dn = strlen(dir);
        if (dn + 1 + n < sizeof dir) {
            if (dn > 1) dir[dn++] = '/';
            memcpy(dir + dn, p, n);
            dir[dn + n] = 0;
        }
        p += n;
        while (*p == '/') p++;
    }
    out[o] = 0;
    return true;
}

}  // namespace dos
