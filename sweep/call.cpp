// The area processor call: the test-run line, or the search for "rarudu.exe" and its run
// with a DOS command tail and environment block.
#include <cstdio>
#include <cstring>

#include "sweep.h"

const char PROCNAME[] = "rarudu.exe";
long CALLS;
long FAILED;
long KILLED;

static char FULLNAME[OSPATHSIZE];  // as the search found it
static char ENVNAME[OSPATHSIZE];   // the same in upper case
static char PATHLIST[OSPATHLISTSIZE];
static unsigned char TAIL[TAILSIZE];
static char ENVBLOCK[ENVSIZE];
static char *ENVP[ENVSIZE / 2 + 1];
static char ARGTEXT[TAILSIZE];
static char *ARGV[TAILSIZE / 2 + 2];
static char ERRTEXT[2 * OSPATHSIZE + 256];
static OSEND END;

size_t MAKETAIL(unsigned char tail[TAILSIZE], const char *const vals[], int n)
{
    size_t len = 0;
    for (int i = 0; i < n && vals[i][0]; i++) {
        size_t k = strlen(vals[i]);
        if (len + 1 + k > TAILTEXT) break;
        tail[1 + len] = ' ';
        memcpy(tail + 2 + len, vals[i], k);
        len += 1 + k;
    }
    tail[0] = (unsigned char)len;
    tail[1 + len] = '\r';
    return len;
}

size_t MAKEENV(char *block, size_t size, char *const *env, const char *fullname)
{
    if (size > ENVSIZE) size = ENVSIZE;
    size_t k = 0;
    for (; env && *env && **env; env++) {
        size_t n = strlen(*env) + 1;
        if (k + n > size) return 0;
        memcpy(block + k, *env, n);
        k += n;
    }
    size_t n = strlen(fullname) + 1;
    if (k + 3 + n >= size) return 0;
    block[k++] = 0;
    block[k++] = 1;
    block[k++] = 0;
    memcpy(block + k, fullname, n);
    return k + n;
}

// Appends n bytes of s, upper-cased unless they keep the host's spelling; 0 when they do
// not fit.
static int ADD(char *full, size_t size, size_t *k, const char *s, size_t n, int keep = 0)
{
    if (*k + n >= size) return 0;
    for (size_t i = 0; i < n; i++)
        full[*k + i] = keep ? s[i] : (char)UPPER((unsigned char)s[i]);
    *k += n;
    full[*k] = 0;
    return -1;
}

// One place: entry (len bytes of PATH) or, for entry nullptr, the current directory. The
// current directory and an entry in host form keep their spelling, and *hostlen tells how
// far that goes. With C: current and BBS its current directory, for rarudu.exe:
//   (current directory) -> C:\BBS\RARUDU.EXE     \util      -> C:\UTIL\RARUDU.EXE
//   D:                  -> D:\RARUDU.EXE         bin        -> C:\BBS\bin\RARUDU.EXE
//   D:\TOOLS/           -> D:\TOOLS/RARUDU.EXE   (empty)    -> C:\RARUDU.EXE
//   /opt/tools          -> C:/opt/tools\RARUDU.EXE          (host spelling: C:/opt/tools)
static int PLACE(const char *entry, size_t len, const char *name, int drive, CURDIRFN curdir,
                 char *full, size_t size, size_t *hostlen)
{
    static char cwd[OSPATHSIZE];
    char letter = (char)('A' + drive);
    int host = entry && HOSTFORM(entry, len);
    if (entry && len >= 2 && entry[1] == ':') {
        letter = (char)UPPER((unsigned char)entry[0]);
        entry += 2;
        len -= 2;
    }
    size_t k = 0;
    *hostlen = 0;
    if (!ADD(full, size, &k, &letter, 1) || !ADD(full, size, &k, ":", 1)) return 0;
    int fromroot = entry && (len == 0 || entry[0] == '\\' || entry[0] == '/');
    if (!fromroot) {
        if (!curdir(letter - 'A', cwd, sizeof cwd)) return 0;
        if (!ADD(full, size, &k, "\\", 1) || !ADD(full, size, &k, cwd, strlen(cwd), 1)) return 0;
        *hostlen = k;
        if (cwd[0] && !ADD(full, size, &k, "\\", 1)) return 0;
    }
    if (entry && !ADD(full, size, &k, entry, len, host)) return 0;
    if (host && len) *hostlen = k;
    if (full[k - 1] != '\\' && full[k - 1] != '/' && !ADD(full, size, &k, "\\", 1)) return 0;
    return ADD(full, size, &k, name, strlen(name));
}

// ";C:\DOS" tries the root of the current drive, then C:\DOS; "C:\DOS;" tries only C:\DOS
// after the current directory: the empty text after a closing semicolon is no entry.
int PLACES(const char *path, const char *name, int drive, CURDIRFN curdir,
           int (*tryit)(const char *full, size_t hostlen, void *arg), void *arg)
{
    size_t hostlen;
    if (PLACE(nullptr, 0, name, drive, curdir, FULLNAME, sizeof FULLNAME, &hostlen) &&
        tryit(FULLNAME, hostlen, arg))
        return -1;
    const char *p = path ? path : "";
    while (*p) {
        size_t n = strcspn(p, ";");
        if (PLACE(p, n, name, drive, curdir, FULLNAME, sizeof FULLNAME, &hostlen) &&
            tryit(FULLNAME, hostlen, arg))
            return -1;
        if (!p[n]) break;
        p += n + 1;
    }
    return 0;
}

// What the search found: how much of FULLNAME is in the host's spelling, and the first
// reason a place could not be searched.
struct SEARCH {
    size_t hostlen;
    char why[OSPATHSIZE + 128];
};

static SEARCH FIND;
static char NOTE[sizeof FIND.why];

static int FOUND(const char *full, size_t hostlen, void *arg)
{
    SEARCH *f = (SEARCH *)arg;
    if (OSFINDFIRST(full, hostlen, NOTE, sizeof NOTE)) {
        f->hostlen = hostlen;
        return -1;
    }
    if (NOTE[0] && !f->why[0]) memcpy(f->why, NOTE, sizeof NOTE);
    return 0;
}

static void FAIL(long area, const char *why)
{
    FAILED++;
    WARN("area %ld: %s", area, why);
}

// The child receives the words of the tail's text as its arguments, split at the blanks,
// after the name "rarudu.exe".
static void SPLITTAIL(size_t len)
{
    memcpy(ARGTEXT, TAIL + 1, len);
    ARGTEXT[len] = 0;
    int n = 0;
    ARGV[n++] = (char *)PROCNAME;
    for (char *p = ARGTEXT; *p;) {
        while (*p == ' ') *p++ = 0;
        if (!*p) break;
        ARGV[n++] = p;
        while (*p && *p != ' ') p++;
    }
    ARGV[n] = nullptr;
}

static void ENVSTRINGS()
{
    int n = 0;
    for (char *p = ENVBLOCK; *p; p += strlen(p) + 1) ENVP[n++] = p;
    ENVP[n] = nullptr;
}

// A processor ended by a signal did not finish its area, unless the signal was the
// operator's own Ctrl-C or Ctrl-\, which may end it alone. Its exit code is its own affair.
static void ENDCHECK(long area, const OSEND *end)
{
    if (!end->signal || end->interrupt) return;
    KILLED++;
    WARN("area %ld: %s ended by signal %d (%s)%s", area, PROCNAME, end->signal, end->what,
         end->core ? ", core dumped" : "");
}

void CALLAREA(long area)
{
    if (TESTONLY) {
        OUT("RARUDU %s %s %s %s (would have been called)\n", DOCODE, AREADIR, DONUM, DOEXP);
        return;
    }
    CALLS++;
    OSPATHLIST(PATHLIST, sizeof PATHLIST);
    const char *vals[] = {DOCODE, AREADIR, DONUM, DOEXP};
    FIND.why[0] = 0;
    int found = PLACES(PATHLIST, PROCNAME, OSCURDRIVE(), OSCURDIR, FOUND, &FIND);
    // The environment carries the full name in upper case, as DOS writes it.
    size_t n = strlen(FULLNAME);
    for (size_t i = 0; i <= n; i++) ENVNAME[i] = (char)UPPER((unsigned char)FULLNAME[i]);
    if (!found && FIND.why[0]) {
        snprintf(ERRTEXT, sizeof ERRTEXT, "searching for rarudu.exe: %s", FIND.why);
        FAIL(area, ERRTEXT);
    } else if (!found) {
        FAIL(area, "rarudu.exe not found in the current directory or along PATH");
    } else if (!MAKEENV(ENVBLOCK, sizeof ENVBLOCK, OSENVIRON(), ENVNAME)) {
        FAIL(area, "environment too large for the area processor (8192 bytes or more)");
    } else {
        SPLITTAIL(MAKETAIL(TAIL, vals, 4));
        ENVSTRINGS();
        OUTFLUSH();
        if (!OSEXEC(FULLNAME, FIND.hostlen, ARGV, ENVP, &END, ERRTEXT,
                    sizeof ERRTEXT))
            FAIL(area, ERRTEXT);
        else
            ENDCHECK(area, &END);
    }
    OUT("\n");
}
