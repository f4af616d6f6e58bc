// SPDX-License-Identifier: MIT
// The emulator of the DOS session on Windows: finding DOSBox, starting it in a job object
// that ends it with this process and lets it start no program, watching and ending it, and
// its private directory under the user's %TEMP%.
#pragma once

#include <cstddef>

namespace win32::emulator {

constexpr size_t path_max = 1024;  // wide characters of every path here, with the zero

// Finds DOSBox: MSGSWEEP_DOSBOX when set (a path when it holds \, / or :, else a name
// looked up along PATH); else dosbox.exe along PATH's absolute entries; else where the
// DOSBox 0.74-3 installer puts it (%ProgramFiles(x86)%\DOSBox-0.74-3\DOSBox.exe, then the
// same under %ProgramFiles%). False with a line for the user in err (where to get DOSBox,
// the setting that names it) when none is there.
bool find_dosbox(wchar_t *out, size_t size, char *err, size_t errsize);

// The session's private directory: base\msgsweep-dos.XXXXXX (base: %TEMP%, through
// GetTempPathW, unless given), readable by this user alone (a protected DACL with the
// user's SID only), held by its file "lock", kept open without sharing, for as long as the
// session lives.
struct private_dir {
    wchar_t path[path_max];  // without a backslash at the end
    void *lock;              // the open lock file; nullptr when none is held
};

// Makes the directory, first removing every stale one in base: those whose lock no live
// session holds (a session killed before it could remove its own). False with the reason.
bool make_private_dir(const wchar_t *base, private_dir *d, char *err, size_t errsize);

// Removes the directory and everything in it, and lets go of its lock.
void remove_private_dir(private_dir *d);

// Removes the stale private directories in base (nullptr: %TEMP%); gives how many went.
// A directory whose lock is held is left alone; so is one that cannot be emptied yet (a
// file the ended emulator still had open): its lock stays, for the next start.
int remove_stale_dirs(const wchar_t *base);

// A running emulator.
struct process {
    void *job;      // its job object: kill on close, one process at most
    void *handle;   // the process
    unsigned long pid;
};

// Starts exe with the command-line arguments args (as they follow the quoted program name)
// in the working directory dir, with the environment block env (nullptr: this process's),
// in a job of its own: no console window, standard handles on NUL, no handle of this
// process inherited but those, no child process of its own, ended when the job's handle
// closes: when this process ends, in whatever way. False with the reason; nothing runs then.
bool start(const wchar_t *exe, const wchar_t *args, const wchar_t *dir, const wchar_t *env,
           process *p, char *err, size_t errsize);

// Whether it still runs.
bool alive(const process &p);

// Ends it (every process of its job) and waits for its end; closes its handles.
void end(process *p);

// How a wait for a file ended.
enum class waited {
    appeared,   // the file is there
    timed_out,  // the time limit passed first
    died,       // the emulator ended first, without the file
};

// Waits until dir\name exists, the emulator p (nullptr: none watched) ends, or limit_ms
// milliseconds pass, whichever comes first; woken by the directory's change notification
// (FindFirstChangeNotificationW), or where that fails, every 50 ms on the process's handle.
waited wait_for_file(const wchar_t *dir, const wchar_t *name, unsigned long limit_ms,
                     const process *p);

// a + b (+ c) into out, false when it does not fit.
bool join(wchar_t *out, size_t size, const wchar_t *a, const wchar_t *b,
          const wchar_t *c = L"");

// The system's message for an error code, on one line, without its closing full stop;
// "error N" when the system has none. The next call overwrites it.
const char *why(unsigned long code);

}  // namespace win32::emulator
