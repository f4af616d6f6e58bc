// SPDX-License-Identifier: MIT
// What the stand-in asks of its host: its own path, its standard files, its environment,
// and an abnormal end. (Beside the stand-in, not in platform/: the stand-in is a program of
// its own that links no part of msgsweep, so that it stands for any board's processor.)
#pragma once

#include <cstdio>
#include <string>

// The full path of the running program.
std::string SELFPATH();

// The text of the command tail that the program was started with, as DOS hands it over:
// empty, or a blank before each argument (POSIX: the arguments joined so; Windows: the
// command line after the program's name, byte for byte in the OEM code page, since its
// split into arguments removes quotes and backslashes).
//   rarudu.exe /D C:\A\ 5  ->  " /D C:\A\ 5"        rarudu.exe  ->  ""
std::string TAIL(int argc, char **argv);

// What standard input (0) or output (1) is: the file or device it is open on (POSIX: the
// path; Windows: NUL for a device that is no console, else "console", "pipe" or the file's
// path).
std::string STDNAME(int fd);

// Writes the host's own lines of the record to f (POSIX: "fds=", "ign=", "blocked="), and
// those of its end (POSIX: "ppid=").
void HOSTSTATE(FILE *f);
void HOSTEND(FILE *f);

// The environment strings, ended by nullptr.
char **ENVIRONMENT();

// Takes the terminal of standard input into a process group of the program's own, with
// echo and line editing off when keys is set (POSIX; nothing elsewhere).
void TAKETERMINAL(bool keys);

// Ends the program abnormally, as signal sig would end it on POSIX.
[[noreturn]] void ABEND(int sig);
