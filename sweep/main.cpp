// SPDX-License-Identifier: MIT
// The sweep driver, MAIN, in the three steps of a run: its start (banner, run options from
// the switches, base directory, the area list file opened, the lock), the sweep (the list
// read line by line, one area processor call per area, the quit prompt), its end (the
// closing lines and the exit status).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sweep.h"
#include "toolkit.h"

using ascii::is_space;
using ascii::to_upper;
using msgsweep::PARSE;

#ifndef MSGSWEEP_VERSION
#define MSGSWEEP_VERSION "0"
#endif


char VORIZA[os::path_size];
char DUZOVE[os::path_size];
static char arg[os::path_size];  // one switch value
static char LINE[line_size];     // the line piece just read

static text_file STREAM;
static os::date ND;
static os::time_of_day NT;

void reset_run()
{
    VORIZA[0] = DUZOVE[0] = arg[0] = LINE[0] = 0;
    out_reset();
}

// Leading blanks, one sign, then digits up to the first other character; the value is
// taken modulo 65536 in two's complement.
//   "100" -> 100   "70000" -> 4464   "40000" -> -25536   " -5" -> -5   "+7" -> 7
//   "12abc" -> 12  "abc" -> 0        "" -> 0
short number_value(const char *s)
{
    while (is_space((unsigned char)*s)) s++;
    int neg = *s == '-';
    if (*s == '-' || *s == '+') s++;
    unsigned v = 0;
    for (; *s >= '0' && *s <= '9'; s++) v = (v * 10 + (unsigned)(*s - '0')) & 0xFFFFu;
    if (neg) v = (0x10000u - v) & 0xFFFFu;
    return (short)(v >= 0x8000u ? (int)v - 0x10000 : (int)v);
}

// Copies s and appends a backslash unless it already ends in one. A value in host form is
// looked for in its own spelling: *hostlen is its length (0 for DOS text). The limit is the base
// directory's, its closing backslash included: on DOS 79 characters, so 79 that end in a
// backslash fit, and 79 that do not are one too many.
//   unset or "" -> "\"    "C:" -> "C:\"    "C:\BOARD" -> "C:\BOARD\"    "/srv/" -> "/srv/\"
bool base_dir(const char *value, size_t *hostlen)
{
    if (!value) value = "";
    size_t n = strlen(value);
    *hostlen = n > 0 && os::host_form(value, n) ? n : 0;
    size_t need = n + (n == 0 || value[n - 1] != '\\');
    if (need >= sizeof VORIZA) {
        out("VORIZA is too long (more than %d characters with its closing backslash)\n",
            (int)sizeof VORIZA - 1);
        return false;
    }
    memcpy(VORIZA, value, n);
    VORIZA[n] = '\\';
    VORIZA[need] = 0;
    memcpy(DUZOVE, VORIZA, need + 1);
    return true;
}

// Looks for one switch into arg; refuses a value too long for it where the value is used.
// The value of a switch whose value is ignored (/X, /N) may be of any length: the switch
// is there all the same.
static bool find_switch(int c, bool *found, bool used = true)
{
    int r = PARSE(c, arg);
    if (r == msgsweep::parse_too_long && used) {
        out("Switch /%c value is too long (more than %d characters)\n", c, (int)sizeof arg - 1);
        return false;
    }
    *found = r != 0;
    return true;
}

// /D, else /R, else /B gives the mode and count; /E the expiry days; /X adds "/RX"; /N
// makes a test run.
bool read_options(run_options *opt)
{
    static const char modes[] = "DRB";
    *opt = run_options{};
    char(&DOCODE)[code_size] = opt->DOCODE;
    char(&DONUM)[num_size] = opt->DONUM;
    char(&DOEXP)[exp_size] = opt->DOEXP;
    short &NUMBA = opt->NUMBA;
    short &EXPDAYS = opt->EXPDAYS;
    bool found = false;
    for (const char *m = modes; *m; m++) {
        if (!find_switch(*m, &found)) return false;
        if (found) {
            snprintf(DOCODE, sizeof DOCODE, "/%c", *m);
            NUMBA = number_value(arg);
            break;
        }
    }
    snprintf(DONUM, sizeof DONUM, "%d", NUMBA);
    if (!find_switch('E', &found)) return false;
    if (found) {
        EXPDAYS = number_value(arg);
        snprintf(DOEXP, sizeof DOEXP, "/D%d", EXPDAYS);
    }
    if (!find_switch('X', &found, false)) return false;
    if (found) {
        size_t n = strlen(DOEXP);
        snprintf(DOEXP + n, sizeof DOEXP - n, "%s/RX", n ? " " : "");
    }
    if (!find_switch('N', &found, false)) return false;
    if (found) {
        opt->TESTONLY = -1;
        out("TEST ONLY: **NO** MESSAGES WILL BE DELETED\n");
    }
    return true;
}

bool list_path(char (&opened)[os::path_size])
{
    bool found = false;
    if (!find_switch('A', &found)) return false;
    const char *name = found ? arg : "DUZOVE.BBS";
    size_t k = strlen(DUZOVE);
    size_t n = strlen(name);
    if (k + n >= sizeof DUZOVE) {
        out("Directory List File path is too long (more than %d characters)\n",
            (int)sizeof DUZOVE - 1);
        return false;
    }
    memcpy(DUZOVE + k, name, n + 1);
    memcpy(opened, DUZOVE, k + n + 1);
    for (char *p = DUZOVE; *p; p++)
        *p = (char)to_upper((unsigned char)*p);
    return true;
}

// Keys are read until one is Y or N (in either case); the rest are ignored. Input that
// ends before an answer counts as Y: nothing more can be asked.
bool quit_prompt()
{
    out("\n\nDo you wish to QUIT now [y/n]? ");
    out_flush();
    int key;
    do {
        unsigned char c;
        key = to_upper(os::read_key(&c) ? c : 'Y');
    } while (key != 'Y' && key != 'N');
    out("%c\n\n", key);
    return key == 'Y';
}

// The usage text common to every host; the host's own part (its settings, statuses, an
// example in its shell, where its manual is) follows it.
static const char usage_text[] =
    "Usage: msgsweep [/Dn | /Rn | /Bn] [/En] [/X] [/N] [/Aname]\n"
    "       msgsweep --help | --version\n"
    "Deletes stale messages: runs the area processor rarudu.exe once for every\n"
    "area in the board's area list file.\n"
    "\n"
    "  /Dn      delete only, with count n\n"
    "  /Rn      renumber only, with count n\n"
    "  /Bn      both, with count n\n"
    "  /En      expiry in days\n"
    "  /X       pass /RX as well\n"
    "  /N       test run: show the calls, run nothing\n"
    "  /Aname   the area list file, relative to the base directory (DUZOVE.BBS)\n"
    "  --help, -h, /?, -?   show this text\n"
    "  --version            show the version\n"
    "\n"
    "Switches may begin with - too; the value follows the letter directly.\n"
    "VORIZA names the board's base directory. rarudu.exe is looked for in the\n"
    "working directory, then along PATH. A key pressed during the sweep asks\n"
    "whether to quit.\n";

// --help and its kin, or --version, anywhere on the command line answer at once, before
// anything is read or run: true then, with the status in *status.
static bool asked(int argc, char **argv, int *status)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "--help") || !strcmp(a, "-h") || !strcmp(a, "/?") || !strcmp(a, "-?")) {
            out("%s", usage_text);
            out("%s", os::host_usage());
            *status = out_flush() ? 0 : 5;
            return true;
        }
        if (!strcmp(a, "--version")) {
            out("msgsweep %s\n", MSGSWEEP_VERSION);
            *status = out_flush() ? 0 : 5;
            return true;
        }
    }
    return false;
}

// Without VORIZA the list file is looked for in the root of the current drive, which is
// seldom where a board is: when it is not found there, standard error says why; with a
// VORIZA in DOS form, the host says how it mapped the name, where that is likely the cause.
//   VORIZA unset -> "VORIZA is not set: ..."   VORIZA="" -> "VORIZA is empty: ..."
//   VORIZA=C:\BBS, POSIX without a drive map -> "MSGSWEEP_DRIVES is not set, so ..."
//   VORIZA=C:\BBS otherwise, VORIZA=/srv/bbs -> nothing
static void no_base_reason(const os::dos_name &list)
{
    const char *v = os::get_env("VORIZA");
    if (v && *v) {
        static char note[256];
        os::missing_note(list, note, sizeof note);
        if (note[0]) report_error("%s", note);
        return;
    }
    report_error("VORIZA is %s: the area list file was looked for in the root directory of "
                 "the current drive; set VORIZA to the board's base directory",
                 v ? "empty" : "not set");
}

// A live run holds the lock on the board's base directory for its whole run, so that a
// second live run of the same board cannot put a second area processor on the same
// message base. Only where the file system cannot lock does the run go on unguarded, with
// a warning; a host without locks goes on silently. The status that ends the run before
// its first call, or 0 to go on:
//   another sweep holds the lock                               -> 4
//   no read permission on the directory, no descriptor left    -> 1
//   the file system cannot lock                                -> 0, with a warning
static int take_board_lock(const os::dos_name &base)
{
    static char why[os::path_size + 256];
    os::lock_result r = os::lock_board(base, why, sizeof why);
    if (r == os::lock_result::busy) {
        report_error("another live sweep of this board is running (it holds the lock on "
                     "the base directory); not started");
        return 4;
    }
    if (r == os::lock_result::failed) {
        report_error("the board's lock cannot be taken, so this live run is not started: %s",
                     why);
        return 1;
    }
    if (r == os::lock_result::unsupported)
        warn("the board's base directory cannot be locked (%s); "
             "another live sweep of this board would not be kept out", why);
    return 0;
}

// What a run that went through its list comes to, in this order of precedence: the list
// not read to its end (3), then areas not processed (2), then output lost (5).
//   unread -> 3    unprocessed and output lost -> 2    output lost -> 5    none -> 0
static int end_status(bool unread, long unprocessed, bool outlost)
{
    // A hang-up of the terminal (129) goes before all of these.
    if (unread) return 3;
    if (unprocessed) return 2;
    if (outlost) return 5;
    return 0;
}

constexpr size_t why_size = 200;  // the reasons of the closing line, all four at their longest

// What became of the areas of one run.
struct tally {
    long areas;   // areas listed
    long failed;  // calls that could not be made
    long killed;  // processors ended by the host
    long nodir;   // areas listed without a directory
    long cut;     // areas whose directory was cut at column 79
    long unprocessed() const { return failed + killed + nodir + cut; }
};

// The closing line on standard error: how many areas were not processed, and why.
static void unprocessed_line(const tally &t)
{
    static char why[why_size];
    const struct { long n; const char *what; } parts[] = {
        {t.failed, "calls that could not be made"},
        {t.killed, "processors that ended abnormally"},
        {t.nodir, "without a directory"},
        {t.cut, "directory cut at column 79"},
    };
    size_t k = 0;
    for (const auto &part : parts) {
        if (!part.n || k >= sizeof why) continue;
        int r = snprintf(why + k, sizeof why - k, "%s%s: %ld", k ? ", " : "", part.what,
                         part.n);
        if (r > 0) k += (size_t)r;
    }
    report_error("%ld of %ld areas were not processed (%s)", t.unprocessed(), t.areas,
                 why);
}

// The run's start: the host made ready, the banner, the run options, the base directory and
// the area list file opened, and in a live run the board's lock taken. True to go on to the
// sweep; false when the run ends here, with its status in *status (0 after --help or
// --version).
static bool start_run(int argc, char **argv, text_file *list, run_options *opt, int *status)
{
    *status = 1;
    // The host's start, in its three steps (platform.h). Before anything is opened: a
    // closed standard descriptor would be taken by the list.
    bool outclosed = false;
    if (!os::std_open(&outclosed)) return false;
    if (outclosed) out_lost(EBADF);
    if (asked(argc, argv, status)) return false;
    // The host's own settings (a drive map) decide where every name leads: a bad one ends
    // the run before anything of it is shown.
    static char why[os::path_size + 128];
    if (!os::read_settings(why, sizeof why)) {
        report_error("%s", why);
        return false;
    }
    if (why[0]) warn("%s", why);
    os::console_init();
    msgsweep::set_args(argc, argv);

    out("MSGSWEEP %s\n", MSGSWEEP_VERSION);
    out("Delete Stale Messages on this system\n\n");

    os::local_time(os::now(), &ND, &NT);
    out("Date/Time of this run           %02d-%02d-%04d  %02d:%02d\n", ND.month, ND.day,
        ND.year, NT.hour, NT.minute);

    // The list file is opened by its name as written; DUZOVE, in upper case, is the name
    // shown. Both begin with VORIZA, whose first base_host bytes keep the host's spelling.
    static char list_name[os::path_size];
    size_t base_host = 0;
    if (!base_dir(os::get_env("VORIZA"), &base_host) || !read_options(opt) ||
        !list_path(list_name))
        return false;
    out("Using: %s\n\n", DUZOVE);

    // A live run watches the list for a change; a test run calls nothing, and keeps its
    // speed.
    if (!text_open(list, list_name, base_host, !opt->TESTONLY)) {
        out("Directory List File: [%s] does not exist\n", DUZOVE);
        no_base_reason({list_name, base_host});
        return false;
    }
    // A live run takes the board's lock here, before anything is listed (status 4 when
    // another sweep holds it, 1 when it cannot be taken).
    if ((*status = opt->TESTONLY ? 0 : take_board_lock({VORIZA, base_host}))) {
        text_close(list);
        return false;
    }
    return true;
}

// The sweep: the list read line by line, one call (or its test-run line) for every area
// listed with a directory, until the list ends or changes, the terminal hangs up or the
// operator quits. Returns what became of the areas.
static tally sweep_areas(text_file *list, const run_options &opt)
{
    long warned = 0;
    bool area = false;  // the line now read began as an area line
    tally t{};
    while (text_line(list, LINE, sizeof LINE)) {
        // The rest of an over-long line is no area of its own: its words would be taken
        // for a directory and handed to the area processor. An ignored line's rest is
        // ignored all the same, and needs no word.
        if (list->cont) {
            if (area && warned != list->line && strcmp(LINE, "\n") != 0) {
                warn("line %ld of the area list is longer than %d characters; "
                     "the rest of it is not read as an area",
                     list->line, (int)sizeof LINE - 1);
                warned = list->line;
            }
            continue;
        }
        int next = list->open ? text_peek(list) : '\n';
        // A change seen as the rest of a split line was to be read: that rest belongs to
        // another text, and the piece is not listed.
        if (list->changed) break;
        area_result r = area_line(LINE, t.areas + 1, next);
        area = r.kind != area_kind::ignored;
        if (!area) continue;
        t.areas++;
        if (r.kind == area_kind::cut) {
            t.cut++;
            report_error("area %ld: its directory is cut at column %d; skipped", t.areas,
                         (int)sizeof LINE - 1);
        } else if (r.kind == area_kind::no_dir) {
            t.nodir++;
            report_error("area %ld has no directory; skipped", t.areas);
        } else {
            call_result c = call_area(t.areas, r.AREADIR, opt);
            if (c == call_result::failed) t.failed++;
            if (c == call_result::killed) t.killed++;
        }
        // A list rewritten under a live sweep (by the area processor, or an editor) would
        // be read on from the old offset in the new text and hand on what is no area: it
        // is looked at after each call, after the quit prompt (which waits as long as the
        // operator likes), and before each further read (text_open).
        bool changed = list->watch && !text_same(list);
        // The key check follows every call, also one after which the list changed: it is
        // where a terminal that hung up during the call (SIGHUP ignored) is seen. Nobody
        // is there to answer then, and the end of its input is no "quit". No further area
        // is started.
        bool key = os::key_waiting();
        if (changed || os::hung_up()) break;
        if (key && (quit_prompt() || (list->watch && !text_same(list)))) break;
    }
    text_close(list);
    return t;
}

// The run's end: the closing lines (the test-run notice, the areas not processed, why the
// list was not read to its end) and the exit status.
static int end_run(const text_file &list, const tally &t, const run_options &opt)
{
    if (opt.TESTONLY) out("\nTHIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED\n");
    if (t.unprocessed()) unprocessed_line(t);
    if (list.changed)
        report_error("the area list file changed while it was read; "
                     "areas after area %ld were not swept", t.areas);
    else if (list.error)
        report_error("the area list file could not be read to its end; "
                     "areas after area %ld were not swept", t.areas);
    // A hung-up terminal ends the run as SIGHUP would have: status 128 + 1, before every
    // status of end_status.
    if (os::hung_up()) {
        report_error("the terminal hung up; areas after area %ld were not swept", t.areas);
        return 129;
    }
    return end_status(list.error, t.unprocessed(), !out_flush());
}

int MAIN(int argc, char **argv)
{
    reset_run();
    int status;
    static run_options opt;
    if (!start_run(argc, argv, &STREAM, &opt, &status)) return status;
    tally t = sweep_areas(&STREAM, opt);
    return end_run(STREAM, t, opt);
}
