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
#include <cstdlib>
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

// ---- Host programs on a drive of the map ------------------------------------------------

// The kept verdict of the rule below, in the search's note after the session's own: the
// file's path with its links resolved, and the identities of the file and of every
// directory the rule looked at, in the order it looked, as they were when it let the
// program start. It holds while each is unchanged: a change of mode or owner, or an entry
// made, removed or renamed in a directory, changes its ctime.
constexpr size_t rule_at = 64;
struct identity {
    dev_t dev;
    ino_t ino;
    int64_t ctime_ns;
};
constexpr int rule_slots = 24;
struct rule_verdict {
    int count;  // 0: none kept
    identity seen[rule_slots];
    char real[os::path_size];
};
static_assert(sizeof(rule_verdict) + rule_at <= dos::note_size, "the verdict fits the note");

bool identity_of(const char *path, identity *id)
{
    struct stat st;
    if (stat(path, &st) != 0) return false;
    *id = {st.st_dev, st.st_ino, (int64_t)st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec};
    return true;
}

// Could the sweep's user write the file or directory at path, or make it writable? Asked
// with the effective ids, as the kernel would check a write; its owner may change its mode.
bool user_can_write(const char *path)
{
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0) return true;
    struct stat st;
    return stat(path, &st) == 0 && st.st_uid == geteuid();
}

// Makes the path absolute (from the working directory) and drops its "." and ".."
// components and repeated slashes, as written (a link on the way is not followed: the path
// is where the name was found). False when it does not fit.
//   /srv/dos/bbs/./rarudu.exe -> /srv/dos/bbs/rarudu.exe   bin/x, in /w -> /w/bin/x
//   ../x, in /w/bbs -> /w/x                                /.. -> /
bool as_written(const char *path, char *out, size_t size)
{
    static char joined[os::path_size * 2];
    if (path[0] == '/') {
        snprintf(joined, sizeof joined, "%s", path);
    } else {
        if (!getcwd(joined, os::path_size)) return false;
        size_t n = strlen(joined);
        snprintf(joined + n, sizeof joined - n, "/%s", path);
    }
    size_t k = 0;
    for (const char *p = joined; *p;) {
        while (*p == '/') p++;
        const char *e = p + strcspn(p, "/");
        size_t n = (size_t)(e - p);
        if (n == 0 || (n == 1 && p[0] == '.')) {
            // nothing
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            while (k > 0 && out[k - 1] != '/') k--;
            if (k > 0) k--;
        } else {
            if (k + 1 + n >= size) return false;
            out[k++] = '/';
            memcpy(out + k, p, n);
            k += n;
        }
        p = e;
    }
    if (k == 0) out[k++] = '/';
    out[k] = 0;
    return true;
}

constexpr const char *rule_fix = "make it and the directories above it read-only for that "
                                 "user, install it outside the drive map, or run the sweep "
                                 "as the board's user";

// The path and each directory above it up to the drive's root d, one at a time: fn is
// called for each, nearest first, until it returns false (then so does walk_up).
//   /srv/dos/bbs/rarudu.exe, root /srv/dos -> /srv/dos/bbs/rarudu.exe, /srv/dos/bbs, /srv/dos
template <typename Fn> bool walk_up(const char *root, const char *path, Fn fn)
{
    static char at[os::path_size];
    snprintf(at, sizeof at, "%s", path);
    size_t rootlen = strlen(root);
    for (;;) {
        if (!fn((const char *)at)) return false;
        size_t n = strlen(at);
        char *slash = strrchr(at, '/');
        if (n <= rootlen || !slash || n == 1) return true;
        if (slash == at) slash[1] = 0;
        else *slash = 0;
    }
}

// Does the kept verdict still hold: the file and every directory it looked at unchanged?
bool verdict_holds(const dos::drive_map &map, const char *host, const rule_verdict &v)
{
    static char found[os::path_size];
    int k = 0;
    auto same = [&](const char *p) {
        identity now;
        if (k >= v.count || !identity_of(p, &now)) return false;
        const identity &was = v.seen[k++];
        return now.dev == was.dev && now.ino == was.ino && now.ctime_ns == was.ctime_ns;
    };
    if (!same(host) || !as_written(host, found, sizeof found)) return false;
    const char *paths[2] = {found, v.real};
    for (const char *p : paths) {
        int d = dos::holding_drive(map, p);
        if (d >= 0 && !walk_up(map.root[d], p, same)) return false;
    }
    return k == v.count;
}

}  // namespace

// A DOS program can write what lies on the drives of the map: a host program that lies
// there, as found or with its links resolved, starts only when the sweep's user could not
// have written it, nor any directory from it up to its drive's root; one with more than one
// hard link (another may lie on a drive) only when that user cannot write the file. A
// sweep run as root could write them all, and starts no host program from a drive of the
// map. Without a drive map there is no DOS side, and nothing to check.
//   /srv/dos/bbs/rarudu.exe, C=/srv/dos, root:root 0755 in 0755 directories -> started
//   the same with /srv/dos/bbs writable by the user            -> refused, names /srv/dos/bbs
//   /usr/local/bin/rarudu, two links, writable by the user     -> refused
//   the same, one link                                         -> started
//   any of them, without MSGSWEEP_DRIVES                       -> started
bool may_start(const char *host, unsigned char *note, char *why, size_t size)
{
    why[0] = 0;
    if (!drives_given()) return true;
    const dos::drive_map &map = drives();
    static rule_verdict v;
    if (note) {
        memcpy(&v, note + rule_at, sizeof v);
        if (v.count > 0 && verdict_holds(map, host, v)) return true;
    }
    struct stat st;
    static char found[os::path_size];
    if (stat(host, &st) != 0) return true;  // its start fails, and tells why
    errno = 0;
    if (!realpath(host, v.real) || !as_written(host, found, sizeof found)) {
        snprintf(why, size, "where it lies cannot be told (%s), so it may lie on a drive of "
                 "the drive map, where a DOS program could have written it; install it "
                 "elsewhere", strerror(errno ? errno : ENAMETOOLONG));
        return false;
    }
    v.count = 0;
    bool room = true;
    auto keep = [&](const char *p) {
        if (room && v.count < rule_slots && identity_of(p, &v.seen[v.count])) v.count++;
        else room = false;
    };
    keep(host);
    const char *paths[2] = {found, v.real};
    for (const char *p : paths) {
        int d = dos::holding_drive(map, p);
        if (d < 0) continue;
        if (geteuid() == 0) {
            snprintf(why, size, "it is a host program on drive %c: of the drive map, and a "
                     "sweep run as root can write everything there, as can the DOS programs "
                     "it runs: a sweep as root starts no host program from a drive of the "
                     "map; install it outside the drive map, or run the sweep as the board's "
                     "user", 'A' + d);
            return false;
        }
        bool ok = walk_up(map.root[d], p, [&](const char *at) {
            if (user_can_write(at)) {
                snprintf(why, size, "it is a host program on drive %c: of the drive map, "
                         "where a DOS program could have written it: the sweep's user can "
                         "write %s; %s", 'A' + d, at, rule_fix);
                return false;
            }
            keep(at);
            return true;
        });
        if (!ok) return false;
    }
    if (st.st_nlink > 1 && user_can_write(host)) {
        snprintf(why, size, "it has %lu hard links, and another may lie on a drive of the "
                 "drive map, where a DOS program could write it: the sweep's user can write "
                 "it; %s", (unsigned long)st.st_nlink, rule_fix);
        return false;
    }
    if (note) {
        if (!room) v.count = 0;
        memcpy(note + rule_at, &v, sizeof v);
    }
    return true;
}

}  // namespace posix

namespace os {

using namespace posix;

run_result run_program(const program &p, ending *end, char *err, size_t errsize)
{
    static char refusal[os::path_size + 512];
    err[0] = 0;
    ended(0, end);
    // The file the search found, as it found it: not the name looked up anew.
    const char *host = p.found->where;
    unsigned char *note = (unsigned char *)p.found->kept;
    if (!host[0]) {
        snprintf(err, errsize, "cannot run %s: No such file or directory", p.fullname.text);
        return run_result::failed;
    }
    split_tail(p.name, p.tail);
    env_strings(p.env, p.envlen);
    // A DOS program runs in the DOS session instead; a Windows one is named as one.
    // The room before rule_at is the kind's verdict; the rule's own follows it.
    dosrun::kind kind = dosrun::file_kind(host, note, note ? rule_at : 0);
    if (kind == dosrun::kind::dos)
        return run_dos_program(p, host, envp_out, end, err, errsize) ? run_result::ran
                                                                     : run_result::failed;
    if (!may_start(host, note, refusal, sizeof refusal)) {
        snprintf(err, errsize, "cannot run %s: %s", host, refusal);
        return run_result::failed;
    }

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
        // A file that cannot be reached any more may be an answer the tree no longer bears
        // out: the search is made anew.
        bool gone = !there && (rc == ENOENT || rc == EACCES || rc == ENOTDIR);
        return gone ? run_result::unreachable : run_result::failed;
    }
    return run_result::ran;
}

}  // namespace os
