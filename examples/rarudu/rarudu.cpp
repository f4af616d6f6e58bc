// A stand-in for the area processor "rarudu.exe". It does no work on any message area: it
// prints the arguments it received and, for tests, records its call and ends as told.
//
// Its own environment variables:
//   RARUDU_RECORD=file  append the call to file: "call", then "arg=" lines, "cwd=", "exe=",
//                       "fd0=" and "fd1=" (what its standard input and output are),
//                       "fds=" (every open descriptor), "ign=" and "blocked=" (the signals
//                       it started with ignored and blocked), "env=" lines, and "end" once
//                       it has waited (just before it ends)
//   RARUDU_SLEEP=secs   wait this long (fractions allowed) before ending
//   RARUDU_EXIT=n       end with exit status n (default 0)
//   RARUDU_SIGNAL=n     end by signal n instead
//   RARUDU_QUIET=1      print nothing
//   RARUDU_TRUNCATE=f   cut file f to nothing (to change the area list under the sweep)
//   RARUDU_COPY=f       copy this program to f; RARUDU_REMOVE=f removes f (to change
//                       the places the sweep searches between two areas)
#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char **environ;

int main(int argc, char **argv)
{
    const char *quiet = getenv("RARUDU_QUIET");
    if (!quiet || !*quiet) {
        printf("rarudu.exe (stand-in) called with:");
        for (int i = 1; i < argc; i++) printf(" [%s]", argv[i]);
        printf("\n");
        fflush(stdout);
    }
    if (const char *rec = getenv("RARUDU_RECORD")) {
        if (FILE *f = fopen(rec, "a")) {
            fprintf(f, "call\n");
            for (int i = 0; i < argc; i++) fprintf(f, "arg=%s\n", argv[i]);
            std::error_code ec;
            fprintf(f, "cwd=%s\n", std::filesystem::current_path(ec).c_str());
            fprintf(f, "exe=%s\n", std::filesystem::read_symlink("/proc/self/exe", ec).c_str());
            fprintf(f, "fd0=%s\n", std::filesystem::read_symlink("/proc/self/fd/0", ec).c_str());
            fprintf(f, "fd1=%s\n", std::filesystem::read_symlink("/proc/self/fd/1", ec).c_str());
            fprintf(f, "fds=");
            for (int fd = 0; fd < 1024; fd++)
                if (fd != fileno(f) && fcntl(fd, F_GETFD) >= 0) fprintf(f, " %d", fd);
            sigset_t mask;
            sigprocmask(SIG_SETMASK, nullptr, &mask);
            fprintf(f, "\nign=");
            for (int sig = 1; sig < NSIG; sig++) {
                struct sigaction sa;
                if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) fprintf(f, " %d", sig);
            }
            fprintf(f, "\nblocked=");
            for (int sig = 1; sig < NSIG; sig++)
                if (sigismember(&mask, sig) == 1) fprintf(f, " %d", sig);
            fprintf(f, "\n");
            for (char **e = environ; *e; e++) fprintf(f, "env=%s\n", *e);
            fclose(f);
        }
    }
    std::error_code ec;
    if (const char *t = getenv("RARUDU_TRUNCATE")) std::filesystem::resize_file(t, 0, ec);
    if (const char *c = getenv("RARUDU_COPY"))
        std::filesystem::copy_file("/proc/self/exe", c, std::filesystem::copy_options::overwrite_existing, ec);
    if (const char *r = getenv("RARUDU_REMOVE")) std::filesystem::remove(r, ec);
    if (const char *s = getenv("RARUDU_SLEEP"))
        std::this_thread::sleep_for(std::chrono::duration<double>(atof(s)));
    if (const char *rec = getenv("RARUDU_RECORD")) {
        if (FILE *f = fopen(rec, "a")) {
            fprintf(f, "end\n");
            fclose(f);
        }
    }
    if (const char *s = getenv("RARUDU_SIGNAL")) {
        signal(atoi(s), SIG_DFL);
        raise(atoi(s));
    }
    const char *code = getenv("RARUDU_EXIT");
    return code ? atoi(code) : 0;
}
