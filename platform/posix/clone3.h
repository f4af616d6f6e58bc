// SPDX-License-Identifier: MIT
// The raw clone3 system call with the child on a stack of its own, for the processors that
// have an entry for it (clone3_<processor>.cpp): glibc has no wrapper that passes clone3's
// flags through.
#pragma once

#include <cstddef>

struct clone_args;

namespace posix {

// Makes clone3(args, size). In the new process, which runs on the stack args gives it, calls
// fn(arg), which must not return. Returns the child's pid in the parent, or -errno.
extern "C" long msgsweep_clone3(struct clone_args *args, size_t size, void (*fn)(void *),
                                void *arg);

}  // namespace posix
