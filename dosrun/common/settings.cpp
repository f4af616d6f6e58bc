// SPDX-License-Identifier: MIT
// The emulator's settings: each value checked once, when the run starts.
#include "settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ascii.h"

namespace dosrun {

namespace {

// Builds the emulator's settings from the process's own environment and keeps them in one shared
// object, set. A read starts from the defaults, checks the variables one after another, stops at
// the first bad one, and replaces set only once the outcome is known. Until then set holds the
// defaults, so the accessors work before any read. The names to pass on are only stored here;
// env_strings looks up their values later, in the environment of the call it is given.
constexpr long timeout_default = 300;
constexpr long timeout_most = 1000000;
const char cycles_default[] = "fixed 300000";
const char emulator_default[] = "dosbox";

settings defaults()
{
    // The zeroing leaves nameslen at 0, so by default no environment string is passed on.
    settings s{};
    s.timeout = timeout_default;
    memcpy(s.cycles, cycles_default, sizeof cycles_default);
    memcpy(s.emulator, emulator_default, sizeof emulator_default);
    s.confine = true;
    // Seven letters and the zero byte fill core exactly.
    memcpy(s.core, "dynamic", 8);
    return s;
}

settings set = defaults();

// The value of NAME in the strings env, or nullptr.
const char *value_in(char *const *env, const char *name, size_t n)
{
    // The '=' must follow right after the n characters, so TZ does not match TZX=1. The first
    // match wins, and a null env counts as empty.
    for (; env && *env; env++)
        if (strncmp(*env, name, n) == 0 && (*env)[n] == '=') return *env + n + 1;
    return nullptr;
}

bool read_all(settings &s, char *err, size_t errsize)
{
    if (const char *t = getenv("MSGSWEEP_DOS_TIMEOUT")) {
        size_t n = strlen(t);
        long v = 0;
        // Seven digits hold the largest value allowed and keep v below 10000000, so it cannot
        // overflow even a 32-bit long; nor can the session's timeout * 1000.
        bool ok = n > 0 && n <= 7;
        for (size_t i = 0; ok && i < n; i++) {
            ok = t[i] >= '0' && t[i] <= '9';
            v = v * 10 + (t[i] - '0');
        }
        if (!ok || v > timeout_most) {
            snprintf(err, errsize, "MSGSWEEP_DOS_TIMEOUT: '%.40s' is no number of seconds (0 to "
                     "%ld; 0: no limit)", t, timeout_most);
            return false;
        }
        s.timeout = v;
    }
    if (const char *c = getenv("MSGSWEEP_DOS_CYCLES")) {
        bool ok = *c && strlen(c) < sizeof s.cycles;
        for (const char *q = c; ok && *q; q++)
            ok = ascii::is_alnum((unsigned char)*q) || *q == ' ' || *q == '%';
        if (!ok) {
            snprintf(err, errsize, "MSGSWEEP_DOS_CYCLES: '%.40s' is no cycles setting", c);
            return false;
        }
        memcpy(s.cycles, c, strlen(c) + 1);
    }
    const char *e = getenv("MSGSWEEP_DOS_ENV");
    for (const char *q = e ? e : ""; *q;) {
        if (*q == ' ' || *q == '\t') {
            q++;
            continue;
        }
        size_t n = strcspn(q, " \t");
        bool name = !(q[0] >= '0' && q[0] <= '9');
        for (size_t i = 0; i < n; i++)
            name = name && ((q[i] >= 'A' && q[i] <= 'Z') || (q[i] >= '0' && q[i] <= '9') || q[i] == '_');
        if (!name) {
            snprintf(err, errsize, "MSGSWEEP_DOS_ENV: '%.*s' is no name of upper-case letters, "
                     "digits and _", (int)(n > 40 ? 40 : n), q);
            return false;
        }
        // The zero byte counts too: VORIZA and TZ take 7 + 3 = 10 bytes.
        if (s.nameslen + n + 1 > sizeof s.names) {
            snprintf(err, errsize, "MSGSWEEP_DOS_ENV: the strings take more than %zu bytes",
                     env_max);
            return false;
        }
        memcpy(s.names + s.nameslen, q, n);
        s.names[s.nameslen + n] = 0;
        s.nameslen += n + 1;
        q += n;
    }
    const char *d = getenv("MSGSWEEP_DOSBOX");
    if (d && *d) {
        if (strlen(d) >= sizeof s.emulator) {
            snprintf(err, errsize, "MSGSWEEP_DOSBOX: '%.40s...' is too long", d);
            return false;
        }
        memcpy(s.emulator, d, strlen(d) + 1);
    }
    const char *k = getenv("MSGSWEEP_DOS_CONFINE");
    // An empty value is refused, unlike an empty MSGSWEEP_DOSBOX, which keeps the default.
    s.confine = !k || strcmp(k, "yes") == 0;
    if (k && !s.confine && strcmp(k, "no") != 0) {
        snprintf(err, errsize, "MSGSWEEP_DOS_CONFINE: '%.40s' is neither yes nor no", k);
        return false;
    }
    // The dynamic core writes the code it makes and runs it: a host that forbids memory both
    // writable and executable (systemd's MemoryDenyWriteExecute=yes) needs the normal one.
    if (const char *c = getenv("MSGSWEEP_DOS_CORE")) {
        if (strcmp(c, "dynamic") != 0 && strcmp(c, "normal") != 0) {
            snprintf(err, errsize, "MSGSWEEP_DOS_CORE: '%.40s' is neither dynamic nor normal", c);
            return false;
        }
        memcpy(s.core, c, strlen(c) + 1);
    }
    return true;
}

}  // namespace

bool read_emulator_settings(char *err, size_t errsize)
{
    static settings s;
    // Names are appended to s, which is static: without this reset a second read would add to the
    // first one's list.
    s = defaults();
    bool ok = read_all(s, err, errsize);
    // One bad value drops the good ones too, so a refused read leaves confinement on.
    set = ok ? s : defaults();
    return ok;
}

const settings &emulator_settings() { return set; }

bool env_strings(char *const *env, char *out, size_t *len, char *err, size_t errsize)
{
    size_t o = 0;
    // Strings come out in the order of the stored names, not of env.
    for (size_t at = 0; at < set.nameslen;) {
        const char *name = set.names + at;
        size_t n = strlen(name);
        at += n + 1;
        const char *v = value_in(env, name, n);
        if (!v) continue;
        // Name, '=', value and zero byte: VORIZA=/bbs needs 6 + 1 + 4 + 1 = 12.
        size_t need = n + 1 + strlen(v) + 1;
        if (o + need > env_max) {
            snprintf(err, errsize, "MSGSWEEP_DOS_ENV: the strings take more than %zu bytes",
                     env_max);
            return false;
        }
        memcpy(out + o, name, n);
        out[o + n] = '=';
        memcpy(out + o + n + 1, v, strlen(v) + 1);
        o += need;
    }
    *len = o;
    return true;
}

}  // namespace dosrun
