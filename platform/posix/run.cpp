// SPDX-License-Identifier: MIT
// The POSIX backend's program runs: an area processor started from its DOS command tail
// and environment block and waited for.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "answers.h"
#include "backend.h"
#include "dossession.h"
#include "platform.h"
#include "syscalls.h"
#include "watch.h"

namespace posix {

namespace {

// The arguments and environment of the child, made from the DOS tail and block.
char arg_text[os::tail_size];
char *argv_out[os::tail_size / 2 + 2];
char *envp_out[os::env_block_size / 2 + 1];

// The child receives the words of the tail's text as its arguments, split at the blanks,
// after its own name:
//   name "rarudu.exe", tail text " /D C:\MAIL\A\ 100"  -> rarudu.exe /D C:\MAIL\A\ 100
//   tail text "" -> rarudu.exe alone
void split_tail(const char *name, const unsigned char *tail)
{
    size_t len = tail[0] <= os::tail_text ? tail[0] : os::tail_text;
    memcpy(arg_text, tail + 1, len);
    arg_text[len] = 0;
    int n = 0;
    argv_out[n++] = (char *)name;
    for (char *p = arg_text; *p;) {
        while (*p == ' ') *p++ = 0;
        if (!*p) break;
        argv_out[n++] = p;
        while (*p && *p != ' ') p++;
    }
    argv_out[n] = nullptr;
}

// The strings of the environment block, up to the empty one that ends them (the word and
// the full name after it are DOS's own and no variable).
void env_strings(const char *block, size_t len)
{
    size_t n = 0;
    for (size_t k = 0; k < len && block[k] && n + 1 < sizeof envp_out / sizeof *envp_out;) {
        envp_out[n++] = (char *)block + k;
        k += strnlen(block + k, len - k) + 1;
    }
    envp_out[n] = nullptr;
}

// How a waited-for child ended: the signal, its description and whether it dumped core.
void ended(int status, os::ending *end)
{
    end->killed = end->interrupt = false;
    end->number = 0;
    end->cause[0] = 0;
    if (!WIFSIGNALED(status)) return;
    int sig = WTERMSIG(status);
    end->killed = true;
    end->number = sig;
    end->interrupt = sig == SIGINT || sig == SIGQUIT;
    const char *what = strsignal(sig);
    snprintf(end->cause, sizeof end->cause, "signal %d (%s)%s", sig,
             what ? what : "unknown signal", WCOREDUMP(status) ? ", core dumped" : "");
}

}  // namespace

}  // namespace posix

namespace os {

using namespace posix;

bool run_program(const program &p, ending *end, char *err, size_t errsize)
{
    static char host[path_size];
    err[0] = 0;
    ended(0, end);
    dos::map_result found = posix::look_up(p.fullname, p.hostlen, host, sizeof host);
    if (found != dos::map_result::found) {
        snprintf(err, errsize, "cannot run %s: %s", p.fullname,
                 found == dos::map_result::unanswered ? lookup_failure()
                                                      : "No such file or directory");
        return false;
    }
    split_tail(p.name, p.tail);
    env_strings(p.env, p.envlen);
    // A DOS program runs in the DOS session instead; a Windows one is named as one.
    dos_session::kind kind = dos_session::program_kind(host, dos::last_note());
    if (kind == dos_session::kind::dos)
        return dos_session::run_program(p, host, envp_out, end, err, errsize);

    pid_t pid = 0;
    int rc = child_starting() ? sys().spawn(&pid, host, argv_out, envp_out) : EINTR;
    if (rc == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        watch_again();  // whatever it changed is seen at the next search
        ended(status, end);
    }
    child_ended();
    if (rc != 0) {
        struct stat st;
        bool dir = rc == EACCES && stat(host, &st) == 0 && S_ISDIR(st.st_mode);
        if (rc == ENOEXEC && kind == dos_session::kind::windows)
            snprintf(err, errsize, "cannot run %s: it is a Windows program (PE), which this host "
                     "cannot run", host);
        else
            snprintf(err, errsize, "cannot run %s: %s", host, dir ? "Is a directory" : strerror(rc));
        return false;
    }
    return true;
}

}  // namespace os
