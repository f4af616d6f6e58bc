// SPDX-License-Identifier: MIT
// The real POSIX backend with its system calls replaced where a fault must be made: read
// errors and interrupted reads of the list file, a start that fails, the child's argument
// and environment made from the DOS tail and block, and a terminal that refuses its modes;
// and the drive map, with the current drive and directory it makes of the working directory.
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "backend.h"
#include "platform.h"
#include "syscalls.h"

namespace {

// A directory of its own under /tmp, removed at the end.
struct TempDir {
    std::string path;
    TempDir()
    {
        char t[] = "/tmp/msgsweep-backend-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { EXPECT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0); }
    std::string put(const std::string &name, const std::string &text, mode_t mode = 0644)
    {
        std::string p = path + "/" + name;
        int h = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        EXPECT_EQ(write(h, text.data(), text.size()), (ssize_t)text.size());
        close(h);
        return p;
    }
};

// Puts a table in place for one test, and the real one back after it.
struct Calls {
    explicit Calls(const posix::syscalls &t) { posix::set_syscalls_for_test(t); }
    ~Calls() { posix::set_syscalls_for_test(posix::real_syscalls()); }
};

// Answers of the replaced read calls, in turn: an errno value to fail with, or 0 for the
// real call.
std::deque<int> read_faults;

// A read that takes its next answer from faults.
ssize_t ReadFrom(std::deque<int> &faults, int fd, void *buf, size_t n)
{
    if (faults.empty()) return read(fd, buf, n);
    int e = faults.front();
    faults.pop_front();
    if (!e) return read(fd, buf, n);
    errno = e;
    return -1;
}

ssize_t FaultyRead(int fd, void *buf, size_t n) { return ReadFrom(read_faults, fd, buf, n); }

TEST(Files, InterruptedReadIsMadeAgainAndAReadErrorIsOne)
{
    TempDir d;
    std::string name = d.put("list", "1 C:\\A a\n");
    posix::syscalls t = posix::real_syscalls();
    t.read = FaultyRead;
    Calls calls(t);

    int h = -1;
    ASSERT_TRUE(os::open_file({name.c_str(), name.size()}, &h));
    char buf[64];
    size_t got = 0;
    read_faults = {EINTR, EINTR};
    ASSERT_TRUE(os::read_file(h, buf, sizeof buf, &got));
    EXPECT_EQ(std::string(buf, got), "1 C:\\A a\n");
    EXPECT_TRUE(read_faults.empty());
    read_faults = {EIO};
    EXPECT_FALSE(os::read_file(h, buf, sizeof buf, &got));
    EXPECT_EQ(got, 0u);
    // After the fault, the end of the file is an end again, not an error.
    EXPECT_TRUE(os::read_file(h, buf, sizeof buf, &got));
    EXPECT_EQ(got, 0u);
    os::close_file(h);
}

// Answers of the replaced flock call, in turn: an errno value to fail with.
std::deque<int> flock_faults;

int FaultyFlock(int, int)
{
    errno = flock_faults.empty() ? EIO : flock_faults.front();
    if (!flock_faults.empty()) flock_faults.pop_front();
    return -1;
}

// Only a file system that cannot lock lets a live run go on without the lock; every other
// failure is one to mend, and says what to change. An interrupted lock is tried again.
TEST(Lock, OnlyAFileSystemWithoutLocksLetsTheRunGoOn)
{
    TempDir d;
    std::string base = d.path + "\\";
    posix::syscalls t = posix::real_syscalls();
    t.flock = FaultyFlock;
    Calls calls(t);
    const struct {
        std::deque<int> faults;
        os::lock_result want;
        std::string err;
    } cases[] = {
        {{ENOLCK}, os::lock_result::unsupported, "cannot lock " + d.path + ": No locks available"},
        {{EOPNOTSUPP}, os::lock_result::unsupported,
         "cannot lock " + d.path + ": Operation not supported"},
        {{EINTR, EWOULDBLOCK}, os::lock_result::busy, ""},
        {{EIO}, os::lock_result::failed,
         "cannot lock " + d.path +
             ": Input/output error; check the base directory and the file system it is on"},
    };
    char err[512];
    for (const auto &c : cases) {
        flock_faults = c.faults;
        EXPECT_EQ(os::lock_board({base.c_str(), d.path.size()}, err, sizeof err), c.want)
            << c.err;
        EXPECT_EQ(std::string(err), c.err);
        EXPECT_TRUE(flock_faults.empty());
    }
    // A base directory that has gone is no file system without locks.
    std::string gone = d.path + "/gone";
    base = gone + "\\";
    EXPECT_EQ(os::lock_board({base.c_str(), gone.size()}, err, sizeof err),
              os::lock_result::failed);
    EXPECT_EQ(std::string(err), "cannot find " + base +
                                    ": no such directory; set VORIZA to the board's base "
                                    "directory");
}

// What the replaced start call was handed, and what it does.
std::vector<std::string> spawn_argv, spawn_envp;
std::string spawn_path;
int spawn_error;        // an errno value to fail with; 0 starts /bin/sh killing itself
int spawn_signal = 11;  // by this signal

int RecordingSpawn(pid_t *pid, const char *path, char *const argv[], char *const envp[])
{
    spawn_path = path;
    spawn_argv.clear();
    spawn_envp.clear();
    for (; *argv; argv++) spawn_argv.push_back(*argv);
    for (; *envp; envp++) spawn_envp.push_back(*envp);
    if (spawn_error) return spawn_error;
    std::string script = "kill -" + std::to_string(spawn_signal) + " $$";
    char sh[] = "/bin/sh", c[] = "-c";
    char *args[] = {sh, c, script.data(), nullptr};
    char *noenv[] = {nullptr};
    return posix_spawn(pid, "/bin/sh", nullptr, nullptr, args, noenv);
}

// The start of a 64-bit ELF program of this host whose one program header asks for the
// loader interp.
std::string Elf64Interp(const std::string &interp)
{
    Elf64_Ehdr h{};
    memcpy(h.e_ident, ELFMAG, SELFMAG);
    h.e_ident[EI_CLASS] = ELFCLASS64;
    const unsigned short one = 1;
    h.e_ident[EI_DATA] = *(const unsigned char *)&one == 1 ? ELFDATA2LSB : ELFDATA2MSB;
    h.e_ident[EI_VERSION] = EV_CURRENT;
    h.e_type = ET_EXEC;
    h.e_phoff = sizeof h;
    h.e_phentsize = sizeof(Elf64_Phdr);
    h.e_phnum = 1;
    Elf64_Phdr p{};
    p.p_type = PT_INTERP;
    p.p_offset = sizeof h + sizeof p;
    p.p_filesz = interp.size() + 1;
    return std::string((const char *)&h, sizeof h) + std::string((const char *)&p, sizeof p) +
           interp + '\0';
}

// The DOS tail and block of one call, as the sweep builds them.
struct Call {
    std::string fullname;
    size_t hostlen;
    std::vector<unsigned char> tail;
    std::string block;
    os::found_file found{};
    // The program as the sweep hands it on: with where the search found it (nowhere when
    // it found nothing).
    os::program prog()
    {
        char err[256];
        if (!os::find_first({fullname.c_str(), hostlen}, &found, err, sizeof err))
            found.where[0] = 0;
        return {{fullname.c_str(), hostlen}, &found, "rarudu.exe", tail.data(), block.data(),
                block.size()};
    }
};

Call MakeCall(const std::string &dir, const std::string &text)
{
    Call c{dir + "\\RARUDU.EXE", dir.size(), {}, {}};
    c.tail.push_back((unsigned char)text.size());
    c.tail.insert(c.tail.end(), text.begin(), text.end());
    c.tail.push_back('\r');
    c.block = std::string("A=1\0VORIZA=C:\\BBS\0\0\x01\0", 22) + "C:\\BBS\\RARUDU.EXE" + '\0';
    return c;
}

// A directory holding rarudu.exe, and the recording start call in place.
struct Run : testing::Test {
    TempDir d;
    std::string prog = d.put("rarudu.exe", "", 0755);
    Calls calls{[] {
        posix::syscalls t = posix::real_syscalls();
        t.spawn = RecordingSpawn;
        return t;
    }()};
};

TEST_F(Run, TailWordsAndBlockStringsReachTheChildAndItsEndIsTold)
{
    Call c = MakeCall(d.path, " /D C:\\MAIL\\GENERAL\\  50 /D30 /RX");
    os::ending end;
    char err[256];

    spawn_error = 0;
    spawn_signal = 11;
    ASSERT_EQ(os::run_program(c.prog(), &end, err, sizeof err), os::run_result::ran) << err;
    EXPECT_EQ(spawn_path, prog);  // the host name, found in its lower-case spelling
    EXPECT_EQ(spawn_argv, (std::vector<std::string>{"rarudu.exe", "/D", "C:\\MAIL\\GENERAL\\",
                                                    "50", "/D30", "/RX"}));
    EXPECT_EQ(spawn_envp, (std::vector<std::string>{"A=1", "VORIZA=C:\\BBS"}));
    EXPECT_TRUE(end.killed);
    EXPECT_FALSE(end.interrupt);
    EXPECT_EQ(end.number, 11);
    EXPECT_STREQ(end.cause, "signal 11 (Segmentation fault)");

    // An empty tail: the program's name alone. Ctrl-C's signal is the operator's.
    c = MakeCall(d.path, "");
    spawn_signal = SIGINT;
    ASSERT_EQ(os::run_program(c.prog(), &end, err, sizeof err), os::run_result::ran) << err;
    EXPECT_EQ(spawn_argv, (std::vector<std::string>{"rarudu.exe"}));
    EXPECT_TRUE(end.killed);
    EXPECT_TRUE(end.interrupt);
}

TEST_F(Run, FailedStartIsReportedWithItsReason)
{
    Call c = MakeCall(d.path, " /D");
    os::ending end;
    char err[256];
    const std::pair<int, std::string> cases[] = {
        {E2BIG, "Argument list too long"},
        {ENOEXEC, "Exec format error"},
        {EACCES, "Permission denied"},
    };
    for (const auto &[e, why] : cases) {
        spawn_error = e;
        EXPECT_NE(os::run_program(c.prog(), &end, err, sizeof err), os::run_result::ran);
        EXPECT_EQ(std::string(err), "cannot run " + prog + ": " + why);
        EXPECT_FALSE(end.killed);
    }
    spawn_error = 0;

    // The program is there, yet the start says ENOENT: what it names to start it is
    // missing, and the report names that; a program that names nothing keeps the plain
    // reason. (The file is read only after such a failure.)
    std::string mid = d.put("mid", "#!/no/such\n", 0755);
    const std::pair<std::string, std::string> missing[] = {
        {"#!/no/such -x\nexit\n", "its interpreter /no/such is missing"},
        {"#!/no/such", "its interpreter /no/such is missing"},
        {"#!\t/bin/sh\r\n", "its interpreter /bin/sh\\r is missing (its first line ends in CR LF)"},
        {"#!" + mid + "\n",
         "its interpreter " + mid + " cannot be started: its interpreter /no/such is missing"},
        {Elf64Interp("/no/ld.so"), "its program loader /no/ld.so is missing"},
        {"#!/" + std::string(300, 'x') + "\n", "No such file or directory"},
        {"plain text\n", "No such file or directory"},
    };
    spawn_error = ENOENT;
    for (const auto &[text, why] : missing) {
        d.put("rarudu.exe", text, 0755);
        EXPECT_NE(os::run_program(c.prog(), &end, err, sizeof err), os::run_result::ran);
        EXPECT_EQ(std::string(err), "cannot run " + prog + ": " + why);
    }
    spawn_error = 0;

    // A name that maps to nothing never reaches the start call.
    spawn_path.clear();
    c.fullname = d.path + "\\NONE.EXE";
    EXPECT_NE(os::run_program(c.prog(), &end, err, sizeof err), os::run_result::ran);
    EXPECT_EQ(std::string(err), "cannot run " + c.fullname + ": No such file or directory");
    EXPECT_EQ(spawn_path, "");
}

// The terminal's calls, counted, with tcsetattr refused.
int gets, sets;
std::deque<int> key_faults;  // as read_faults, for the key-byte read

int CountingGet(int fd, struct termios *t)
{
    gets++;
    return tcgetattr(fd, t);
}

int RefusingSet(int, int, const struct termios *)
{
    sets++;
    errno = EIO;
    return -1;
}

ssize_t FaultyKey(int fd, void *buf, size_t n) { return ReadFrom(key_faults, fd, buf, n); }

// Standard input is a terminal (a pseudo-terminal) that refuses every mode change: keys
// are still read; an interrupted read is made again, one with no byte yet waits for it,
// and EIO, a terminal's hang-up, ends the input.
TEST(Console, RefusedModesInterruptedReadsAndHangup)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int saved = dup(0);
    ASSERT_EQ(dup2(slave, 0), 0);
    posix::syscalls t = posix::real_syscalls();
    t.tcgetattr = CountingGet;
    t.tcsetattr = RefusingSet;
    t.read_key = FaultyKey;
    Calls calls(t);

    os::console_init();
    EXPECT_GE(gets, 1);
    EXPECT_GE(sets, 1);  // the keyboard mode was asked for, and refused
    EXPECT_FALSE(os::key_waiting());

    // The terminal stayed in its own line mode: a key is there once its line is.
    ASSERT_EQ(write(master, "yn\n", 3), 3);
    unsigned char key = 0;
    EXPECT_TRUE(os::key_waiting());
    key_faults = {EINTR, EAGAIN, 0};
    ASSERT_TRUE(os::read_key(&key));
    EXPECT_EQ(key, 'y');
    EXPECT_TRUE(key_faults.empty());
    EXPECT_FALSE(os::hung_up());

    key_faults = {EIO};
    EXPECT_FALSE(os::read_key(&key));
    EXPECT_TRUE(os::hung_up());
    EXPECT_FALSE(os::key_waiting());

    dup2(saved, 0);
    close(saved);
    close(slave);
    close(master);
}

// A tree of drives under a temporary directory (its physical path), the working directory
// somewhere in it for one test, and the default map and working directory back after it.
struct Drives : testing::Test {
    TempDir d;
    std::string r;
    char saved[4096];
    char err[512] = "";
    void SetUp() override
    {
        char buf[4096];
        ASSERT_TRUE(realpath(d.path.c_str(), buf));
        r = buf;
        ASSERT_TRUE(getcwd(saved, sizeof saved));
        for (const char *dir : {"/c", "/c/BBS", "/c/BBS/Mail", "/c/cd", "/c/cd/x", "/d",
                                "/d/Bin", "/out", "/host"})
            ASSERT_EQ(mkdir((r + dir).c_str(), 0755), 0) << dir;
        d.put("c/BBS/duzove.bbs", "1 C:\\A a\n");
        d.put("host/List", "2 C:\\B b\n");
        d.put("plain", "");
        ASSERT_EQ(symlink((r + "/c").c_str(), (r + "/link").c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(saved), 0);
        EXPECT_TRUE(posix::read_drives(nullptr, err, sizeof err));
    }
    void In(const std::string &dir) { ASSERT_EQ(chdir((r + dir).c_str()), 0) << dir; }
    std::string Root(int drive)
    {
        const char *p = posix::drives().root[drive];
        return p ? p : "(none)";
    }
};

TEST_F(Drives, GoodAndBadValues)
{
    struct Case {
        std::string value;
        std::string error;  // empty: taken, with C: as root_c
        std::string root_c;
    };
    const Case cases[] = {
        {"", "", "/"},
        {"C=" + r + "/c", "", r + "/c"},
        {";c=" + r + "/c;;D=" + r + "/d;", "", r + "/c"},
        {"C=" + r + "/link/", "", r + "/c"},  // the physical path
        {"Y=" + r + "/d", "", "(none)"},
        {"C" + r, "MSGSWEEP_DRIVES: 'C" + r + "' is not LETTER=hostdir", ""},
        {"Z=/tmp", "MSGSWEEP_DRIVES: 'Z=/tmp': the drive is a letter from A to Y", ""},
        {"CD=/tmp", "MSGSWEEP_DRIVES: 'CD=/tmp': the drive is a letter from A to Y", ""},
        {"=/tmp", "MSGSWEEP_DRIVES: '=/tmp': the drive is a letter from A to Y", ""},
        {"C=tmp", "MSGSWEEP_DRIVES: 'C=tmp': the host directory must be absolute", ""},
        {"C=", "MSGSWEEP_DRIVES: 'C=': the host directory must be absolute", ""},
        {"C=/tmp;c=/", "MSGSWEEP_DRIVES: drive C: given twice", ""},
        {"C=" + r + "/none",
         "MSGSWEEP_DRIVES: drive C: " + r + "/none is no directory (No such file or directory)",
         ""},
        {"C=" + r + "/plain",
         "MSGSWEEP_DRIVES: drive C: " + r + "/plain is no directory (Not a directory)", ""},
        {"C=/" + std::string(os::path_size, 'x'),
         "MSGSWEEP_DRIVES: drive C: the host directory is too long", ""},
        {";;", "MSGSWEEP_DRIVES: no drive is given", ""},
    };
    for (const auto &c : cases) {
        err[0] = 0;
        bool ok = posix::read_drives(c.value.c_str(), err, sizeof err);
        EXPECT_EQ(ok, c.error.empty()) << c.value;
        EXPECT_EQ(err, c.error) << c.value;
        if (ok) {
            EXPECT_EQ(Root(2), c.root_c) << c.value;
        }
    }
}

// The current drive holds the working directory (the longest drive directory that does),
// its current directory is the path below that drive's directory, and every other drive's
// is its root; DOS names go through the map, host-form names never do.
TEST_F(Drives, CurrentDriveAndDirectoryAndWhereNamesLead)
{
    // A drive's current directory, or (none).
    auto dir = [](int drive) {
        char buf[4096];
        return std::string(os::current_dir(drive, buf, sizeof buf) ? buf : "(none)");
    };
    // Does the name open as the list file?
    auto opens = [](const std::string &name, size_t hostlen) {
        int h = -1;
        if (!os::open_file({name.c_str(), hostlen}, &h)) return false;
        os::close_file(h);
        return true;
    };
    os::found_file where;
    char buf[4096];
    const std::string cd = "C=" + r + "/c;D=" + r + "/c/cd";
    In("/c/BBS/Mail");
    ASSERT_TRUE(posix::read_drives(cd.c_str(), err, sizeof err));
    EXPECT_EQ(os::current_drive(), 2);
    EXPECT_EQ(dir(2), "BBS/Mail");  // the host's spelling
    EXPECT_EQ(dir(3), "");
    EXPECT_EQ(dir(4), "(none)");
    EXPECT_EQ(dir(os::no_drive), "(none)");
    // DOS names on the drives, a host-form name from the host's root.
    EXPECT_TRUE(opens("C:\\BBS\\DUZOVE.BBS", 0));
    EXPECT_TRUE(opens("\\BBS\\DUZOVE.BBS", 0));
    EXPECT_TRUE(os::find_first({"D:\\X", 0}, &where, buf, sizeof buf));
    EXPECT_FALSE(os::find_first({"C:\\HOST", 0}, &where, buf, sizeof buf));
    std::string hostdir = r + "/host";
    EXPECT_TRUE(opens(hostdir + "\\LIST", hostdir.size()));
    // ".." of DOS text stops at C:'s root, two directories above the working directory.
    EXPECT_TRUE(opens("..\\..\\..\\..\\BBS\\DUZOVE.BBS", 0));
    EXPECT_TRUE(opens("C:..\\..\\..\\BBS\\DUZOVE.BBS", 0));
    EXPECT_TRUE(opens("..\\DUZOVE.BBS", 0));

    // Inside D:'s directory, which lies inside C:'s: D: is current.
    In("/c/cd/x");
    ASSERT_TRUE(posix::read_drives(cd.c_str(), err, sizeof err));
    EXPECT_EQ(os::current_drive(), 3);
    EXPECT_EQ(dir(3), "x");
    EXPECT_EQ(dir(2), "");
    EXPECT_FALSE(os::find_first({"\\BBS", 0}, &where, buf, sizeof buf));  // \ is D:'s root now

    // On no drive: the working directory in host form; names without a drive letter on C:.
    In("/out");
    ASSERT_TRUE(posix::read_drives(("D=" + r + "/d;C=" + r + "/c").c_str(), err, sizeof err));
    EXPECT_EQ(os::current_drive(), os::no_drive);
    EXPECT_EQ(dir(os::no_drive), r + "/out");
    EXPECT_EQ(dir(2), "");
    EXPECT_TRUE(opens("\\BBS\\DUZOVE.BBS", 0));
    // ... and on the first drive of a map without C:.
    ASSERT_TRUE(posix::read_drives(("E=" + r + "/c;D=" + r + "/d").c_str(), err, sizeof err));
    EXPECT_TRUE(os::find_first({"\\BIN", 0}, &where, buf, sizeof buf));
}

// A host program on a drive of the map starts only when the sweep's user could not have
// written it: neither the file nor a directory from it up to its drive's root writable by
// that user, as found or with its links resolved; with more than one hard link, the file not
// writable; and never for a root sweep. Each case's verdict is asked of a child that runs as
// user 65534 (or as root), over a tree root owns, so the test needs root.
struct HostRule : Drives {
    // The verdicts of may_start for each path, asked as uid (65534 or 0) in a child:
    // "start", or the reason given.
    std::vector<std::string> Verdicts(uid_t uid, const std::vector<std::string> &paths,
                                      unsigned char *note = nullptr)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            if (uid != 0 && (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
                             setresuid(uid, uid, uid) != 0))
                _exit(3);
            std::string all;
            char why[8192];
            for (const auto &p : paths) {
                bool ok = posix::may_start(p.c_str(), note, why, sizeof why);
                all += (ok ? std::string("start") : std::string(why)) + '\n';
            }
            ssize_t n = write(fds[1], all.data(), all.size());
            _exit(n == (ssize_t)all.size() ? 0 : 4);
        }
        close(fds[1]);
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, (size_t)n);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::vector<std::string> lines;
        for (size_t at = 0, nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1)
            lines.push_back(got.substr(at, nl - at));
        return lines;
    }
};

TEST_F(HostRule, WritableFilesAndDirectoriesHardLinksAndRoot)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to ask as user 65534";
    ASSERT_EQ(chmod(d.path.c_str(), 0755), 0);
    for (const char *dir : {"/c/BIN", "/c/OPEN", "/c/OPEN/BIN", "/out/bin", "/c/MINE"})
        ASSERT_EQ(mkdir((r + dir).c_str(), 0755), 0) << dir;
    ASSERT_EQ(chmod((r + "/c/OPEN").c_str(), 0777), 0);
    ASSERT_EQ(chown((r + "/c/MINE").c_str(), 65534, 65534), 0);
    const std::string safe = d.put("c/BIN/rarudu.exe", "#!/bin/sh\n", 0755);
    const std::string inopen = d.put("c/OPEN/BIN/rarudu.exe", "#!/bin/sh\n", 0755);
    const std::string writable = d.put("c/BIN/open.exe", "#!/bin/sh\n", 0757);
    const std::string owned = d.put("c/MINE/rarudu.exe", "#!/bin/sh\n", 0755);
    const std::string outside = d.put("out/bin/rarudu.exe", "#!/bin/sh\n", 0755);
    const std::string outopen = d.put("out/bin/open.exe", "#!/bin/sh\n", 0757);
    const std::string outlinked = d.put("out/bin/linked.exe", "#!/bin/sh\n", 0757);
    ASSERT_EQ(link(outlinked.c_str(), (r + "/c/BIN/twin.exe").c_str()), 0);
    const std::string outlinked_safe = d.put("out/bin/linked-safe.exe", "#!/bin/sh\n", 0755);
    ASSERT_EQ(link(outlinked_safe.c_str(), (r + "/out/bin/twin-safe.exe").c_str()), 0);
    // A link on the drive to a program outside it, and one outside into the drive.
    ASSERT_EQ(symlink(outside.c_str(), (r + "/c/OPEN/out.exe").c_str()), 0);
    ASSERT_EQ(symlink(inopen.c_str(), (r + "/out/bin/in.exe").c_str()), 0);
    for (const std::string &w : {writable, outopen, outlinked})
        ASSERT_EQ(chmod(w.c_str(), 0757), 0) << w;
    ASSERT_EQ(chmod(owned.c_str(), 0555), 0);
    ASSERT_EQ(chown(owned.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(posix::read_drives(("C=" + r + "/c").c_str(), err, sizeof err)) << err;

    const std::string can = "the sweep's user can write ";
    struct Case {
        std::string path;
        std::string verdict;  // "start", or a part of the reason
    };
    const Case cases[] = {
        {safe, "start"},                                       // root's, 0755 all the way up
        {writable, can + writable},                            // the file itself
        {inopen, can + r + "/c/OPEN"},                         // a directory up the chain
        {owned, can + owned},                                  // 0555, but the user's own
        {outside, "start"},                                    // on no drive
        {outopen, "start"},                                    // writable, one link, no drive
        {outlinked, "it has 2 hard links"},                    // another is on drive C:
        {outlinked_safe, "start"},                             // two links, not writable
        {r + "/c/OPEN/out.exe", can + r + "/c/OPEN"},          // as found, on the drive
        {r + "/out/bin/in.exe", can + r + "/c/OPEN"},          // its links resolved
        {r + "/c/BIN/../BIN/rarudu.exe", "start"},
    };
    std::vector<std::string> paths;
    for (const auto &c : cases) paths.push_back(c.path);
    std::vector<std::string> got = Verdicts(65534, paths);
    ASSERT_EQ(got.size(), paths.size());
    for (size_t i = 0; i < got.size(); i++) {
        if (cases[i].verdict == "start") {
            EXPECT_EQ(got[i], "start") << cases[i].path;
        } else {
            EXPECT_NE(got[i].find(cases[i].verdict), std::string::npos)
                << cases[i].path << ": " << got[i];
            EXPECT_NE(got[i].find("install it outside the drive map"), std::string::npos)
                << got[i];
        }
    }

    // A root sweep starts none from a drive, and one outside as before.
    got = Verdicts(0, {safe, outside, r + "/out/bin/in.exe"});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[0].find("a sweep as root starts no host program from a drive of the map"),
              std::string::npos) << got[0];
    EXPECT_EQ(got[1], "start");
    EXPECT_NE(got[2].find("a sweep as root"), std::string::npos) << got[2];

    // Without a map there is no DOS side: everything starts.
    ASSERT_TRUE(posix::read_drives(nullptr, err, sizeof err));
    got = Verdicts(65534, {writable, inopen, outlinked});
    EXPECT_EQ(got, (std::vector<std::string>{"start", "start", "start"}));
}

// The verdict kept with the search's answer holds while the file and its directories are
// unchanged, and is made anew once one changes: a directory up the chain made writable.
TEST_F(HostRule, KeptVerdictFollowsAChangeUpTheChain)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to ask as user 65534";
    ASSERT_EQ(chmod(d.path.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((r + "/c/BIN").c_str(), 0755), 0);
    const std::string prog = d.put("c/BIN/rarudu.exe", "#!/bin/sh\n", 0755);
    ASSERT_TRUE(posix::read_drives(("C=" + r + "/c").c_str(), err, sizeof err)) << err;
    // The note is shared with the child: the verdict it keeps is seen by the next child.
    void *shared = mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    unsigned char *note = (unsigned char *)shared;
    EXPECT_EQ(Verdicts(65534, {prog, prog}, note), (std::vector<std::string>{"start", "start"}));
    ASSERT_EQ(chmod((r + "/c").c_str(), 0777), 0);
    std::vector<std::string> got = Verdicts(65534, {prog}, note);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("the sweep's user can write " + r + "/c;"), std::string::npos) << got[0];
    munmap(shared, 8192);
}

// The host's colon-separated PATH in DOS form: a DOS entry with a drive letter keeps its
// colon where the letter names a drive of the map, or a backslash follows; else the letter
// is an entry of its own, and the operator is told.
TEST(Env, SearchPathInDosForm)
{
    const char *saved = getenv("PATH");
    std::string keep = saved ? saved : "";
    struct Case {
        std::string drives;  // MSGSWEEP_DRIVES
        std::string path;
        std::string dos;   // (empty: not compared)
        std::string note;  // what the settings say of it
    };
    const Case cases[] = {
        {"", "/usr/local/bin:/usr/bin", "/usr/local/bin;/usr/bin", ""},
        {"", "bin::/opt/x", "bin;.;/opt/x", ""},
        {"", "C:\\TOOLS:d:\\BIN:/usr/bin", "C:\\TOOLS;d:\\BIN;/usr/bin", ""},
        {"", "C:/usr/bin:D:", "C:/usr/bin;D;.",
         "PATH: D: is taken as two entries, D and . (there is no drive D:)"},
        {"", "1:\\x", "1;\\x", ""},
        {"", "a;b:x", "x", ""},
        {"", "/bin:c:BIN:D:BIN:E:x", "/bin;c:BIN;D;BIN;E;x",
         "PATH: D:BIN is taken as two entries, D and BIN (there is no drive D:)"},
        {"C=/;D=/", "/bin:d:BIN:D:/opt:d:", "/bin;d:BIN;D:/opt;d:", ""},
        {"D=/", "C:BIN:D:BIN", "C;BIN;D:BIN",
         "PATH: C:BIN is taken as two entries, C and BIN (there is no drive C:)"},
        {"", "x:" + std::string(70, 'y'), "",
         "PATH: x:" + std::string(64, 'y') + "... is taken as two entries, x and " +
             std::string(64, 'y') + "... (there is no drive X:)"},
    };
    for (const auto &c : cases) {
        setenv("PATH", c.path.c_str(), 1);
        setenv("MSGSWEEP_DRIVES", c.drives.c_str(), 1);
        char note[512];
        ASSERT_TRUE(os::read_settings(note, sizeof note)) << c.drives;
        EXPECT_EQ(note, c.note) << c.path;
        char buf[256];
        EXPECT_EQ(os::search_path(buf, sizeof buf), os::path_list::found) << c.path;
        if (!c.dos.empty()) {
            EXPECT_EQ(buf, c.dos) << c.path;
        }
    }
    unsetenv("MSGSWEEP_DRIVES");
    char note[512];
    EXPECT_TRUE(os::read_settings(note, sizeof note));
    setenv("PATH", keep.c_str(), 1);
}

}  // namespace
