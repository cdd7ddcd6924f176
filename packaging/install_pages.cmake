# Run when installing: the man page, the desktop entry and its icon, the door's systemd units and
# inetd line, made for the prefix installed to; the changelog of the version installed.
set(VZ_INSTALLED_ISSUE_DIR "${CMAKE_INSTALL_PREFIX}/${VZ_ISSUE_INSTALL_DIR}")
set(VZ_INSTALLED_SAMPLE_DIR "${CMAKE_INSTALL_PREFIX}/${VZ_SAMPLE_INSTALL_DIR}")
set(VZ_DOC_DIR "${CMAKE_INSTALL_PREFIX}/${VZ_DOCDIR}")
set(VZ_INSTALLED_PROGRAM "${CMAKE_INSTALL_PREFIX}/${VZ_PROGRAM_INSTALL_DIR}/vortzine")
file(MAKE_DIRECTORY "${VZ_WORK_DIR}")

# Installs FILE into DESTINATION compressed as Debian wants it: gzip -9, no name or time in it.
function(vz_install_gzipped file destination)
  file(REMOVE "${file}.gz")
  execute_process(COMMAND gzip -9n "${file}" COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL "${file}.gz" DESTINATION "${destination}")
endfunction()

include("${VZ_SOURCE_DIR}/packaging/man_page.cmake")
vz_make_man_page("${VZ_SOURCE_DIR}/man/vortzine.6.in" "${VZ_WORK_DIR}/vortzine.6"
  "${VZ_INSTALLED_ISSUE_DIR}" "${VZ_INSTALLED_SAMPLE_DIR}" "${VZ_DOC_DIR}")
vz_install_gzipped("${VZ_WORK_DIR}/vortzine.6" "${CMAKE_INSTALL_PREFIX}/${VZ_MANDIR}/man6")

configure_file("${VZ_SOURCE_DIR}/packaging/vortzine.desktop.in" "${VZ_WORK_DIR}/vortzine.desktop"
  @ONLY)
file(INSTALL "${VZ_WORK_DIR}/vortzine.desktop"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/${VZ_DATADIR}/applications")

if(EXISTS "${VZ_ICON}")
  file(INSTALL "${VZ_ICON}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${VZ_DATADIR}/pixmaps")
endif()

# The door: a systemd socket unit with its service (installed, not enabled) and an inetd line.
configure_file("${VZ_SOURCE_DIR}/packaging/vortzine-door@.service.in"
  "${VZ_WORK_DIR}/vortzine-door@.service" @ONLY)
file(INSTALL "${VZ_SOURCE_DIR}/packaging/vortzine-door.socket" "${VZ_WORK_DIR}/vortzine-door@.service"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
configure_file("${VZ_SOURCE_DIR}/packaging/vortzine-door.inetd.in"
  "${VZ_WORK_DIR}/inetd.conf" @ONLY)
file(INSTALL "${VZ_WORK_DIR}/inetd.conf" DESTINATION "${CMAKE_INSTALL_PREFIX}/${VZ_DOCDIR}/examples")

# The changelog a native Debian package carries, for the version installed; dated from
# SOURCE_DATE_EPOCH when it is set (string(TIMESTAMP) reads it), so that a rebuild can match.
string(TIMESTAMP VZ_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${VZ_SOURCE_DIR}/packaging/changelog.in" "${VZ_WORK_DIR}/changelog" @ONLY)
vz_install_gzipped("${VZ_WORK_DIR}/changelog" "${CMAKE_INSTALL_PREFIX}/${VZ_DOCDIR}")
