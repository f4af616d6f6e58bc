// SPDX-License-Identifier: MIT
// A fake platform backend for the unit tests and the fuzz targets: environment, files, keys,
// drives and program runs are all in memory, set up by each test. Its files are read
// through the change check of every backend (platform/common/listcheck.*), with stamps of
// the fake's own.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake {

// One os::run_program call, as the backend was handed it.
struct Exec {
    std::string fullname;
    size_t hostlen;
    std::string name;                // the program's own name
    std::string tail;                // the text of the DOS command tail
    std::vector<std::string> envp;   // the strings of the environment block
    std::string block;               // the whole block
};

extern std::string settings_error;                  // read_settings fails with it, unless empty
extern std::map<std::string, std::string> env;      // get_env
extern std::vector<std::string> environ_strings;    // env_next
extern std::string pathlist;                        // search_path, DOS form
extern bool pathlist_too_long;                      // search_path: set, but too long
extern std::map<std::string, std::string> files;    // open_file by exact DOS name; read as
                                                    // they stand, also when rewritten while open
extern size_t read_chunk;                           // bytes per read_file
extern long fail_read_after;                        // read_file fails past this offset; -1 never
extern std::deque<int> keys;                        // key_waiting / read_key; -1 marks the end
constexpr int HANGUP = -2;                          // in keys: the terminal hangs up there
extern bool hungup;                                 // hung_up
extern int drive;                                   // current_drive (2: C:)
extern std::string curdir;                          // current_dir of that drive
extern std::set<std::string> existing;              // find_first
extern std::map<std::string, std::string> unsearchable;  // find_first: name -> reason
extern long changed_after;                          // once this many bytes are read, the file
                                                    // shows a write and reads as other text
                                                    // again (file_changed); -1 never
// The stamp of an open file, as the change check (platform/common/listcheck.h) sees it: the
// size of its text, and its time of writing (both times), taken at stamp_clock. A time is
// trusted once that clock has passed it by more than 1.
extern std::map<std::string, int64_t> written;      // a file's time of writing (0 unless set)
extern int64_t stamp_clock;                         // 100 unless set
extern bool no_stamp;                               // no stamp can be had
extern bool size_unknown;                           // a stamp with unknown_size
extern std::set<std::string> generated;             // files opened as generated: not sized
extern bool reread_fails;                           // a read at an offset fails
extern long reads_at;                               // reads at an offset made (re-reads)
extern int lock_answer;                             // lock_board: os::lock_result as int
extern std::vector<std::pair<std::string, size_t>> opened;  // open_file and lock_board names, hostlen
extern std::vector<Exec> execs;                     // run_program calls
extern bool exec_fails;
extern int exec_unreachable;                        // run_program: this many starts find the
                                                    // program gone (run_result::unreachable)
extern int searches_anew;                           // search_anew calls
extern int exec_signal;                             // run_program: the signal the program ends by
extern bool exec_core;                              // and whether it dumps core
extern bool journal;                                // stderr_journal
extern std::string missing_text;                    // missing_note's note (empty: none)
extern std::vector<unsigned char> random_bytes;     // the toolkit's random source; empty fails

void reset();

}  // namespace fake
