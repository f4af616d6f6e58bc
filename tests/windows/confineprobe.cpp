// SPDX-License-Identifier: MIT
// What the host lets an unprivileged user deny a child program besides more processes:
// tries each means and prints one line per result, "name: what happened". A probe for the
// DOS session's design (run under Wine or Windows by hand), not a test: it passes nothing.
//   confineprobe DIR   (DIR: a scratch directory it may write into)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <sddl.h>
#include <userenv.h>
#include <winioctl.h>

#include <cstdio>
#include <cwchar>

namespace {

void line(const char *name, const char *fmt, unsigned long v = 0)
{
    printf("%s: ", name);
    printf(fmt, v);
    printf("\n");
}

const wchar_t *scratch;  // the directory given

// Starts "cmd /c echo x> SCRATCH\NAME" with the token given (nullptr: with the attribute
// list given) and gives its exit code, or -1 with the error in *err; *wrote: whether the
// file appeared.
long run_child(HANDLE token, LPPROC_THREAD_ATTRIBUTE_LIST attrs, DWORD *err,
               const wchar_t *name = L"child.txt", bool *wrote = nullptr)
{
    wchar_t cmd[3 * MAX_PATH], file[2 * MAX_PATH];
    swprintf(file, 2 * MAX_PATH, L"%ls\\%ls", scratch, name);
    DeleteFileW(file);
    GetSystemDirectoryW(cmd, MAX_PATH);
    swprintf(cmd + wcslen(cmd), MAX_PATH, L"\\cmd.exe /c echo x> \"%ls\"", file);
    STARTUPINFOEXW si = {};
    si.StartupInfo.cb = attrs ? sizeof si : sizeof si.StartupInfo;
    si.lpAttributeList = attrs;
    PROCESS_INFORMATION pi;
    DWORD flags = CREATE_NO_WINDOW | (attrs ? EXTENDED_STARTUPINFO_PRESENT : 0);
    BOOL ok = token ? CreateProcessAsUserW(token, nullptr, cmd, nullptr, nullptr, FALSE, flags,
                                           nullptr, nullptr, &si.StartupInfo, &pi)
                    : CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, flags, nullptr,
                                     nullptr, &si.StartupInfo, &pi);
    if (!ok) {
        *err = GetLastError();
        return -1;
    }
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (wrote) *wrote = GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (long)code;
}

void restricted_token()
{
    HANDLE self, restricted;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &self)) {
        line("restricted token", "cannot open own token, error %lu", GetLastError());
        return;
    }
    // Every privilege but SeChangeNotify dropped; the user's groups deny-only for
    // Administrators; the restricting SIDs the user's own.
    unsigned char admins[SECURITY_MAX_SID_SIZE];
    DWORD n = sizeof admins;
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &n);
    SID_AND_ATTRIBUTES deny = {admins, 0};
    // The one restricting SID RESTRICTED: Windows then checks every access twice, and a
    // directory that does not grant RESTRICTED is closed to the child.
    unsigned char rsid[SECURITY_MAX_SID_SIZE];
    n = sizeof rsid;
    CreateWellKnownSid(WinRestrictedCodeSid, nullptr, rsid, &n);
    SID_AND_ATTRIBUTES restrict_to = {rsid, 0};
    if (!CreateRestrictedToken(self, DISABLE_MAX_PRIVILEGE, 1, &deny, 0, nullptr, 1, &restrict_to,
                               &restricted)) {
        line("restricted token", "CreateRestrictedToken failed, error %lu", GetLastError());
        CloseHandle(self);
        return;
    }
    line("restricted token", "CreateRestrictedToken succeeded; IsTokenRestricted says %lu",
         IsTokenRestricted(restricted));
    DWORD err = 0;
    bool wrote = false;
    long code = run_child(restricted, nullptr, &err, L"restricted.txt", &wrote);
    if (code < 0)
        line("restricted token", "CreateProcessAsUserW with it failed, error %lu", err);
    else
        printf("restricted token: CreateProcessAsUserW ran the child, exit %ld; its file in the "
               "scratch directory (which grants RESTRICTED nothing) %s\n", code,
               wrote ? "was written" : "was not written");

    // Low integrity: a duplicate of the token at the low mandatory level.
    HANDLE low;
    if (DuplicateTokenEx(self, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &low)) {
        PSID sid = nullptr;
        ConvertStringSidToSidW(L"S-1-16-4096", &sid);
        TOKEN_MANDATORY_LABEL label = {{sid, SE_GROUP_INTEGRITY}};
        BOOL set = SetTokenInformation(low, TokenIntegrityLevel, &label,
                                       sizeof label + GetLengthSid(sid));
        line("low integrity", set ? "SetTokenInformation(TokenIntegrityLevel, low) succeeded"
                                  : "SetTokenInformation(TokenIntegrityLevel) failed, error %lu",
             set ? 0 : GetLastError());
        if (set) {
            code = run_child(low, nullptr, &err, L"low.txt", &wrote);
            if (code < 0)
                line("low integrity", "CreateProcessAsUserW failed, error %lu", err);
            else
                printf("low integrity: CreateProcessAsUserW ran the child, exit %ld; its file in the "
                       "(medium-integrity) scratch directory %s\n", code,
                       wrote ? "was written" : "was not written");
        }
        LocalFree(sid);
        CloseHandle(low);
    }
    CloseHandle(restricted);
    CloseHandle(self);
}

void app_container()
{
    HMODULE ue = LoadLibraryW(L"userenv.dll");
    using create_t = HRESULT(WINAPI *)(PCWSTR, PCWSTR, PCWSTR, PSID_AND_ATTRIBUTES, DWORD, PSID *);
    using derive_t = HRESULT(WINAPI *)(PCWSTR, PSID *);
    auto create = ue ? (create_t)(void *)GetProcAddress(ue, "CreateAppContainerProfile") : nullptr;
    auto derive = ue ? (derive_t)(void *)GetProcAddress(ue, "DeriveAppContainerSidFromAppContainerName") : nullptr;
    if (!create || !derive) {
        line("AppContainer", "userenv.dll lacks CreateAppContainerProfile or DeriveAppContainerSid...");
        return;
    }
    PSID sid = nullptr;
    HRESULT hr = create(L"msgsweep.probe", L"msgsweep probe", L"msgsweep probe", nullptr, 0, &sid);
    line("AppContainer", "CreateAppContainerProfile: HRESULT 0x%08lx", (unsigned long)hr);
    if (FAILED(hr)) {
        hr = derive(L"msgsweep.probe", &sid);
        line("AppContainer", "DeriveAppContainerSidFromAppContainerName: HRESULT 0x%08lx",
             (unsigned long)hr);
        if (FAILED(hr)) return;
    }
    SECURITY_CAPABILITIES caps = {sid, nullptr, 0, 0};  // no capability: no network
    unsigned char buf[256];
    SIZE_T size = sizeof buf;
    auto *attrs = (LPPROC_THREAD_ATTRIBUTE_LIST)buf;
    if (!InitializeProcThreadAttributeList(attrs, 1, 0, &size) ||
        !UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_SECURITY_CAPABILITIES, &caps,
                                   sizeof caps, nullptr, nullptr)) {
        line("AppContainer", "PROC_THREAD_ATTRIBUTE_SECURITY_CAPABILITIES refused, error %lu",
             GetLastError());
        return;
    }
    DWORD err = 0;
    long code = run_child(nullptr, attrs, &err);
    if (code < 0)
        line("AppContainer", "CreateProcessW in the container failed, error %lu", err);
    else
        line("AppContainer", "CreateProcessW in the container ran the child, exit %lu", (unsigned long)code);
    DeleteProcThreadAttributeList(attrs);
}

void links(const wchar_t *dir)
{
    wchar_t target[MAX_PATH], link[MAX_PATH], probe[MAX_PATH];
    swprintf(target, MAX_PATH, L"%ls\\target", dir);
    swprintf(link, MAX_PATH, L"%ls\\symlink", dir);
    CreateDirectoryW(target, nullptr);
    BOOL ok = CreateSymbolicLinkW(link, target, SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged */);
    DWORD err = GetLastError();
    DWORD attr = GetFileAttributesW(link);
    printf("directory symbolic link: CreateSymbolicLinkW %s (error %lu); the link %s\n",
           ok ? "succeeded" : "failed", ok ? 0ul : err,
           attr == INVALID_FILE_ATTRIBUTES ? "does not exist"
           : (attr & FILE_ATTRIBUTE_REPARSE_POINT) ? "exists as a reparse point" : "exists, no reparse point");

    // A junction: an empty directory made a mount point by FSCTL_SET_REPARSE_POINT.
    swprintf(link, MAX_PATH, L"%ls\\junction", dir);
    CreateDirectoryW(link, nullptr);
    HANDLE h = CreateFileW(link, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        printf("junction: cannot open the directory, error %lu\n", GetLastError());
        return;
    }
    swprintf(probe, MAX_PATH, L"\\??\\%ls", target);
    size_t sub = wcslen(probe) * 2;
    unsigned char rb[4096] = {};
    auto *r = (DWORD *)rb;
    r[0] = IO_REPARSE_TAG_MOUNT_POINT;
    auto *w = (WORD *)(rb + 8);
    w[0] = 0;                       // substitute name offset
    w[1] = (WORD)sub;               // its length
    w[2] = (WORD)(sub + 2);         // print name offset
    w[3] = 0;                       // its length
    memcpy(rb + 16, probe, sub + 2);
    ((WORD *)(rb + 4))[0] = (WORD)(8 + sub + 2 + 2);  // data length
    DWORD got;
    BOOL set = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, rb, (DWORD)(8 + 8 + sub + 4), nullptr, 0, &got, nullptr);
    printf("junction: FSCTL_SET_REPARSE_POINT %s (error %lu)\n", set ? "succeeded" : "failed",
           set ? 0ul : GetLastError());
    CloseHandle(h);
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) return 2;
    scratch = argv[1];
    printf("wine: %s\n", GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") ? "yes" : "no");
    restricted_token();
    app_container();
    links(argv[1]);
    return 0;
}
