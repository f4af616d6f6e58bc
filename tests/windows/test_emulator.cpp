// SPDX-License-Identifier: MIT
// The Windows emulator pieces of the DOS session, run under Wine: finding DOSBox, the job
// that ends the emulator with its parent and lets it start nothing, the waits, the private
// directory's access list and the removal of stale ones, and the built DOSBox run headless.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <aclapi.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "win32/dirnames.h"
#include "win32/emulator.h"

namespace em = win32::emulator;

namespace {

std::wstring helper()
{
    wchar_t self[1024];
    DWORD n = GetModuleFileNameW(nullptr, self, 1024);
    std::wstring s(self, n);
    return s.substr(0, s.find_last_of(L'\\') + 1) + L"emuhelper.exe";
}

// A fresh directory of the test's own under the temporary directory, removed at its end.
struct scratch {
    std::wstring path;
    scratch()
    {
        wchar_t t[MAX_PATH];
        GetTempPathW(MAX_PATH, t);
        wchar_t name[64];
        static int made = 0;
        swprintf(name, 64, L"emutest-%lu-%d", GetCurrentProcessId(), ++made);
        path = std::wstring(t) + name;
        EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    }
    ~scratch() { remove_all(path); }
    static void remove_all(const std::wstring &d)
    {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((d + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring n = fd.cFileName;
                if (n == L"." || n == L"..") continue;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    remove_all(d + L"\\" + n);
                else
                    DeleteFileW((d + L"\\" + n).c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(d.c_str());
    }
};

// Wine runs the tests; Windows itself enforces what Wine does not (see the cases).
bool under_wine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool exists(const std::wstring &p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string read(const std::wstring &p)
{
    HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "";
    char buf[4096];
    DWORD n = 0;
    ReadFile(h, buf, sizeof buf, &n, nullptr);
    CloseHandle(h);
    return std::string(buf, n);
}

std::wstring wide(const std::string &s)
{
    wchar_t buf[2048];
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), buf, 2048);
    return std::wstring(buf, n > 0 ? n : 0);
}

// Starts the helper as a plain child (no job): the test's stand-in for msgsweep.exe.
PROCESS_INFORMATION plain_start(const std::wstring &args)
{
    std::wstring exe = helper();
    std::wstring line = L"\"" + exe + L"\" " + args;
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    EXPECT_TRUE(CreateProcessW(exe.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    return pi;
}

// Waits for dir\name, written by a helper, and gives its text.
std::string await(const std::wstring &dir, const wchar_t *name, const PROCESS_INFORMATION *pi)
{
    em::process watched = {nullptr, pi ? pi->hProcess : nullptr, 0};
    em::waited w = em::wait_for_file(dir.c_str(), name, 60000, pi ? &watched : nullptr);
    EXPECT_EQ(w, em::waited::appeared) << "waiting for " << std::string(name, name + wcslen(name));
    return read(dir + L"\\" + name);
}

void kill_tree_root(const PROCESS_INFORMATION &pi, bool taskkill)
{
    if (taskkill) {
        wchar_t line[128];
        swprintf(line, 128, L"taskkill.exe /F /PID %lu", pi.dwProcessId);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION k;
        ASSERT_TRUE(CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                   nullptr, nullptr, &si, &k));
        WaitForSingleObject(k.hProcess, 60000);
        CloseHandle(k.hThread);
        CloseHandle(k.hProcess);
    } else {
        ASSERT_TRUE(TerminateProcess(pi.hProcess, 9));
    }
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
}

// Sets or (nullptr) unsets an environment variable for this test, put back at its end.
struct env_set {
    std::wstring name, old;
    bool had;
    env_set(const wchar_t *n, const wchar_t *v) : name(n)
    {
        wchar_t buf[32768];
        DWORD k = GetEnvironmentVariableW(n, buf, 32768);
        had = k > 0 && k < 32768;
        if (had) old = buf;
        SetEnvironmentVariableW(n, v);
    }
    ~env_set() { SetEnvironmentVariableW(name.c_str(), had ? old.c_str() : nullptr); }
};

void touch(const std::wstring &p)
{
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST(Emulator, FindsDosboxWhereTheSettingPathOrInstallerPutIt)
{
    scratch s;
    const std::wstring bin = s.path + L"\\bin", pf86 = s.path + L"\\pf86", pf = s.path + L"\\pf";
    CreateDirectoryW(bin.c_str(), nullptr);
    for (const std::wstring &root : {pf86, pf}) {
        CreateDirectoryW(root.c_str(), nullptr);
        CreateDirectoryW((root + L"\\DOSBox-0.74-3").c_str(), nullptr);
        touch(root + L"\\DOSBox-0.74-3\\DOSBox.exe");
    }
    touch(bin + L"\\dosbox.exe");
    touch(bin + L"\\mydosbox.exe");
    const std::wstring unset = L"<unset>";
    struct find_case {
        std::wstring setting, path, pf86, pf;
        std::wstring want;       // empty: not found
        const char *message;     // a part of the failure line
    } cases[] = {
        {bin + L"\\mydosbox.exe", bin, pf86, pf, bin + L"\\mydosbox.exe", nullptr},
        {L"mydosbox.exe", L"relative;" + bin, unset, unset, bin + L"\\mydosbox.exe", nullptr},
        {s.path + L"\\none.exe", bin, pf86, pf, L"", "MSGSWEEP_DOSBOX names"},
        {L"none.exe", bin, pf86, pf, L"", "not found along PATH"},
        {unset, bin + L"\\", pf86, pf, bin + L"\\dosbox.exe", nullptr},
        {unset, L"", pf86, pf, pf86 + L"\\DOSBox-0.74-3\\DOSBox.exe", nullptr},
        {unset, L"", unset, pf, pf + L"\\DOSBox-0.74-3\\DOSBox.exe", nullptr},
        {unset, L"bin", unset, s.path, L"", "MSGSWEEP_DOSBOX"},
        {unset, L"", unset, unset, L"", "DOSBox-0.74-3"},
    };
    auto v = [&](const std::wstring &x) { return x == unset ? nullptr : x.c_str(); };
    int i = 0;
    for (const find_case &c : cases) {
        env_set a(L"MSGSWEEP_DOSBOX", v(c.setting)), b(L"PATH", v(c.path)),
            d(L"ProgramFiles(x86)", v(c.pf86)), e(L"ProgramFiles", v(c.pf));
        wchar_t out[em::path_max];
        char err[512] = "";
        bool found = em::find_dosbox(out, em::path_max, err, sizeof err);
        EXPECT_EQ(found, !c.want.empty()) << "case " << i << ": " << err;
        if (found) {
            EXPECT_EQ(std::wstring(out), c.want) << "case " << i;
        }
        if (c.message) {
            EXPECT_NE(std::string(err).find(c.message), std::string::npos) << "case " << i << ": " << err;
        }
        i++;
    }
}

TEST(Emulator, EndsWithItsParentHoweverThatIsKilled)
{
    for (bool taskkill : {false, true}) {
        scratch s;
        PROCESS_INFORMATION parent = plain_start(L"parent \"" + s.path + L"\"");
        DWORD pid = std::strtoul(await(s.path, L"child", &parent).c_str(), nullptr, 10);
        ASSERT_NE(pid, 0u);
        // The child runs: it has written its own file.
        await(s.path + L"\\c", L"ready", nullptr);
        HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        ASSERT_NE(child, nullptr) << "the emulator stand-in has ended too early";
        kill_tree_root(parent, taskkill);
        CloseHandle(parent.hProcess);
        EXPECT_EQ(WaitForSingleObject(child, 60000), WAIT_OBJECT_0)
            << (taskkill ? "taskkill /F" : "TerminateProcess") << " of the parent left the emulator";
        TerminateProcess(child, 9);  // a leftover would hold the test's output open
        CloseHandle(child);
    }
}

TEST(Emulator, StartsNoProgramOfItsOwn)
{
    scratch s;
    em::process p;
    char err[512];
    ASSERT_TRUE(em::start(helper().c_str(), (L"spawn \"" + s.path + L"\"").c_str(), nullptr,
                          nullptr, &p, err, sizeof err)) << err;
    EXPECT_EQ(em::wait_for_file(s.path.c_str(), L"spawn", 60000, nullptr), em::waited::appeared);
    // Windows refuses the start (the job's limit of one process). Wine 8 does not enforce
    // that limit; the program it starts is in the job, and so ends with it.
    const std::string said = read(s.path + L"\\spawn");
    if (under_wine())
        EXPECT_TRUE(said == "refused" || said == "started in the job") << said;
    else
        EXPECT_EQ(said.substr(0, 7), "refused") << said;
    em::end(&p);
}

TEST(Emulator, InheritsNoHandleButItsStandardOnes)
{
    scratch s;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE ev = CreateEventW(&inherit, TRUE, TRUE, nullptr);
    ASSERT_NE(ev, nullptr);
    em::process p;
    char err[512];
    std::wstring args = L"handle " + std::to_wstring((ULONG_PTR)ev) + L" \"" + s.path + L"\"";
    ASSERT_TRUE(em::start(helper().c_str(), args.c_str(), nullptr, nullptr, &p, err, sizeof err)) << err;
    EXPECT_EQ(em::wait_for_file(s.path.c_str(), L"handle", 60000, nullptr), em::waited::appeared);
    EXPECT_EQ(read(s.path + L"\\handle"), "closed") << "an inheritable handle of the parent reached the emulator";
    em::end(&p);
    // The same start without the job's handle list: the probe does see an inherited one.
    PROCESS_INFORMATION pi = {};
    std::wstring exe = helper();
    std::wstring line = L"\"" + exe + L"\" " + args;
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    DeleteFileW((s.path + L"\\handle").c_str());
    ASSERT_TRUE(CreateProcessW(exe.c_str(), buf.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(await(s.path, L"handle", &pi), "open");
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(ev);
}

TEST(Emulator, RunsIsEndedAndTellsWhyAWaitEnded)
{
    scratch s;
    em::process p;
    char err[512];
    ASSERT_TRUE(em::start(helper().c_str(), (L"wait \"" + s.path + L"\"").c_str(), s.path.c_str(),
                          nullptr, &p, err, sizeof err)) << err;
    EXPECT_EQ(em::wait_for_file(s.path.c_str(), L"ready", 60000, &p), em::waited::appeared);
    EXPECT_TRUE(em::alive(p));
    EXPECT_EQ(em::wait_for_file(s.path.c_str(), L"never", 300, &p), em::waited::timed_out);
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, p.pid);
    em::end(&p);
    EXPECT_EQ(p.handle, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    CloseHandle(h);

    ASSERT_TRUE(em::start(helper().c_str(), L"exit", nullptr, nullptr, &p, err, sizeof err)) << err;
    EXPECT_EQ(em::wait_for_file(s.path.c_str(), L"never", 60000, &p), em::waited::died);
    EXPECT_FALSE(em::alive(p));
    em::end(&p);

    EXPECT_FALSE(em::start((s.path + L"\\none.exe").c_str(), L"", nullptr, nullptr, &p, err, sizeof err));
    EXPECT_NE(std::string(err).find("cannot start"), std::string::npos) << err;
}

TEST(Emulator, PrivateDirectoryIsTheUsersAlone)
{
    scratch s;
    em::private_dir d;
    char err[512];
    ASSERT_TRUE(em::make_private_dir(s.path.c_str(), &d, err, sizeof err)) << err;
    std::wstring path = d.path;
    EXPECT_EQ(path.rfind(s.path + L"\\msgsweep-dos.", 0), 0u);
    EXPECT_EQ(path.size(), s.path.size() + 1 + 13 + 6);
    EXPECT_TRUE(exists(path + L"\\lock"));

    // Owner the user; every access the DACL allows is the user's, or under Wine also
    // SYSTEM's. Windows keeps the DACL given: protected, the user's one entry. Wine 8 keeps
    // no DACL given to a directory: it reports one of its own, made from the Unix mode bits.
    PACL dacl = nullptr;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION,
                                    &owner, nullptr, &dacl, nullptr, &sd),
              (DWORD)ERROR_SUCCESS);
    unsigned char tu[256];
    DWORD n;
    HANDLE token;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, tu, sizeof tu, &n));
    CloseHandle(token);
    PSID user = ((TOKEN_USER *)tu)->User.Sid;
    EXPECT_TRUE(EqualSid(owner, user));
    ASSERT_NE(dacl, nullptr);
    unsigned char system_sid[SECURITY_MAX_SID_SIZE];
    DWORD ss = sizeof system_sid;
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system_sid, &ss));
    for (DWORD i = 0; i < dacl->AceCount; i++) {
        void *ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        auto *allowed = (ACCESS_ALLOWED_ACE *)ace;
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID who = &allowed->SidStart;
        EXPECT_TRUE(EqualSid(who, user) || (under_wine() && EqualSid(who, system_sid)))
            << "entry " << i << " allows another";
    }
    if (!under_wine()) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD rev;
        GetSecurityDescriptorControl(sd, &control, &rev);
        EXPECT_TRUE(control & SE_DACL_PROTECTED);
        EXPECT_EQ(dacl->AceCount, 1);
    }
    LocalFree(sd);

    // While it is held, nothing else opens the lock.
    HANDLE other = CreateFileW((path + L"\\lock").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);

    CreateDirectoryW((path + L"\\drive").c_str(), nullptr);
    touch(path + L"\\drive\\FILE.TXT");
    em::remove_private_dir(&d);
    EXPECT_FALSE(exists(path));
}

TEST(Emulator, RemovesAStaleDirectoryButNotAHeldOne)
{
    scratch s, out1, out2;
    PROCESS_INFORMATION held = plain_start(L"holddir \"" + s.path + L"\" \"" + out1.path + L"\"");
    PROCESS_INFORMATION killed = plain_start(L"holddir \"" + s.path + L"\" \"" + out2.path + L"\"");
    std::wstring held_dir = wide(await(out1.path, L"held", &held));
    std::wstring stale_dir = wide(await(out2.path, L"held", &killed));
    ASSERT_TRUE(exists(held_dir));
    ASSERT_TRUE(exists(stale_dir));
    touch(stale_dir + L"\\left.txt");
    kill_tree_root(killed, false);
    CloseHandle(killed.hProcess);
    // One that a session was making when it was killed, before its lock.
    const std::wstring unlocked = s.path + L"\\msgsweep-dos.abc123";
    ASSERT_TRUE(CreateDirectoryW(unlocked.c_str(), nullptr));
    // Not one of the session's: left alone.
    const std::wstring other = s.path + L"\\msgsweep-dos.notours";
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));

    em::private_dir d;
    char err[512];
    ASSERT_TRUE(em::make_private_dir(s.path.c_str(), &d, err, sizeof err)) << err;
    EXPECT_FALSE(exists(stale_dir)) << "a killed session's directory stayed";
    EXPECT_FALSE(exists(unlocked));
    EXPECT_TRUE(exists(held_dir)) << "a live session's directory was removed";
    EXPECT_TRUE(exists(held_dir + L"\\lock"));
    EXPECT_TRUE(exists(other));
    EXPECT_TRUE(exists(d.path));

    kill_tree_root(held, false);
    CloseHandle(held.hProcess);
    EXPECT_EQ(em::remove_stale_dirs(s.path.c_str()), 1);
    EXPECT_FALSE(exists(held_dir));
    EXPECT_TRUE(exists(d.path)) << "this session's own directory was removed as stale";
    em::remove_private_dir(&d);
}

// The Windows path of a Unix one, on Wine's drive Z:.
std::wstring on_z(std::string unix_path)
{
    while (!unix_path.empty() && (unix_path.back() == '\n' || unix_path.back() == '\r')) unix_path.pop_back();
    for (char &c : unix_path)
        if (c == '/') c = '\\';
    return L"Z:" + wide(unix_path);
}

void write(const std::wstring &p, const std::string &text)
{
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD w;
    WriteFile(h, text.data(), (DWORD)text.size(), &w, nullptr);
    CloseHandle(h);
}

std::string ansi(const std::wstring &s)
{
    char buf[2048];
    WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, buf, sizeof buf, nullptr, nullptr);
    return buf;
}

// The built dosbox.exe (its path from DOSBOX_WIN_PATH_FILE), or empty.
std::wstring built_dosbox()
{
    const char *pathfile = std::getenv("DOSBOX_WIN_PATH_FILE");
    return pathfile ? on_z(read(on_z(pathfile))) : L"";
}

// Runs the built DOSBox headless in its job, in a private directory, with the autoexec
// commands given (the last "exit"), and waits for dir\done to appear and DOSBox to end.
void run_dosbox(const std::wstring &exe, const std::string &autoexec, const std::wstring &done_dir,
                const wchar_t *done)
{
    em::private_dir d;
    char err[512];
    ASSERT_TRUE(em::make_private_dir(nullptr, &d, err, sizeof err)) << err;
    std::wstring dir = d.path;
    std::wstring conf = dir + L"\\dosbox.conf";
    write(conf, "[sdl]\r\noutput=surface\r\n[mixer]\r\nnosound=true\r\n[midi]\r\nmpu401=none\r\n"
                "mididevice=none\r\n[autoexec]\r\n" + autoexec);
    env_set video(L"SDL_VIDEODRIVER", L"dummy"), audio(L"SDL_AUDIODRIVER", L"dummy");
    em::process p;
    ASSERT_TRUE(em::start(exe.c_str(), (L"-noconsole -conf \"" + conf + L"\"").c_str(), dir.c_str(),
                          nullptr, &p, err, sizeof err)) << err;
    EXPECT_EQ(em::wait_for_file(done_dir.c_str(), done, 120000, &p), em::waited::appeared)
        << read(dir + L"\\stderr.txt");
    EXPECT_EQ(WaitForSingleObject((HANDLE)p.handle, 120000), WAIT_OBJECT_0) << "DOSBox did not end by itself";
    DWORD code = 99;
    GetExitCodeProcess((HANDLE)p.handle, &code);
    EXPECT_EQ(code, 0u);
    em::end(&p);
    em::remove_private_dir(&d);
    EXPECT_FALSE(exists(dir));
}

TEST(Emulator, RunsTheBuiltDosboxHeadlessInItsJob)
{
    std::wstring exe = built_dosbox();
    if (exe.empty()) GTEST_SKIP() << "DOSBOX_WIN_PATH_FILE is not set";
    ASSERT_TRUE(exists(exe)) << "no dosbox.exe built";
    scratch s;
    run_dosbox(exe, "mount c \"" + ansi(s.path) + "\"\r\nc:\r\necho done> DONE.TXT\r\nexit\r\n", s.path,
               L"DONE.TXT");
}

// DOSBox's own names for long ones, through the copy it makes of each file into a drive of
// 8.3 names: each copy holds its long name.
TEST(Emulator, NamesLongEntriesAsTheBuiltDosboxDoes)
{
    std::wstring exe = built_dosbox();
    if (exe.empty()) GTEST_SKIP() << "DOSBOX_WIN_PATH_FILE is not set";
    scratch src, dst;
    std::vector<std::wstring> names = {L"Program Files", L"Program Files (x86)", L"ProgramData",
                                       L"long name.html", L"verylongname.txt", L"verylongname.doc",
                                       L"verylongother.txt", L".profile", L"a b", L"ab", L"x.tar.gz",
                                       L"readme.txt"};
    for (int i = 1; i <= 12; i++) names.push_back(L"documentation_" + std::to_wstring(i) + L".txt");
    for (const std::wstring &n : names) write(src.path + L"\\" + n, ansi(n));
    run_dosbox(exe, "mount c \"" + ansi(src.path) + "\"\r\nmount e \"" + ansi(dst.path) +
                        "\"\r\nc:\r\ncopy *.* e:\\\r\necho done> E:\\DONE.TXT\r\nexit\r\n",
               dst.path, L"DONE.TXT");
    int compared = 0;
    std::vector<win32::dos_short::slot> slots(64);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dst.path + L"\\*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        std::wstring copy = fd.cFileName;
        if (copy == L"." || copy == L".." || copy == L"DONE.TXT") continue;
        std::wstring longname = wide(read(dst.path + L"\\" + copy));
        char mine[win32::dos_short::name_size];
        ASSERT_TRUE(win32::dos_short::dosbox_name(src.path.c_str(), longname.c_str(), mine,
                                                  slots.data(), slots.size()));
        EXPECT_EQ(_wcsicmp(copy.c_str(), wide(mine).c_str()), 0)
            << ansi(longname) << ": DOSBox " << ansi(copy) << ", here " << mine;
        compared++;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    EXPECT_EQ(compared, (int)names.size());
}

}  // namespace
