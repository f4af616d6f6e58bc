# SPDX-License-Identifier: MIT
# Reports the size of a DOS program's .COM image and of the segment it takes when loaded,
# and fails the build when the file would not fit one 64 KB segment after its program
# segment prefix. Run with -DCOM=<the .COM> -DELF=<the linked program> -DNM=<nm>.
file(SIZE "${COM}" bytes)
get_filename_component(name "${COM}" NAME)
execute_process(COMMAND "${NM}" "${ELF}" OUTPUT_VARIABLE symbols)
string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] __stack_top" found "${symbols}")
math(EXPR used "0x${CMAKE_MATCH_1}")
math(EXPR limit "65536 - 256")
message(STATUS "${name}: ${bytes} bytes; ${used} of 65536 bytes of its segment in use")
if(bytes GREATER limit)
  file(REMOVE "${COM}")
  message(FATAL_ERROR "${name} is ${bytes} bytes, more than ${limit}")
endif()
