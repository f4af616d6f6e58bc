# SPDX-License-Identifier: MIT
# The DOS program MSGSWEEP.COM: the sweep, the switch lookup and the DOS backend with its
# tiny C runtime, linked as a tiny-model .COM; and its tests in DOSBox. Included by the
# top-level CMakeLists.txt when the msdos toolchain is in use.
enable_language(ASM)
set(MSDOS_DIR ${CMAKE_CURRENT_LIST_DIR})

# Start-up, INT 21h services and C runtime, shared by every DOS program of the build.
add_library(msdos_rt OBJECT ${MSDOS_DIR}/start.S ${MSDOS_DIR}/int21.S
  ${MSDOS_DIR}/int21.cpp ${MSDOS_DIR}/crt.cpp)
target_include_directories(msdos_rt PUBLIC ${MSDOS_DIR} ${PROJECT_SOURCE_DIR}/platform
  ${PROJECT_SOURCE_DIR}/platform/common)

# Links a DOS program to <name>.elf and writes the .COM image next to it, checked for size.
function(msdos_program target comname)
  add_executable(${target} ${ARGN} $<TARGET_OBJECTS:msdos_rt>)
  target_include_directories(${target} PRIVATE ${MSDOS_DIR} ${PROJECT_SOURCE_DIR}/platform
    ${PROJECT_SOURCE_DIR}/platform/common)
  set_target_properties(${target} PROPERTIES SUFFIX ".elf" LINK_DEPENDS ${MSDOS_DIR}/com.ld)
  target_link_options(${target} PRIVATE -Wl,-T,${MSDOS_DIR}/com.ld)
  set(com ${CMAKE_CURRENT_BINARY_DIR}/${comname})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${com}
    COMMAND ${CMAKE_COMMAND} -DCOM=${com} -DELF=$<TARGET_FILE:${target}> -DNM=${CMAKE_NM}
      -P ${MSDOS_DIR}/checksize.cmake
    VERBATIM)
endfunction()

# The backend's sources, as every backend names them (host.cmake).
include(${MSDOS_DIR}/host.cmake)
list(TRANSFORM MSGSWEEP_OS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
msdos_program(msgsweep MSGSWEEP.COM ${MSGSWEEP_SWEEP_SOURCES} ${PROJECT_SOURCE_DIR}/toolkit/parse.cpp
  ${MSGSWEEP_OS_SOURCES})
target_include_directories(msgsweep PRIVATE ${PROJECT_SOURCE_DIR}/sweep
  ${PROJECT_SOURCE_DIR}/toolkit ${PROJECT_SOURCE_DIR}/base)
target_compile_definitions(msgsweep PRIVATE MSGSWEEP_VERSION="${PROJECT_VERSION}")

# The tests: DOSBox runs the program over boards of DOS text files, with the example DOS
# recorder (nasm) as the area processor.
if(MSGSWEEP_TESTS)
  enable_testing()
  find_program(MSDOS_NASM nasm REQUIRED)
  set(dosrec ${CMAKE_CURRENT_BINARY_DIR}/DOSREC.COM)
  add_custom_command(OUTPUT ${dosrec}
    COMMAND ${MSDOS_NASM} -f bin -o ${dosrec} ${PROJECT_SOURCE_DIR}/examples/dosrec/dosrec.asm
    DEPENDS ${PROJECT_SOURCE_DIR}/examples/dosrec/dosrec.asm VERBATIM)
  set(closestd ${CMAKE_CURRENT_BINARY_DIR}/CLOSESTD.COM)
  add_custom_command(OUTPUT ${closestd}
    COMMAND ${MSDOS_NASM} -f bin -i ${PROJECT_SOURCE_DIR}/tests/msdos/ -o ${closestd}
      ${PROJECT_SOURCE_DIR}/tests/msdos/closestd.asm
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/msdos/closestd.asm ${PROJECT_SOURCE_DIR}/tests/msdos/exec.inc
      ${PROJECT_SOURCE_DIR}/tests/msdos/start.inc VERBATIM)
  set(lowmem ${CMAKE_CURRENT_BINARY_DIR}/LOWMEM.COM)
  add_custom_command(OUTPUT ${lowmem}
    COMMAND ${MSDOS_NASM} -f bin -i ${PROJECT_SOURCE_DIR}/tests/msdos/ -o ${lowmem}
      ${PROJECT_SOURCE_DIR}/tests/msdos/lowmem.asm
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/msdos/lowmem.asm ${PROJECT_SOURCE_DIR}/tests/msdos/exec.inc
      ${PROJECT_SOURCE_DIR}/tests/msdos/start.inc VERBATIM)
  add_custom_target(dos_test_programs ALL DEPENDS ${dosrec} ${closestd} ${lowmem})
  # The C runtime's formatter over its table of cases.
  msdos_program(crtcases CRTCASES.COM ${PROJECT_SOURCE_DIR}/tests/msdos/crtcases.cpp)
  file(GLOB DOSBOX_SCRIPTS ${PROJECT_SOURCE_DIR}/tests/msdos/test_*.sh)
  foreach(script ${DOSBOX_SCRIPTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME msdos.${name} COMMAND bash ${script})
    set_tests_properties(msdos.${name} PROPERTIES TIMEOUT 120 ENVIRONMENT
      "MSGSWEEPCOM=${CMAKE_CURRENT_BINARY_DIR}/MSGSWEEP.COM;DOSREC=${dosrec};CLOSESTD=${closestd};LOWMEM=${lowmem};CRTCASES=${CMAKE_CURRENT_BINARY_DIR}/CRTCASES.COM;VERSION=${PROJECT_VERSION};BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR};SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endif()

# The package: MSGSWEEP.COM at the top of a ZIP of its own, to copy to a DOS board, with
# its manual as DOS text and the licence under names DOS can hold, the example board, and
# (where nasm builds it) the DOS recorder as a trial processor, in TRIAL\ under its own
# name: never RARUDU.EXE, so that no sweep finds it where a board's processor should be.
include(${PROJECT_SOURCE_DIR}/doc/manual.cmake)
msgsweep_manual(manual_text msdos ${CMAKE_CURRENT_BINARY_DIR}/MSGSWEEP.TXT)
include(${PROJECT_SOURCE_DIR}/packaging/board.cmake)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/MSGSWEEP.COM ${CMAKE_CURRENT_BINARY_DIR}/MSGSWEEP.TXT
  DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.TXT)
install(FILES ${MSGSWEEP_EXAMPLE_BOARD} DESTINATION EXAMPLE)
find_program(MSDOS_NASM nasm)
if(MSDOS_NASM)
  set(trial ${CMAKE_CURRENT_BINARY_DIR}/trial/DOSREC.EXE)
  add_custom_command(OUTPUT ${trial}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/trial
    COMMAND ${MSDOS_NASM} -f bin -DEXE -o ${trial} ${PROJECT_SOURCE_DIR}/examples/dosrec/dosrec.asm
    DEPENDS ${PROJECT_SOURCE_DIR}/examples/dosrec/dosrec.asm VERBATIM)
  add_custom_target(dos_trial ALL DEPENDS ${trial})
  install(FILES ${trial} DESTINATION TRIAL)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME msgsweep)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME msgsweep-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
