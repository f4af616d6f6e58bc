// SPDX-License-Identifier: MIT
// A test helper for the Windows build: runs a program without standard input and output,
// as a parent may start it, with standard error to a file.
//   nohandles ERRFILE PROGRAM [ARG...]   ends with the program's exit code; 120 when it
//                                        could not be started
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3) {
        fputs("usage: nohandles ERRFILE PROGRAM [ARG...]\n", stderr);
        return 120;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE err = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (err == INVALID_HANDLE_VALUE) return 120;
    // The words as they came, quoted where they hold a blank (the tests' words hold no
    // quotes).
    std::string line;
    for (int i = 2; i < argc; i++) {
        std::string w = argv[i];
        if (i > 2) line += ' ';
        line += w.find(' ') != std::string::npos ? '"' + w + '"' : w;
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = nullptr;
    si.hStdError = err;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return 120;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 120;
    GetExitCodeProcess(pi.hProcess, &code);
    return (int)code;
}
