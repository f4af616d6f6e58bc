# The POSIX backend's sources, with directory change notification where the host has it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(watch linux)
else()
  set(watch none)
endif()
set(MSGSWEEP_OS_SOURCES
  platform/posix/console.cpp
  platform/posix/drives.cpp
  platform/posix/env.cpp
  platform/posix/files.cpp
  platform/posix/run.cpp
  platform/posix/syscalls.cpp
  platform/posix/watch_${watch}.cpp)
set(MSGSWEEP_RANDOM_SOURCE platform/posix/random.cpp)
