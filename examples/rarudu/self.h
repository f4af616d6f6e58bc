// What the stand-in asks of its host: its own path, its environment, and an abnormal end.
#pragma once

#include <string>

// The full path of the running program.
std::string SELFPATH();

// The environment strings, ended by nullptr.
char **ENVIRONMENT();

// Ends the program abnormally, as signal sig would end it on POSIX.
[[noreturn]] void ABEND(int sig);
