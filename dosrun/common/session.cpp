// SPDX-License-Identifier: MIT
// The DOS session, the same on every host: one headless emulator, started at the first DOS
// call and kept for the rest of the run, with a resident launcher (launch.asm) that runs
// each call's program. The two sides talk through files of a private drive (exchange.h);
// the host side reads only fixed-size answers it checks, and every process, time limit and
// kill is the host's own (emuhost.h).
#include "session.h"

#include <cstdio>
#include <cstring>

#include "emuhost.h"
#include "exchange.h"
#include "settings.h"

namespace dosrun {

namespace {

using host::waited;
using namespace exchange;

constexpr size_t path_max = 4096;
constexpr long start_limit_ms = 60000;  // running time for the emulator to get ready
constexpr int64_t output_cap = 1 << 20;  // the most output of one call that is shown

unsigned seq;  // the number of the last call of this session
// The line of this run's failed start of the emulator, empty while none failed: every later
// call fails with it at once (an emulator that never gets ready costs the start's limit
// once, not at every area).
char start_failure[1024];
bool start_interrupted;  // the last start was ended by the operator's interrupt

// Reads the answer record: exactly answer_size bytes.
bool read_answer(unsigned char *a)
{
    int64_t size = -1;
    bool gone = false;
    int64_t n = host::take_drive_file("ANS", 0, a, answer_size, &size, &gone);
    if (!gone) host::remove_drive_file("ANS");
    return n == (int64_t)answer_size && size == (int64_t)answer_size;
}

// Shows the call's output on standard output, up to the cap; true when it was all shown.
bool show_output()
{
    static char buf[65536];
    int64_t shown = 0;
    bool whole = true, gone = false;
    for (;;) {
        int64_t n = host::take_drive_file("OUT", shown, buf, sizeof buf, nullptr, &gone);
        if (n <= 0) break;
        if (shown + n > output_cap) {
            n = output_cap - shown;
            whole = false;
        }
        host::write_output(buf, (size_t)n);
        shown += n;
        // A read short of the buffer ended at the file's end: no second open to learn it.
        if (!whole || gone || n < (int64_t)sizeof buf) break;
    }
    if (!gone) host::remove_drive_file("OUT");
    return whole;
}

// Makes the private directory with the launcher and the emulator's configuration, starts
// the emulator and waits for its launcher to be ready. False with the reason in err;
// nothing is left behind then.
bool start(const dos::drive_map &map, char *err, size_t errsize)
{
    if (launcher_com_size == 0) {
        snprintf(err, errsize, "this build has no DOS launcher (nasm was missing when it was "
                 "built)");
        return false;
    }
    const settings &set = emulator_settings();
    static char emulator[path_max];
    if (!host::find_emulator(set.emulator, emulator, sizeof emulator)) {
        snprintf(err, errsize, "%.200s is not installed (on Debian: apt-get install dosbox), or "
                 "set MSGSWEEP_DOSBOX to the emulator", set.emulator);
        return false;
    }
    char letter = private_letter(map);
    if (!letter) {
        snprintf(err, errsize, "MSGSWEEP_DRIVES leaves no drive letter free for the session's "
                 "private drive");
        return false;
    }
    if (!host::make_private(err, errsize)) return false;
    static char mount_text[dos::drive_count][400];
    const char *mounts[dos::drive_count] = {};
    const char *what = nullptr;
    for (int d = 0; !what && d < dos::drive_count; d++) {
        if (!map.root[d]) continue;
        if (!host::mount_path(d, map.root[d], mount_text[d], sizeof mount_text[d])) what = "a link";
        mounts[d] = mount_text[d];
    }
    static char conf[16384];
    size_t n = what ? 0 : configuration(conf, sizeof conf, set.core, set.cycles, map, mounts,
                                        letter, host::private_drive());
    if (!what && (n == 0 || !host::write_home_file("conf", conf, n)))
        what = "the emulator's configuration";
    if (!what && !host::write_drive_file("LAUNCH.COM", launcher_com, launcher_com_size))
        what = "the launcher";
    if (what) {
        snprintf(err, errsize, "cannot write %s in %s: %s", what, host::private_dir(),
                 host::describe_error());
        host::end_emulator();
        return false;
    }
    const char *roots[dos::drive_count + 1] = {};
    for (int d = 0, k = 0; d < dos::drive_count; d++)
        if (map.root[d]) roots[k++] = map.root[d];
    if (!host::start_emulator(emulator, roots, set.confine, err, errsize)) return false;
    seq = 0;
    waited w = host::wait_for("ANS", answer_size, start_limit_ms, nullptr, 0);
    unsigned char a[answer_size];
    if (w == waited::there && read_answer(a) && ready(a)) return true;
    char how[80], last[160];
    host::describe_end(how, sizeof how);
    host::log_tail(last, sizeof last);
    start_interrupted = w == waited::interrupted;
    if (w == waited::died || w == waited::interrupted)
        snprintf(err, errsize, "the emulator %s ended before its launcher ran (%s)%s%s%s",
                 emulator, how, *last ? ": '" : "", last, *last ? "'" : "");
    else if (w == waited::timeout)
        snprintf(err, errsize, "the emulator %s did not get ready within %ld seconds", emulator,
                 start_limit_ms / 1000);
    else
        snprintf(err, errsize, "the emulator's launcher answered with a bad record");
    host::end_emulator();
    return false;
}

// start, unless a start of this run has failed: then false with its line. An interrupted
// start is not kept as a failure.
bool begin(const dos::drive_map &map, char *err, size_t errsize)
{
    if (start_failure[0]) {
        snprintf(err, errsize, "%s", start_failure);
        return false;
    }
    start_interrupted = false;
    if (start(map, err, errsize)) return true;
    if (!start_interrupted) snprintf(start_failure, sizeof start_failure, "%s", err);
    return false;
}

// Did the call fail before its program started, for a reason an earlier call of the
// session can cause? The launcher's EXEC (or its OUT) refused for want of memory (DOS
// error 8) or of a file handle (4), or the request never taken: the emulator had ended, or
// hung, before it. A missing file or directory is not among them: it would only fail again.
bool spoiled_by_earlier(waited w, const unsigned char *a, bool answered)
{
    if (answered)
        return a[3] == 'E' && (a[4] == 'X' || a[4] == 'O') && (a[5] == 8 || a[5] == 4);
    return (w == waited::died || w == waited::timeout) &&
           host::read_drive_file("REQ", 0, nullptr, 0, nullptr) >= 0;
}

}  // namespace

bool run(const call &c, const dos::drive_map &map, outcome *o, char *err, size_t errsize)
{
    err[0] = 0;
    static char real[path_max], cwd[path_max];
    static char prog[path_max], dir[path_max], why[path_max + 200];
    if (!host::physical_path(c.program, real, sizeof real, why, sizeof why)) {
        snprintf(err, errsize, "the DOS program %s: %s", c.program, why);
        return false;
    }
    if (!dos::dos_path(map, real, prog, sizeof prog, why, sizeof why, *c.dir)) {
        snprintf(err, errsize, "the DOS program has no DOS name: %s", why);
        return false;
    }
    if (strlen(prog) > dos_name_max) {
        snprintf(err, errsize, "the DOS program's name %s is too long for DOS", prog);
        return false;
    }
    if (!host::working_dir(cwd, sizeof cwd, why, sizeof why)) {
        snprintf(err, errsize, "the working directory: %s", why);
        return false;
    }
    if (!dos::dos_path(map, cwd, dir, sizeof dir, why, sizeof why, *c.dir)) {
        snprintf(err, errsize, "the working directory has no DOS name: %s", why);
        return false;
    }
    if (strlen(dir) > dos_dir_max) {
        snprintf(err, errsize, "the working directory's DOS name %s is too long for DOS", dir);
        return false;
    }
    static char env[env_max + 1];
    size_t envlen = 0;
    if (!env_strings(c.env, env, &envlen, err, errsize)) return false;
    if (!host::emulator_started() && !begin(map, err, errsize)) return false;

    const settings &set = emulator_settings();
    bool retried = false;
again:
    seq = seq % 65535 + 1;
    static char req[16 + 128 + 2 * path_max + env_max];
    size_t n = request(req, sizeof req, seq, c.tail, prog, dir, env, envlen);
    host::remove_drive_file("ANS");
    host::remove_drive_file("OUT");
    if (n == 0 || !host::write_drive_file("REQ", req, n)) {
        snprintf(err, errsize, "cannot write the request in %s: %s", host::private_drive(),
                 host::describe_error());
        host::end_emulator();
        return false;
    }

    waited w = host::wait_for("ANS", answer_size, set.timeout * 1000, "OUT", output_cap);
    unsigned char a[answer_size];
    bool good = w == waited::there && read_answer(a) && answer_of(a, seq);
    if (!retried && spoiled_by_earlier(w, a, good)) {
        // Once more in a fresh emulator; what the first one wrote is not shown.
        retried = true;
        host::end_emulator();
        if (!begin(map, err, errsize)) return false;
        goto again;
    }
    bool whole = show_output();
    if (w == waited::interrupted) {
        // The operator's Ctrl-C or Ctrl-\ ended the emulator with the program: the call's
        // end, as a native processor's would be; the next call starts a fresh emulator.
        host::end_emulator();
        o->code = 0;
        o->end = 1;
        return true;
    }
    if (!good) {
        char how[80];
        host::describe_end(how, sizeof how);
        if (w == waited::timeout)
            snprintf(err, errsize, "the DOS program %s did not end within %ld seconds; the "
                     "emulator was ended", prog, set.timeout);
        else if (w == waited::died)
            snprintf(err, errsize, "the emulator ended while %s ran (%s)", prog, how);
        else if (w == waited::too_much)
            snprintf(err, errsize, "the DOS program %s wrote more than %ld bytes of output; "
                     "the emulator was ended", prog, (long)output_cap);
        else if (w == waited::drive_full)
            snprintf(err, errsize, "the DOS program %s wrote more than %ld MiB or %d files to "
                     "the session's private drive; the emulator was ended", prog,
                     (long)(host::private_drive_cap >> 20), host::private_drive_files);
        else
            snprintf(err, errsize, "the DOS session answered with a bad record; the emulator "
                     "was ended");
        host::end_emulator();
        return false;
    }
    if (a[3] == 'E') {
        describe_refusal(a[4], a[5], prog, dir, err, errsize);
        return false;
    }
    if (!whole) {
        snprintf(err, errsize, "the DOS program %s wrote more than %ld bytes of output: the "
                 "rest is not shown", prog, (long)output_cap);
        return false;
    }
    o->code = a[4];
    o->end = a[5];
    return true;
}

void end() { host::end_emulator(); }

}  // namespace dosrun
