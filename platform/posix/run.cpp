// SPDX-License-Identifier: MIT
// The POSIX backend's program runs: an area processor started from its DOS command tail
// and environment block and waited for.
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "searchcache.h"
#include "backend.h"
#include "filekind.h"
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
    size_t len = os::tail_length(tail[0]);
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

// The longest interpreter or loader name told: the kernel reads no more of a "#!" line.
constexpr size_t interp_size = 256;

// The interpreter a program names to start it: the word after "#!" on its first line, or
// the loader an ELF program asks for. False when it names none that can be told (it cannot
// be read, or the name is longer than the kernel would take).
//   "#!/no/such -x\n"  -> "/no/such", script
//   "#! /bin/sh\r\n"   -> "/bin/sh\r", script (a DOS line end)
//   ELF with PT_INTERP -> "/lib/ld-linux.so.2", no script
bool interpreter_of(const char *path, char *name, bool *script)
{
    static char head[interp_size + 1];
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    ssize_t n = pread(fd, head, interp_size, 0);
    bool ok = false;
    if (n > 2 && head[0] == '#' && head[1] == '!') {
        head[n] = 0;
        const char *p = head + 2;
        while (*p == ' ' || *p == '\t') p++;
        size_t len = strcspn(p, " \t\n");
        // A name that runs to the end of what was read may be cut, unless that is the end of
        // the file: not told then.
        ok = len > 0 && (p + len < head + n || n < (ssize_t)interp_size);
        if (ok) {
            memcpy(name, p, len);
            name[len] = 0;
        }
        *script = true;
    } else if (n >= (ssize_t)sizeof(Elf32_Ehdr) && !memcmp(head, ELFMAG, SELFMAG)) {
        // The program headers, read one at a time; only the host's own byte order is read.
        const unsigned short one = 1;
        bool little = *(const unsigned char *)&one == 1;
        bool wide = head[EI_CLASS] == ELFCLASS64;
        if (head[EI_DATA] == (little ? ELFDATA2LSB : ELFDATA2MSB) &&
            (wide ? n >= (ssize_t)sizeof(Elf64_Ehdr) : head[EI_CLASS] == ELFCLASS32)) {
            Elf64_Ehdr h64{};
            Elf32_Ehdr h32{};
            if (wide)
                memcpy(&h64, head, sizeof h64);
            else
                memcpy(&h32, head, sizeof h32);
            uint64_t at = wide ? h64.e_phoff : h32.e_phoff;
            size_t count = wide ? h64.e_phnum : h32.e_phnum;
            size_t step = wide ? h64.e_phentsize : h32.e_phentsize;
            size_t want = wide ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
            for (size_t i = 0; step >= want && i < count && i < 256 && !ok; i++) {
                Elf64_Phdr p64;
                Elf32_Phdr p32;
                void *ph = wide ? (void *)&p64 : (void *)&p32;
                if (pread(fd, ph, want, (off_t)(at + i * step)) != (ssize_t)want) break;
                if ((wide ? p64.p_type : p32.p_type) != PT_INTERP) continue;
                uint64_t size = wide ? p64.p_filesz : p32.p_filesz;
                uint64_t from = wide ? p64.p_offset : p32.p_offset;
                if (size < 2 || size > interp_size) break;
                if (pread(fd, name, size, (off_t)from) != (ssize_t)size) break;
                name[size - 1] = 0;
                ok = name[0] != 0;
            }
        }
        *script = false;
    }
    close(fd);
    return ok;
}

// Writes name to buf[size] with its control characters shown as escapes (a carriage
// return as \r), so that the report stays on one line.
void shown(const char *name, char *buf, size_t size)
{
    size_t k = 0;
    for (const unsigned char *p = (const unsigned char *)name; *p && k + 5 < size; p++) {
        if (*p == '\r') k += (size_t)snprintf(buf + k, size - k, "\\r");
        else if (*p < 0x20 || *p == 0x7f) k += (size_t)snprintf(buf + k, size - k, "\\x%02x", *p);
        else buf[k++] = (char)*p;
    }
    buf[k] = 0;
}

// Why a program that is there could not be started with ENOENT: the interpreter or loader
// it names is missing, and that name is the one to tell. Followed through interpreters that
// are there themselves, as far as the kernel would go.
//   /x/rarudu.exe with "#!/no/such"        -> "its interpreter /no/such is missing"
//   with "#!/bin/sh\r" (saved with CR LF)  -> "its interpreter /bin/sh\r is missing (its
//                                             first line ends in CR LF)"
//   an i386 program without its loader     -> "its program loader /lib/ld-linux.so.2 is
//                                             missing"
//   with "#!/usr/local/bin/tool", a script whose own interpreter is missing
//                                          -> "its interpreter /usr/local/bin/tool cannot
//                                             be started: its interpreter /no/such is missing"
// False when it names nothing that is missing: the plain reason is told then.
bool missing_interpreter(const char *path, char *buf, size_t size)
{
    static char names[5][interp_size + 1];
    static char show[interp_size * 4 + 1];
    const char *at = path;
    size_t k = 0;
    buf[0] = 0;
    for (int depth = 0; depth < 5; depth++) {
        bool script = false;
        char *name = names[depth];
        if (!interpreter_of(at, name, &script)) return false;
        shown(name, show, sizeof show);
        const char *what = script ? "interpreter" : "program loader";
        struct stat st;
        if (stat(name, &st) != 0) {
            size_t len = strlen(name);
            bool crlf = script && len > 0 && name[len - 1] == '\r';
            int r = snprintf(buf + k, size - k, "its %s %s is missing%s", what, show,
                             crlf ? " (its first line ends in CR LF)" : "");
            return r > 0 && (size_t)r < size - k;
        }
        int r = snprintf(buf + k, size - k, "its %s %s cannot be started: ", what, show);
        if (r <= 0 || (size_t)r >= size - k) return false;
        k += (size_t)r;
        at = name;
    }
    return false;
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
    dos::map_result found = posix::look_up(p.fullname.text, p.fullname.hostlen, host, sizeof host);
    if (found != dos::map_result::found) {
        snprintf(err, errsize, "cannot run %s: %s", p.fullname.text,
                 found == dos::map_result::unanswered ? lookup_failure()
                                                      : "No such file or directory");
        return false;
    }
    split_tail(p.name, p.tail);
    env_strings(p.env, p.envlen);
    // A DOS program runs in the DOS session instead; a Windows one is named as one.
    dosrun::kind kind = dosrun::file_kind(host, dos::last_note(), dos::note_size);
    if (kind == dosrun::kind::dos) return run_dos_program(p, host, envp_out, end, err, errsize);

    pid_t pid = 0;
    int rc = child_starting() ? sys().spawn(&pid, host, argv_out, envp_out) : EINTR;
    if (rc == 0) {
        // Waited for also when it stops: one that stops alone, in a group of its own, is
        // not a stop the shell sees (child_stopped).
        int status = 0;
        for (;;) {
            if (waitpid(pid, &status, WUNTRACED) < 0) {
                if (errno == EINTR) continue;
                status = 0;
                break;
            }
            if (!WIFSTOPPED(status)) break;
            child_stopped(pid, WSTOPSIG(status));
        }
        watch_again();  // whatever it changed is seen at the next search
        ended(status, end);
    }
    child_ended();
    if (rc != 0) {
        // The file is there, yet the start did not find it: what it names to start it is
        // missing. It is read only now, when a start has failed so.
        static char missing[os::path_size];
        struct stat st;
        bool there = stat(host, &st) == 0;
        bool dir = rc == EACCES && there && S_ISDIR(st.st_mode);
        const char *why = dir ? "Is a directory" : strerror(rc);
        if (rc == ENOENT && there && missing_interpreter(host, missing, sizeof missing))
            why = missing;
        if (rc == ENOEXEC && kind == dosrun::kind::windows)
            why = "it is a Windows program (PE), which this host cannot run";
        snprintf(err, errsize, "cannot run %s: %s", host, why);
        return false;
    }
    return true;
}

}  // namespace os
