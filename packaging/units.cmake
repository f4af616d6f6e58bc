# SPDX-License-Identifier: MIT
# Installs the systemd units, run at install time (cmake --install, or CPack's staging): the
# service starts the msgsweep of this installation, and both go into the unit directory that
# systemd reads for this prefix: /lib/systemd/system for the Debian package under /usr,
# PREFIX/lib/systemd/system otherwise (/usr/local/lib/systemd/system is read too).
# Set before: MSGSWEEP_UNITS (the unit files), MSGSWEEP_UNITS_BINDIR (bin, relative to the
# prefix, or absolute), MSGSWEEP_UNITS_WORK (a directory of the build tree).
if(IS_ABSOLUTE "${MSGSWEEP_UNITS_BINDIR}")
  set(bindir "${MSGSWEEP_UNITS_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${MSGSWEEP_UNITS_BINDIR}")
endif()
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(unitdir /lib/systemd/system)
else()
  set(unitdir "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
endif()
# The units are written to a directory of this installation's own (one per destination), so
# that two installations at once (cpack and cmake --install) never copy a unit while the
# other writes it: an empty unit file is a masked unit to systemd.
string(MD5 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${MSGSWEEP_UNITS_WORK}/${key}")
file(MAKE_DIRECTORY "${work}")
set(made)
foreach(unit IN LISTS MSGSWEEP_UNITS)
  get_filename_component(name "${unit}" NAME)
  file(READ "${unit}" text)
  string(REPLACE "ExecStart=/usr/bin/msgsweep " "ExecStart=${bindir}/msgsweep " text "${text}")
  file(WRITE "${work}/${name}" "${text}")
  list(APPEND made "${work}/${name}")
endforeach()
file(INSTALL ${made} DESTINATION "${unitdir}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE "${work}")
