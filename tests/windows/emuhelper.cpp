// SPDX-License-Identifier: MIT
// A stand-in for the emulator in the tests of dosrun/win32, and a parent of one: what it
// does is chosen by its first argument; each result is a file in the directory it is given.
//   wait DIR          writes DIR\ready, then waits to be killed
//   exit              ends at once
//   spawn DIR         tries to start a program of its own; DIR\spawn says "refused <error
//                     code>", "started in the job" or "started outside the job"
//   parent DIR        starts "emuhelper wait DIR\c" as the session starts the emulator;
//                     writes its process id to DIR\child, then waits to be killed
//   handle H DIR      DIR\handle says whether H (a handle value in decimal) is an open
//                     handle here of a signalled object (the test's event): "open" or "closed"
//   holddir BASE DIR  makes a private directory in BASE, writes its path to DIR\held,
//                     then waits to be killed
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "win32/emulator.h"

namespace {

// Writes text to dir\name: first to a temporary name, then renamed, so a reader that sees
// the name sees it whole.
void put(const wchar_t *dir, const wchar_t *name, const wchar_t *text)
{
    wchar_t tmp[1024], path[1024];
    swprintf(tmp, 1024, L"%ls\\%ls.tmp", dir, name);
    swprintf(path, 1024, L"%ls\\%ls", dir, name);
    HANDLE h = CreateFileW(tmp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) ExitProcess(3);
    char buf[2048];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf, nullptr, nullptr);
    DWORD w;
    WriteFile(h, buf, n > 0 ? (DWORD)n - 1 : 0, &w, nullptr);
    CloseHandle(h);
    MoveFileExW(tmp, path, MOVEFILE_REPLACE_EXISTING);
}

[[noreturn]] void wait_forever()
{
    for (;;) WaitForSingleObject(GetCurrentProcess(), INFINITE);
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) return 2;
    const wchar_t *mode = argv[1];
    wchar_t self[1024];
    GetModuleFileNameW(nullptr, self, 1024);
    if (!wcscmp(mode, L"exit")) return 0;
    if (argc < 3) return 2;
    if (!wcscmp(mode, L"wait")) {
        wchar_t pid[32];
        swprintf(pid, 32, L"%lu", GetCurrentProcessId());
        put(argv[2], L"ready", pid);
        wait_forever();
    }
    if (!wcscmp(mode, L"spawn")) {
        wchar_t line[1100];
        swprintf(line, 1100, L"\"%ls\" exit", self);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi;
        if (CreateProcessW(self, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            BOOL in_job = FALSE;
            IsProcessInJob(pi.hProcess, nullptr, &in_job);
            TerminateProcess(pi.hProcess, 0);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            put(argv[2], L"spawn", in_job ? L"started in the job" : L"started outside the job");
        } else {
            wchar_t msg[64];
            swprintf(msg, 64, L"refused %lu", GetLastError());
            put(argv[2], L"spawn", msg);
        }
        return 0;
    }
    if (!wcscmp(mode, L"parent")) {
        wchar_t args[1100], sub[1100];
        swprintf(sub, 1100, L"%ls\\c", argv[2]);
        CreateDirectoryW(sub, nullptr);
        swprintf(args, 1100, L"wait \"%ls\"", sub);
        win32::emulator::process p;
        char err[512];
        if (!win32::emulator::start(self, args, nullptr, nullptr, &p, err, sizeof err)) {
            fprintf(stderr, "emuhelper: %s\n", err);
            return 1;
        }
        wchar_t pid[32];
        swprintf(pid, 32, L"%lu", p.pid);
        put(argv[2], L"child", pid);
        wait_forever();
    }
    if (!wcscmp(mode, L"handle") && argc >= 4) {
        HANDLE h = (HANDLE)(ULONG_PTR)wcstoull(argv[2], nullptr, 10);
        DWORD flags;
        bool open = GetHandleInformation(h, &flags) && WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
        put(argv[3], L"handle", open ? L"open" : L"closed");
        return 0;
    }
    if (!wcscmp(mode, L"holddir") && argc >= 4) {
        win32::emulator::private_dir d;
        char err[512];
        if (!win32::emulator::make_private_dir(argv[2], &d, err, sizeof err)) {
            fprintf(stderr, "emuhelper: %s\n", err);
            return 1;
        }
        put(argv[3], L"held", d.path);
        wait_forever();
    }
    return 2;
}
