// SPDX-License-Identifier: MIT
// What the DOS session (dosrun/common/session.cpp) asks of its host, dosrun/<host>/: the
// private directory, the emulator started, watched and ended, a wait for a file there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dosrun::host {

// The physical host path of p (no link, no "." or ".."), and the working directory's, in
// out[size]; false with the host's reason in err.
bool physical_path(const char *p, char *out, size_t size, char *err, size_t errsize);
bool working_dir(char *out, size_t size, char *err, size_t errsize);

// Makes a fresh private directory, with the emulator's home and the private drive's
// directory in it. False with the reason in err; nothing is left behind then.
bool make_private(char *err, size_t errsize);

// The private directory (for messages), and the host path of the private drive.
const char *private_dir();
const char *private_drive();

// The host path through which the emulator's configuration mounts the drive whose host
// directory is root, in out[size]: a path of plain characters that a quoted mount line
// carries as it is. False when it cannot be made.
bool mount_path(int drive, const char *root, char *out, size_t size);

// Writes n bytes to a new file name of the emulator's home (conf: its configuration) or of
// the private drive (anything else), replacing any, readable by this user alone; the DOS
// side never reads a part of a file of the private drive (it is written under another name
// and renamed into place, or shared with nobody until it is whole). False
// with the host's error (errno on POSIX) kept for describe_error.
bool write_home_file(const char *name, const void *data, size_t n);
bool write_drive_file(const char *name, const void *data, size_t n);
const char *describe_error();

// Looks for the emulator program: a path when name holds the host's separator, else along
// the host's search list. False when it is not there.
bool find_emulator(const char *name, char *out, size_t size);

// Starts the emulator with the configuration written as the home's conf, under a
// supervisor that ends it, and removes the private directory, when this process ends in any
// way. With confine set, the emulator reaches no host file but its own program, what it
// needs to run, the private directory and the host directories of drives (the list ends at
// its first nullptr), and no network, terminal or other device; a host that cannot give
// that refuses the start. False with the reason in err: the private directory is gone then.
bool start_emulator(const char *emulator, const char *const *drives, bool confine, char *err,
                    size_t errsize);

// Is the emulator (started and not ended by end_emulator) there to be asked?
bool emulator_started();

// How waiting for a file came out: died, the emulator ended (interrupted: by the operator's
// Ctrl-C or Ctrl-\); too_much, the watched file grew past its cap; drive_full, the private
// drive's files took more than private_drive_cap bytes or private_drive_files entries.
enum class waited { there, died, timeout, too_much, interrupted, drive_full };
constexpr int64_t private_drive_cap = (int64_t)64 << 20;
constexpr int private_drive_files = 1000;

// Waits until name exists on the private drive and holds at least least bytes (one the DOS
// side is still writing is not there yet), for up to limit_ms of running time (0: no
// limit); time while this process is stopped counts as a short slice at most. With watch
// set, that file of the private drive growing past cap bytes ends the wait too, and so does
// the private drive growing past its caps. A wait that runs out of time, or past a cap, asks
// the emulator to end first (for a moment at most), so that what it holds of the files it
// writes reaches the host.
waited wait_for(const char *name, int64_t least, long limit_ms, const char *watch,
                int64_t cap);

// How the emulator ended, once a wait saw it end, in buf: "exit status 0", "signal 9
// (Killed)"; and the last line it wrote to its log, without control characters.
void describe_end(char *buf, size_t size);
void log_tail(char *buf, size_t size);

// Reads up to n bytes from offset at of a regular file of the private drive that the DOS
// side wrote (never through a link, never waiting): how many, -1 when there is no such
// file. *size, when given, is the file's size.
int64_t read_drive_file(const char *name, int64_t at, void *buf, size_t n, int64_t *size);

// read_drive_file, and the file removed when that read reached its end or found no regular
// file to read (*removed set then; else the caller removes it when done): one open of it
// where the host can.
int64_t take_drive_file(const char *name, int64_t at, void *buf, size_t n, int64_t *size,
                        bool *removed);

// Writes a call's output to standard output, past any buffer of this process; a closed or
// full standard output loses it.
void write_output(const void *buf, size_t n);

// Removes a file of the private drive; one the emulator still holds open (which Windows
// does not let go) is waited for, for a moment at most.
void remove_drive_file(const char *name);

// Ends the emulator, if one runs, and removes the private directory.
void end_emulator();

}  // namespace dosrun::host
