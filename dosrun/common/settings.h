// SPDX-License-Identifier: MIT
// The emulator's settings (MSGSWEEP_DOS_TIMEOUT, _CYCLES, _ENV, _CONFINE, _CORE,
// MSGSWEEP_DOSBOX), read once
// at the start of a run; the emulator itself is looked for at the first DOS call.
#pragma once

#include <cstddef>

namespace dosrun {

constexpr size_t env_max = 4096;  // the most bytes of environment strings given

struct settings {
    long timeout;            // seconds of running time for one call, 0: none
    char cycles[40];         // the emulator's cycles setting
    char emulator[4096];     // the emulator program, a path or a name to look for in PATH
    char names[env_max];     // the names MSGSWEEP_DOS_ENV gives, each ended by a zero byte
    size_t nameslen;
    bool confine;            // MSGSWEEP_DOS_CONFINE: the emulator confined (yes, the default)
    char core[8];            // MSGSWEEP_DOS_CORE: the emulator's CPU core, dynamic or normal
};

// Reads the settings. False with the reason in err for a bad value: the settings are then
// the defaults.
//   MSGSWEEP_DOS_TIMEOUT: (unset) -> 300, 0 -> none, 20 -> 20; -1 1e3 99999999999 abc -> refused
//   MSGSWEEP_DOS_CYCLES: (unset) -> "fixed 300000", "max 90%" -> as it is; "a;b" -> refused
//   MSGSWEEP_DOS_ENV: "VORIZA  TZ" -> VORIZA\0TZ\0; "*" "voriza" "1A" -> refused
//   MSGSWEEP_DOSBOX: (unset or empty) -> dosbox
//   MSGSWEEP_DOS_CONFINE: (unset) yes -> confined, no -> not; "off" "" -> refused
//   MSGSWEEP_DOS_CORE: (unset) dynamic -> dynamic, normal -> normal; "auto" "" -> refused
bool read_emulator_settings(char *err, size_t errsize);

// The strings of a call's environment env (NAME=value, nullptr ended) that MSGSWEEP_DOS_ENV
// names, each ended by a zero byte, in out[env_max + 1] (unset ones left out): their
// length, or false with the reason in err when they take more than env_max bytes.
//   VORIZA TZ, {VORIZA=/bbs, PATH=/bin} -> "VORIZA=/bbs\0"
bool env_strings(char *const *env, char *out, size_t *len, char *err, size_t errsize);

// The settings as last read (the defaults before).
const settings &emulator_settings();

}  // namespace dosrun
