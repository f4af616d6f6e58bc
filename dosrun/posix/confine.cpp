// SPDX-License-Identifier: MIT
// Confinement of the DOS emulator: Landlock for files, devices and terminals (and, where the
// kernel has them, TCP and scopes), a seccomp filter for sockets and the rest of the host.
#include "confine.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef MSGSWEEP_HAVE_SECCOMP
#include <seccomp.h>
#endif

namespace posix::confine {

namespace {

// Landlock's interface, written out here so that older kernel headers build it too.
constexpr uint64_t fs_execute = 1 << 0, fs_write_file = 1 << 1, fs_read_file = 1 << 2,
                   fs_read_dir = 1 << 3, fs_remove_dir = 1 << 4, fs_remove_file = 1 << 5,
                   fs_make_dir = 1 << 7, fs_make_reg = 1 << 8, fs_make_sym = 1 << 12,
                   fs_refer = 1 << 13, fs_truncate = 1 << 14,
                   fs_ioctl_dev = 1 << 15;
constexpr uint64_t net_bind_tcp = 1 << 0, net_connect_tcp = 1 << 1;
constexpr uint64_t scope_abstract_unix = 1 << 0, scope_signal = 1 << 1;
constexpr unsigned create_ruleset_version = 1 << 0;
constexpr int rule_path_beneath = 1;

struct ruleset_attr {
    uint64_t handled_access_fs;
    uint64_t handled_access_net;
    uint64_t scoped;
};

struct __attribute__((packed)) path_beneath_attr {
    uint64_t allowed_access;
    int32_t parent_fd;
};

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#define SYS_landlock_add_rule 445
#define SYS_landlock_restrict_self 446
#endif

// The host's Landlock ABI version; 0 when it has none (too old a kernel, or Landlock not
// among the security modules it started with).
int landlock_abi()
{
    long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, create_ruleset_version);
    return v < 0 ? 0 : (int)v;
}

// The file rights an ABI version knows.
//   1 -> execute..make_sym   2 -> + refer   3 -> + truncate   5 and later -> + ioctl_dev
uint64_t fs_rights(int abi)
{
    uint64_t r = (fs_make_sym << 1) - 1;
    if (abi >= 2) r |= fs_refer;
    if (abi >= 3) r |= fs_truncate;
    if (abi >= 5) r |= fs_ioctl_dev;
    return r;
}

constexpr uint64_t file_only = fs_execute | fs_write_file | fs_read_file | fs_truncate | fs_ioctl_dev;

void say(result *r, const char *text, const char *path = nullptr, int err = 0)
{
    if (path)
        snprintf(r->why, sizeof r->why, "%s %.150s: %s", text, path, strerror(err));
    else
        snprintf(r->why, sizeof r->why, "%s", text);
}

// Allows rights (as far as the ABI knows them) beneath each path of a list; a path that
// does not exist is left out when missing_ok.
bool allow(int ruleset, const char *const *list, uint64_t rights, uint64_t handled,
           bool missing_ok, result *r)
{
    for (int i = 0; i < plan_most && list[i]; i++) {
        int fd = open(list[i], O_PATH | O_CLOEXEC);
        if (fd < 0) {
            if (missing_ok && errno == ENOENT) continue;
            say(r, "Landlock: cannot open", list[i], errno);
            return false;
        }
        struct stat st;
        path_beneath_attr a{rights & handled, fd};
        if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) a.allowed_access &= file_only;
        long rc = syscall(SYS_landlock_add_rule, ruleset, rule_path_beneath, &a, 0);
        int e = errno;
        close(fd);
        if (rc != 0) {
            say(r, "Landlock: cannot allow", list[i], e);
            return false;
        }
    }
    return true;
}

bool apply_landlock(const plan &p, result *r)
{
    const uint64_t fs = fs_rights(r->abi);
    ruleset_attr attr{fs, 0, 0};
    size_t size = sizeof attr.handled_access_fs;
    if (r->abi >= 4) {
        attr.handled_access_net = net_bind_tcp | net_connect_tcp;
        size = offsetof(ruleset_attr, scoped);
    }
    if (r->abi >= 6) {
        attr.scoped = scope_abstract_unix | scope_signal;
        size = sizeof attr;
    }
    int ruleset = (int)syscall(SYS_landlock_create_ruleset, &attr, size, 0);
    if (ruleset < 0) {
        snprintf(r->why, sizeof r->why, "Landlock: cannot make a ruleset: %s", strerror(errno));
        return false;
    }
    const uint64_t run = fs_execute | fs_read_file | fs_read_dir;
    // Files and directories only: no device, socket, pipe or link made, nothing run.
    const uint64_t write = fs_write_file | fs_read_file | fs_read_dir | fs_remove_dir |
                           fs_remove_file | fs_make_dir | fs_make_reg | fs_refer | fs_truncate;
    const uint64_t device = fs_read_file | fs_write_file | fs_truncate;
    bool ok = allow(ruleset, p.run, run, fs, true, r) && allow(ruleset, p.write, write, fs, false, r) &&
              allow(ruleset, p.devices, device, fs, true, r);
    if (ok && syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        snprintf(r->why, sizeof r->why, "Landlock: cannot restrict the emulator: %s",
                 strerror(errno));
        ok = false;
    }
    close(ruleset);
    if (!ok) return false;
    r->applied |= landlock_files;
    if (r->abi >= 4) r->applied |= landlock_net;
    if (r->abi >= 6) r->applied |= landlock_scope;
    return true;
}

#ifdef MSGSWEEP_HAVE_SECCOMP
// Every socket is refused (the emulator needs none: its network, its modems and its IPX
// all start with one), and io_uring, which makes sockets and opens files without those
// calls; injecting input into a terminal (TIOCSTI) and the Linux console's requests;
// tracing or reading other processes, taking their descriptors; the kernel's key stores,
// BPF, performance counters and userfaultfd, which the emulator never uses.
bool apply_seccomp(result *r)
{
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) {
        say(r, "seccomp: cannot make a filter");
        return false;
    }
    static const int refused[] = {
        SCMP_SYS(socket), SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter),
        SCMP_SYS(io_uring_register), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv),
        SCMP_SYS(process_vm_writev), SCMP_SYS(pidfd_getfd), SCMP_SYS(kcmp), SCMP_SYS(add_key),
        SCMP_SYS(keyctl), SCMP_SYS(request_key), SCMP_SYS(bpf), SCMP_SYS(perf_event_open),
        SCMP_SYS(userfaultfd),
    };
    int rc = 0;
    for (int sys : refused)
        if (rc == 0) rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), sys, 0);
    // The request is an int: only its low 32 bits count, whatever the caller puts above.
    static const unsigned long requests[] = {TIOCSTI, TIOCLINUX};
    for (unsigned long q : requests) {
        const scmp_arg_cmp request{1, SCMP_CMP_MASKED_EQ, 0xFFFFFFFFu, q};
        if (rc == 0)
            rc = seccomp_rule_add_array(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1, &request);
    }
    if (rc == 0) rc = seccomp_load(ctx);
    seccomp_release(ctx);
    if (rc != 0) {
        snprintf(r->why, sizeof r->why, "seccomp: cannot load the filter: %s", strerror(-rc));
        return false;
    }
    r->applied |= seccomp_filter;
    return true;
}
#endif

}  // namespace

bool add_runtime(plan &p)
{
    static const char *const run[] = {"/usr", "/lib", "/lib32", "/lib64", "/libx32", "/bin",
                                      "/etc/ld.so.cache", "/etc/localtime"};
    static const char *const devices[] = {"/dev/null", "/dev/zero", "/dev/urandom"};
    for (const char *r : run)
        if (!add(p.run, r)) return false;
    for (const char *d : devices)
        if (!add(p.devices, d)) return false;
    return true;
}

bool check(result *r)
{
    r->applied = 0;
    r->why[0] = 0;
    r->abi = landlock_abi();
    if (r->abi < 1) {
        say(r, errno == EOPNOTSUPP
                   ? "this host's kernel has Landlock switched off (add landlock to its lsm= list)"
                   : "this host's kernel has no Landlock (Linux 5.13 or later)");
        return false;
    }
    r->applied = landlock_files | (r->abi >= 4 ? landlock_net : 0u) | (r->abi >= 6 ? landlock_scope : 0u);
#ifdef MSGSWEEP_HAVE_SECCOMP
    if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0) {
        say(r, "this host's kernel has no seccomp filters");
        return false;
    }
    r->applied |= seccomp_filter;
    return true;
#else
    say(r, "this build has no seccomp filter (libseccomp was missing when it was built)");
    return false;
#endif
}

bool apply(const plan &p, result *r)
{
    if (!check(r)) return false;
    r->applied = 0;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        snprintf(r->why, sizeof r->why, "cannot set no_new_privs: %s", strerror(errno));
        return false;
    }
    if (!apply_landlock(p, r)) return false;
#ifdef MSGSWEEP_HAVE_SECCOMP
    return apply_seccomp(r);
#else
    return false;
#endif
}

}  // namespace posix::confine
