// SPDX-License-Identifier: MIT
// A stand-in for the area processor "rarudu.exe". It does no work on any message area: it
// prints the arguments it received and, for tests, records its call and ends as told.
//
// Its own environment variables:
//   RARUDU_RECORD=file  append the call to file: "call", then "arg=" lines, "tail=" (the
//                       text of the DOS command tail the arguments came from), "cwd=", "exe=",
//                       "fd0=" and "fd1=" (what its standard input and output are),
//                       on POSIX "fds=" (every open descriptor), "ign=" and "blocked=" (the
//                       signals it started with ignored and blocked), "env=" lines, and once
//                       it has waited (just before it ends) on POSIX "ppid=" (its parent
//                       then: the sweep, unless the sweep ended first), then "end"
//   RARUDU_EXIT=n       end with exit status n (default 0)
//   RARUDU_SIGNAL=n     end by signal n instead (on Windows: the like abnormal end)
//   RARUDU_QUIET=1      print nothing
//   RARUDU_TRUNCATE=f   cut file f to nothing (to change the area list under the sweep)
//   RARUDU_REWRITE=f    write file f's bytes over the file named by RARUDU_REWRITE_TO in
//                       place, from its start, then remove f (so only the first call does)
//   RARUDU_COPY=f       copy this program to f; RARUDU_REMOVE=f removes f (to change
//                       the places the sweep searches between two areas)
//   RARUDU_TAKE_TERMINAL=1  on POSIX, first move into a process group of its own and make
//                       it the terminal's foreground, and end without handing it back
//                       (as a full-screen processor that forgets to would); =2 also
//                       puts the terminal in a mode of its own (no echo, keys one at a
//                       time) and leaves it so
//   RARUDU_WAIT=f       before ending, wait until file f exists (at most a minute), then
//                       remove it: a test lets each call end when it is ready
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "self.h"

// Appends to the record in binary mode, so that every line ends in "\n" on every host.
static FILE *RECORD(const char *rec) { return fopen(rec, "ab"); }

// Writes the bytes of file from over file to in place (the same file, from its start, as an
// editor saving it would), then removes from.
static void REWRITE(const char *from, const char *to)
{
    FILE *in = fopen(from, "rb");
    if (!in || !to) return;
    if (FILE *out = fopen(to, "r+b")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;) fwrite(buf, 1, n, out);
        fclose(out);
    }
    fclose(in);
    std::error_code ec;
    std::filesystem::remove(from, ec);
}

int main(int argc, char **argv)
{
    if (const char *t = getenv("RARUDU_TAKE_TERMINAL"); t && (*t == '1' || *t == '2'))
        TAKETERMINAL(*t == '2');
    const char *quiet = getenv("RARUDU_QUIET");
    if (!quiet || !*quiet) {
        printf("rarudu.exe (stand-in) called with:");
        for (int i = 1; i < argc; i++) printf(" [%s]", argv[i]);
        printf("\n");
        fflush(stdout);
    }
    if (const char *rec = getenv("RARUDU_RECORD")) {
        if (FILE *f = RECORD(rec)) {
            fprintf(f, "call\n");
            for (int i = 0; i < argc; i++) fprintf(f, "arg=%s\n", argv[i]);
            fprintf(f, "tail=%s\n", TAIL(argc, argv).c_str());
            std::error_code ec;
            fprintf(f, "cwd=%s\n", std::filesystem::current_path(ec).string().c_str());
            fprintf(f, "exe=%s\n", SELFPATH().c_str());
            fprintf(f, "fd0=%s\n", STDNAME(0).c_str());
            fprintf(f, "fd1=%s\n", STDNAME(1).c_str());
            HOSTSTATE(f);
            for (char **e = ENVIRONMENT(); *e; e++) fprintf(f, "env=%s\n", *e);
            fclose(f);
        }
    }
    std::error_code ec;
    if (const char *t = getenv("RARUDU_TRUNCATE")) std::filesystem::resize_file(t, 0, ec);
    if (const char *from = getenv("RARUDU_REWRITE")) REWRITE(from, getenv("RARUDU_REWRITE_TO"));
    if (const char *c = getenv("RARUDU_COPY"))
        std::filesystem::copy_file(SELFPATH(), c, std::filesystem::copy_options::overwrite_existing, ec);
    if (const char *r = getenv("RARUDU_REMOVE")) std::filesystem::remove(r, ec);
    if (const char *w = getenv("RARUDU_WAIT")) {
        for (int i = 0; i < 6000 && !std::filesystem::exists(w, ec); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::filesystem::remove(w, ec);
    }
    if (const char *rec = getenv("RARUDU_RECORD")) {
        if (FILE *f = RECORD(rec)) {
            HOSTEND(f);
            fprintf(f, "end\n");
            fclose(f);
        }
    }
    if (const char *s = getenv("RARUDU_SIGNAL")) ABEND(atoi(s));
    const char *code = getenv("RARUDU_EXIT");
    return code ? atoi(code) : 0;
}
