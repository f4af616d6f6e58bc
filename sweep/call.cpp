// SPDX-License-Identifier: MIT
// The area processor call: the test-run line, or the search for "rarudu.exe" and its run
// with a DOS command tail and environment block.
#include <cstdio>
#include <cstring>

#include "sweep.h"

using ascii::to_upper;

const char proc_name[] = "rarudu.exe";

static char full_name[os::path_size];        // the places of the search, one at a time
static char env_name[os::path_size];         // the name found, in upper case
static char path_list[os::path_list_size];   // the search list, DOS form
static unsigned char tail_buf[os::tail_size];
static char env_block[os::env_block_size];
static char err_text[2 * os::path_size + 256];
static os::ending end_info;

size_t make_tail(unsigned char tail[os::tail_size], const char *const vals[], int n)
{
    size_t len = 0;
    for (int i = 0; i < n && vals[i][0]; i++)
        if (!os::tail_append(tail, &len, vals[i], strlen(vals[i]))) break;
    os::tail_end(tail, len);
    return len;
}

size_t make_env(char *block, size_t size, env_reader env, const char *fullname)
{
    size_t k = 0;
    size_t pos = 0;
    for (const char *s; (s = env(&pos)) && *s;) {
        size_t n = strlen(s) + 1;
        if (k + n > size) return 0;
        memcpy(block + k, s, n);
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

// Appends n bytes of s, upper-cased unless they keep the host's spelling; false when they
// do not fit.
static bool add(char *full, size_t size, size_t *k, const char *s, size_t n, bool keep = false)
{
    if (*k + n >= size) return false;
    for (size_t i = 0; i < n; i++)
        full[*k + i] = keep ? s[i] : (char)to_upper((unsigned char)s[i]);
    *k += n;
    full[*k] = 0;
    return true;
}

// One place: entry (len bytes of PATH) or, for entry nullptr, the current directory. The
// current directory and an entry in host form keep their spelling, and *hostlen tells how
// far that goes; between the two stands the host's own separator (os::host_separator, a
// slash on POSIX, where a backslash in the current directory is part of a name). An entry
// in host form from the root is a host path and gets no drive.
// With C: current and BBS its current directory, for rarudu.exe (on a host whose separator
// is a backslash):
//   (current directory) -> C:\BBS\RARUDU.EXE     \util      -> C:\UTIL\RARUDU.EXE
//   D:                  -> D:\RARUDU.EXE         bin        -> C:\BBS\bin\RARUDU.EXE
//   D:\TOOLS/           -> D:\TOOLS/RARUDU.EXE   (empty)    -> C:\RARUDU.EXE
//   /opt/tools          -> /opt/tools\RARUDU.EXE            (host spelling: /opt/tools)
// (On POSIX, the entry bin gives C:\BBS/bin\RARUDU.EXE.) With no current drive (POSIX: the
// working directory /w lies on no drive of the map), names on the current drive get no
// drive letter, and the working directory is the current one:
//   (current directory) -> /w\RARUDU.EXE         bin        -> /w/bin\RARUDU.EXE
//   \util               -> \UTIL\RARUDU.EXE      ..\net     -> ..\NET\RARUDU.EXE
//   D:                  -> D:\RARUDU.EXE         (empty)    -> \RARUDU.EXE
// (A DOS name always lies on a drive: ..\net is on the current drive, from its root.)
static bool place(const char *entry, size_t len, const char *name, int drive, curdir_fn curdir,
                  char *full, size_t size, size_t *hostlen)
{
    static char cwd[os::path_size];
    bool host = entry && os::host_form(entry, len);
    bool lettered = entry && len >= 2 && entry[1] == ':';
    char letter = lettered ? (char)to_upper((unsigned char)entry[0]) : (char)('A' + drive);
    if (lettered) {
        entry += 2;
        len -= 2;
    }
    bool fromroot = entry && (len == 0 || entry[0] == '\\' || entry[0] == '/');
    bool hostpath = host && fromroot && len > 0;
    size_t k = 0;
    *hostlen = 0;
    if (!hostpath && (lettered || drive != os::no_drive) &&
        (!add(full, size, &k, &letter, 1) || !add(full, size, &k, ":", 1)))
        return false;
    // DOS text relative to a working directory on no drive is from the current drive's
    // root, which the mapping puts it on; only a name in host form is below the working
    // directory.
    bool beside = !fromroot && !(entry && !host && !lettered && drive == os::no_drive);
    if (beside) {
        // A character before the colon that is no letter names no drive, and no current
        // directory either (nor the host's working directory, os::no_drive).
        bool named = letter >= 'A' && letter <= 'Z';
        int d = !lettered ? drive : letter - 'A';
        if ((lettered && !named) || !curdir(d, cwd, sizeof cwd)) return false;
        if (d != os::no_drive && !add(full, size, &k, "\\", 1)) return false;
        if (!add(full, size, &k, cwd, strlen(cwd), true)) return false;
        *hostlen = k;
        const char joint = host && len ? os::host_separator : '\\';
        if (cwd[0] && !add(full, size, &k, &joint, 1, true)) return false;
    }
    if (entry && !add(full, size, &k, entry, len, host)) return false;
    if (host && len) *hostlen = k;
    if ((k == 0 || (full[k - 1] != '\\' && full[k - 1] != '/')) && !add(full, size, &k, "\\", 1))
        return false;
    return add(full, size, &k, name, strlen(name));
}

// ";C:\DOS" tries the root of the current drive, then C:\DOS; "C:\DOS;" tries only C:\DOS
// after the current directory: the empty text after a closing semicolon is no entry.
os::dos_name search_places(const char *path, const char *name, int drive, curdir_fn curdir,
                           bool (*tryit)(const os::dos_name &full, void *arg), void *arg,
                           char *full, size_t size)
{
    size_t hostlen;
    if (place(nullptr, 0, name, drive, curdir, full, size, &hostlen) &&
        tryit({full, hostlen}, arg))
        return {full, hostlen};
    const char *p = path ? path : "";
    while (*p) {
        size_t n = strcspn(p, ";");
        if (place(p, n, name, drive, curdir, full, size, &hostlen) &&
            tryit({full, hostlen}, arg))
            return {full, hostlen};
        if (!p[n]) break;
        p += n + 1;
    }
    return {nullptr, 0};
}

// What one search gives besides the name: where the host found it, and the first reason a
// place of the search could not be searched (empty while none).
struct search_state {
    os::found_file where;
    char why[os::path_size + 128];
    char note[os::path_size + 128];
};

static search_state search;

static bool found_at(const os::dos_name &full, void *arg)
{
    search_state *m = (search_state *)arg;
    if (os::find_first(full, &m->where, m->note, sizeof m->note)) return true;
    if (m->note[0] && !m->why[0]) memcpy(m->why, m->note, sizeof m->note);
    return false;
}

// The search for the processor along the places, for the area's call.
static os::dos_name search_for(const char *path)
{
    search.why[0] = 0;
    return search_places(path, proc_name, os::current_drive(), os::current_dir, found_at,
                         &search, full_name, sizeof full_name);
}

static call_result fail(long area, const char *why)
{
    report_error("area %ld: %s", area, why);
    return call_result::failed;
}

// A processor ended by the host did not finish its area, unless it was the operator's own
// Ctrl-C or Ctrl-\, which may end it alone. Its exit code is its own affair.
static call_result end_check(long area, const os::ending &end)
{
    if (!end.killed || end.interrupt) return call_result::ran;
    report_error("area %ld: %s ended by %s", area, proc_name, end.cause);
    return call_result::killed;
}

// The search list could not be had whole: what the failure line adds.
static const char *path_note(os::path_list p)
{
    return p == os::path_list::too_long ? " (PATH is too long to be searched)" : "";
}

call_result call_area(long area, const char *areadir, const run_options &opt)
{
    if (opt.TESTONLY) {
        out("RARUDU %s %s %s %s (would have been called)\n", opt.DOCODE, areadir, opt.DONUM,
            opt.DOEXP);
        return call_result::shown;
    }
    os::path_list p = os::search_path(path_list, sizeof path_list);
    const char *vals[] = {opt.DOCODE, areadir, opt.DONUM, opt.DOEXP};
    make_tail(tail_buf, vals, 4);
    call_result r = call_result::ran;
    // A start that found the program gone may have been given a kept answer the tree no
    // longer bears out: the search is made once more, anew, before the area is given up.
    for (int attempt = 0; attempt < 2; attempt++) {
        os::dos_name found = search_for(path_list);
        // The environment carries the full name in upper case, as DOS writes it.
        if (found.text) {
            size_t n = strlen(found.text);
            for (size_t i = 0; i <= n; i++)
                env_name[i] = (char)to_upper((unsigned char)found.text[i]);
        }
        size_t envlen = 0;
        if (!found.text && search.why[0]) {
            snprintf(err_text, sizeof err_text, "searching for rarudu.exe: %s", search.why);
            r = fail(area, err_text);
        } else if (!found.text) {
            snprintf(err_text, sizeof err_text,
                     "rarudu.exe not found in the current directory or along PATH%s",
                     path_note(p));
            r = fail(area, err_text);
        } else if (!(envlen = make_env(env_block, sizeof env_block, os::env_next, env_name))) {
            snprintf(err_text, sizeof err_text,
                     "environment too large for the area processor (%zu bytes or more)",
                     sizeof env_block);
            r = fail(area, err_text);
        } else {
            out_flush();
            os::program prog{found, &search.where, proc_name, tail_buf, env_block, envlen};
            os::run_result run = os::run_program(prog, &end_info, err_text, sizeof err_text);
            if (run == os::run_result::unreachable && attempt == 0) {
                os::search_anew();
                continue;
            }
            r = run == os::run_result::ran ? end_check(area, end_info) : fail(area, err_text);
        }
        break;
    }
    out("\n");
    return r;
}
