# SPDX-License-Identifier: MIT
# The POSIX backend's sources, with directory change notification where the host has it,
# and the start of child programs by clone3 on Linux where the processor has an entry for
# it, else by vfork where the host has it, else by posix_spawn (MSGSWEEP_SPAWN chooses).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(MSGSWEEP_WATCH linux)
else()
  set(MSGSWEEP_WATCH none)
endif()
include(CheckCXXSymbolExists)
include(CheckCXXSourceCompiles)
check_cxx_symbol_exists(vfork unistd.h MSGSWEEP_HAVE_VFORK)
# clone3 needs the kernel headers' flag and an entry for the processor (clone3_<cpu>.cpp).
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" cpu)
if(cpu STREQUAL "amd64")
  set(cpu x86_64)
endif()
set(MSGSWEEP_HAVE_CLONE3 OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND MSGSWEEP_HAVE_VFORK
   AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/clone3_${cpu}.cpp")
  check_cxx_source_compiles([[
    #include <linux/sched.h>
    #include <sys/syscall.h>
    int main() { return (int)(CLONE_CLEAR_SIGHAND >> 32) + SYS_clone3 + CLONE_ARGS_SIZE_VER0; }
  ]] MSGSWEEP_CLONE3_HEADERS)
  if(MSGSWEEP_CLONE3_HEADERS)
    set(MSGSWEEP_HAVE_CLONE3 ON)
  endif()
endif()
set(MSGSWEEP_SPAWN "" CACHE STRING
  "How child programs start: clone3, vfork or posix (empty: the cheapest the host has)")
if(MSGSWEEP_SPAWN)
  set(spawn ${MSGSWEEP_SPAWN})
elseif(MSGSWEEP_HAVE_CLONE3)
  set(spawn clone3)
elseif(MSGSWEEP_HAVE_VFORK)
  set(spawn vfork)
else()
  set(spawn posix)
endif()
# The sources of each way to start a child; clone3 falls back to vfork where it is refused.
set(MSGSWEEP_SPAWN_SOURCES_clone3
  platform/posix/osspawn_clone3.cpp platform/posix/clone3_${cpu}.cpp platform/posix/osspawn_vfork.cpp)
set(MSGSWEEP_SPAWN_SOURCES_vfork platform/posix/osspawn_use_vfork.cpp platform/posix/osspawn_vfork.cpp)
set(MSGSWEEP_SPAWN_SOURCES_posix platform/posix/osspawn_posix.cpp)
if(NOT DEFINED MSGSWEEP_SPAWN_SOURCES_${spawn})
  message(FATAL_ERROR "MSGSWEEP_SPAWN=${spawn}: not clone3, vfork or posix")
endif()
set(MSGSWEEP_OS_SOURCES
  platform/posix/console.cpp
  platform/posix/dossession.cpp
  platform/posix/drives.cpp
  platform/posix/env.cpp
  platform/posix/files.cpp
  platform/posix/run.cpp
  platform/posix/syscalls.cpp
  ${MSGSWEEP_SPAWN_SOURCES_${spawn}}
  platform/posix/watch_${MSGSWEEP_WATCH}.cpp)
# The emulator's confinement: Landlock and a seccomp filter (libseccomp) on Linux; elsewhere
# none, and a DOS call says so.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  list(APPEND MSGSWEEP_OS_SOURCES dosrun/posix/confine_none.cpp)
else()
  list(APPEND MSGSWEEP_OS_SOURCES dosrun/posix/confine.cpp)
  find_path(MSGSWEEP_SECCOMP_INCLUDE seccomp.h)
  find_library(MSGSWEEP_SECCOMP_LIB seccomp)
  if(MSGSWEEP_SECCOMP_INCLUDE AND MSGSWEEP_SECCOMP_LIB)
    set_source_files_properties(dosrun/posix/confine.cpp PROPERTIES
      COMPILE_DEFINITIONS MSGSWEEP_HAVE_SECCOMP=1)
    set(MSGSWEEP_OS_SECCOMP ${MSGSWEEP_SECCOMP_LIB})
  else()
    message(STATUS "libseccomp not found: DOS calls refuse to run unless MSGSWEEP_DOS_CONFINE=no")
  endif()
endif()
# dosname.cpp and answers.cpp, a library of their own (CMakeLists.txt) for the unit tests.
set(MSGSWEEP_OS_LIBS msgsweep_dosname ${MSGSWEEP_OS_SECCOMP})
