// SPDX-License-Identifier: MIT
// msgsweep's run of a DOS area processor on Windows: one call in the DOS session (dosrun/)
// under DOSBox, each local drive mounted as itself (DOS names are the host's own), with
// what the session runs without said once, and DOS's end kinds as the sweep's.
#include "backend.h"

#include <cstdio>
#include <cstring>

#include "dosname.h"
#include "platform.h"
#include "session.h"
#include "sessionend.h"
#include "settings.h"
#include "winhost.h"

namespace win32 {

namespace {

// The session's drive map: every drive letter a DOS name of the sweep may be on, each
// standing for itself ("C:"), fixed for the session's life. Z: is DOSBox's own drive.
const char *const letters[dos::drive_count] = {
    "A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:", "M:",
    "N:", "O:", "P:", "Q:", "R:", "S:", "T:", "U:", "V:", "W:", "X:", "Y:", nullptr};

dos::drive_map session_map;
bool map_made;

// The drive of a DOS-form path (C:\X), -1 when it has none.
int drive_of(const char *p)
{
    char c = p[0];
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' && p[1] == ':' ? c - 'A' : -1;
}

// Mounted: every drive Windows has as a fixed or RAM disk, and the program's and the working
// directory's drives whatever they are (a network drive among them). Removable, optical and
// network drives that the sweep does not stand on are left out: their media may be absent,
// and a mount of one would wait for it. The map is made once, before the emulator's first
// start: secure mode follows the mounts, so no drive can be added later.
void make_map(int program_drive, int cwd_drive)
{
    if (map_made) return;
    map_made = true;
    // Each letter asked on its own: GetLogicalDrives may not list a drive defined since the
    // system's mount manager last looked (Wine's, for a drive made in dosdevices).
    for (int d = 0; d < dos::drive_count - 1; d++) {
        wchar_t root[4] = {(wchar_t)(L'A' + d), L':', L'\\', 0};
        UINT type = GetDriveTypeW(root);
        if (type == DRIVE_FIXED || type == DRIVE_RAMDISK ||
            (type != DRIVE_NO_ROOT_DIR && (d == program_drive || d == cwd_drive)))
            session_map.root[d] = letters[d];
    }
    session_map.current = cwd_drive >= 0 ? cwd_drive : 2;
    session_map.working = true;
    session_map.depth = dos::any_depth;
}

// Windows answers no two names of a directory that differ only in letter case: the twin
// check of the DOS names has nothing to find.
dos::answer no_exists(const char *, void *) { return dos::answer::unknown; }
dos::answer no_list(const char *, void (*)(const char *, void *), void *, void *)
{
    return dos::answer::unknown;
}
const dos::host_dir no_twins{no_exists, no_list, nullptr};

// The NAME=value strings of a DOS environment block, for MSGSWEEP_DOS_ENV to pick from.
char *env_list[os::env_block_size / 2 + 1];
char env_text[os::env_block_size + 1];

char *const *env_strings(const char *block, size_t len)
{
    size_t k = 0, n = len < sizeof env_text - 1 ? len : sizeof env_text - 1;
    memcpy(env_text, block, n);
    env_text[n] = 0;
    for (size_t at = 0; at < n && env_text[at] && k + 1 < sizeof env_list / sizeof *env_list;) {
        env_list[k++] = env_text + at;
        at += strlen(env_text + at) + 1;
    }
    env_list[k] = nullptr;
    return env_list;
}

// What the session on Windows runs without, said once per sweep, before its first call.
void tell_unconfined()
{
    char drives[3 * dos::drive_count + 1];
    size_t o = 0;
    for (int d = 0; d < dos::drive_count; d++)
        if (session_map.root[d]) o += (size_t)snprintf(drives + o, sizeof drives - o, "%s%c:",
                                                       o ? " " : "", 'A' + d);
    drives[o] = 0;
    fprintf(stderr, "msgsweep: the DOS session runs DOSBox in a job that ends it with the "
            "sweep and lets it start no program; Windows gives it no file or network "
            "confinement here: the DOS program can read and write what this user can on %s, "
            "and reach the network through DOSBox's serial and IPX emulation\n", drives);
    fflush(stderr);
}

}  // namespace

bool run_dos_program(const os::program &p, os::ending *end, char *err, size_t errsize)
{
    static char why[1024];
    const char *name = p.fullname.text;
    wchar_t cwd[4] = {};
    GetCurrentDirectoryW(4, cwd);
    char cwd_letter[3] = {(char)cwd[0], (char)cwd[1], 0};
    int pd = drive_of(name), cd = drive_of(cwd_letter);
    if (pd == 25 || cd == 25) {
        snprintf(err, errsize, "cannot run %s under DOSBox: %s on drive Z:, which DOSBox keeps "
                 "for its own", name, pd == 25 ? "it is" : "the working directory is");
        return false;
    }
    if (!dosrun::win32host::emulator_ready(why, sizeof why)) {
        snprintf(err, errsize, "cannot run %s under DOSBox: %s", name, why);
        return false;
    }
    make_map(pd, cd);
    static bool told;
    if (!told) tell_unconfined();
    told = true;
    dosrun::call c{name, p.tail, env_strings(p.env, p.envlen), &no_twins};
    dosrun::outcome o{};
    child_starting();
    bool ok = dosrun::run(c, session_map, &o, why, sizeof why);
    child_ended();
    if (!ok) {
        snprintf(err, errsize, "cannot run %s under DOSBox: %s", name, why);
        return false;
    }
    os::session_ending(o.end, end);
    return true;
}

bool dos_session_ran() { return dosrun::win32host::session_ran(); }

bool dos_session_writes(char drive)
{
    if (drive >= 'a' && drive <= 'z') drive = (char)(drive - 'a' + 'A');
    return drive >= 'A' && drive <= 'Z' &&
           (dosrun::win32host::mounted_drives() & (1ul << (drive - 'A')));
}

}  // namespace win32
