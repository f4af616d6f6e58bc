// Mapping of DOS-style names onto host files: drive C: is the host's file tree, both slashes
// separate components, and each component is matched without regard to ASCII letter case.
#include "dosname.h"

#include <cstring>

namespace {

int LOWER(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

int SAMENAME(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (LOWER((unsigned char)a[i]) != LOWER((unsigned char)b[i])) return 0;
    return b[n] == 0;
}

// State of one directory scan for a component written in another case.
struct PICK {
    const char *comp;
    size_t len;
    char best[256];
    int found;
};

void PICKONE(const char *name, void *arg)
{
    PICK *p = (PICK *)arg;
    if (!SAMENAME(p->comp, name, p->len)) return;
    if (p->found && strcmp(name, p->best) >= 0) return;
    memcpy(p->best, name, p->len + 1);
    p->found = 1;
}

// Appends "/" (unless host is empty or already ends in one) and n bytes of s.
int APPEND(char *host, size_t size, size_t *used, const char *s, size_t n, int slash)
{
    size_t k = *used;
    if (slash && k > 0 && host[k - 1] != '/') {
        if (k + 1 >= size) return 0;
        host[k++] = '/';
    }
    if (k + n >= size) return 0;
    memcpy(host + k, s, n);
    k += n;
    host[k] = 0;
    *used = k;
    return -1;
}

// Case of one component's first try: a part that came from the host is tried in its own
// spelling, a part of DOS text in upper case, as DOS writes every name.
void FIRSTTRY(char *c, size_t n, int fromhost)
{
    if (fromhost) return;
    for (size_t i = 0; i < n; i++)
        if (c[i] >= 'a' && c[i] <= 'z') c[i] = (char)(c[i] - ('a' - 'A'));
}

}  // namespace

// A component is looked for, in this order: in its first-try spelling (the host's own for
// the first hostlen bytes, upper case for DOS text); in lower case; else the entry that
// equals it ignoring case and comes first in byte order (so "Mail" before "mAIL").
// "." and ".." keep their usual meaning, and empty components are passed over.
// With hostlen 0 (all DOS text):
//   \                      -> /
//   C:\SRV\BBS\DUZOVE.BBS  -> /srv/bbs/duzove.bbs   (entries as they exist on disk)
//   /SRV/BBS\DUZOVE.BBS    -> /srv/bbs/duzove.bbs
//   /x/w  (/x/w and /x/W)  -> /x/W                  (upper case first)
//   C:  or the empty name  -> .                     (the working directory)
//   BIN\RARUDU.EXE         -> bin/rarudu.exe        (below the working directory)
//   ..\NET                 -> ../net
//   D:\TOOLS               -> none: only drive C: exists
// With the first 4 bytes from the host:
//   /x/w\DUZOVE.BBS        -> /x/w/DUZOVE.BBS       (even where /x/W exists)
//   /x/W\DUZOVE.BBS        -> /x/w/DUZOVE.BBS       (when only /x/w exists)
int DOSMAP(const char *dosname, size_t hostlen, char *host, size_t size, const DOSDIR *dir)
{
    const char *s = dosname;
    size_t used = 0;
    int dot = 0;
    if (size < 2) return 0;
    host[0] = 0;
    if (s[0] != 0 && s[1] == ':') {
        if (LOWER((unsigned char)s[0]) != 'c') return 0;
        s += 2;
    }
    if (*s == '\\' || *s == '/') {
        host[0] = '/';
        host[1] = 0;
        used = 1;
    }
    while (*s) {
        while (*s == '\\' || *s == '/') s++;
        if (!*s) break;
        size_t n = strcspn(s, "\\/");
        const char *comp = s;
        s += n;
        size_t base = used;
        if (!APPEND(host, size, &used, comp, n, 1)) return 0;
        dot = (n == 1 && comp[0] == '.') || (n == 2 && comp[0] == '.' && comp[1] == '.');
        if (dot) continue;
        FIRSTTRY(host + used - n, n, (size_t)(s - dosname) <= hostlen);
        int r = dir->exists(host, dir->ctx);
        if (r) {
            if (r > 0) return 1;
            continue;
        }
        int changed = 0;
        for (size_t i = used - n; i < used; i++) {
            int c = LOWER((unsigned char)host[i]);
            changed |= c != host[i];
            host[i] = (char)c;
        }
        if (changed && (r = dir->exists(host, dir->ctx)) != 0) {
            if (r > 0) return 1;
            continue;
        }
        if (n >= sizeof(((PICK *)0)->best)) return 0;
        PICK p;
        p.comp = comp;
        p.len = n;
        p.found = 0;
        host[base] = 0;
        r = dir->list(base ? host : ".", PICKONE, &p, dir->ctx);
        if (r > 0) return 1;
        if (!r || !p.found) return 0;
        used = base;
        if (!APPEND(host, size, &used, p.best, n, 1)) return 0;
    }
    if (used == 0) return APPEND(host, size, &used, ".", 1, 0) ? dir->exists(host, dir->ctx) : 0;
    return dot ? dir->exists(host, dir->ctx) : -1;
}
