// A fake platform backend for the unit tests: environment, files, keys, drives and program
// runs are all in memory, set up by each test.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct ExitCalled {
    int status;
};

struct Exec {
    std::string fullname;
    size_t hostlen;
    std::vector<std::string> argv;
    std::vector<std::string> envp;
};

extern std::map<std::string, std::string> env;      // OSGETENV
extern std::vector<std::string> environ_strings;    // OSENVIRON
extern std::string pathlist;                        // OSPATHLIST, DOS form
extern std::map<std::string, std::string> files;    // OSOPEN by exact DOS name
extern size_t read_chunk;                           // bytes per OSREAD
extern long fail_read_after;                        // OSREAD fails past this offset; -1 never
extern std::deque<int> keys;                        // OSKBHIT / OSGETKEY; -1 marks the end
constexpr int HANGUP = -2;                          // in keys: the terminal hangs up there
extern bool hungup;                                 // OSHUNGUP
extern std::string curdir;                          // OSCURDIR of drive C:
extern std::set<std::string> existing;              // OSFINDFIRST
extern std::map<std::string, std::string> unsearchable;  // OSFINDFIRST: name -> reason
extern long changed_after;                          // OSCHANGED once this many bytes are read; -1 never
extern int lock_answer;                             // OSLOCK's answer
extern std::vector<std::pair<std::string, size_t>> opened;  // OSOPEN and OSLOCK names, hostlen
extern std::vector<Exec> execs;                     // OSEXEC calls
extern bool exec_fails;
extern int exec_signal;                             // OSEXEC: the signal the program ends by
extern bool exec_core;                              // and whether it dumps core
extern std::vector<unsigned char> random_bytes;     // OSRANDOM; empty makes it fail

void reset();

}  // namespace fake
