# The door's units as a build makes them (the service naming this build's program and issue):
# both pass systemd-analyze verify, and the service is rated SAFE, at most 2.0, by
# systemd-analyze security. Run with -DANALYZE=... -DSOURCE_DIR=... -DWORK_DIR=...
# -DVZ_INSTALLED_PROGRAM=... -DVZ_INSTALLED_ISSUE_DIR=...
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
configure_file("${SOURCE_DIR}/packaging/vortzine-door@.service.in"
  "${WORK_DIR}/vortzine-door@.service" @ONLY)
file(COPY "${SOURCE_DIR}/packaging/vortzine-door.socket" DESTINATION "${WORK_DIR}")

execute_process(COMMAND "${ANALYZE}" verify --man=no vortzine-door.socket vortzine-door@.service
  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE verified OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT verified EQUAL 0)
  message(FATAL_ERROR "systemd-analyze verify refuses the door's units:\n${out}")
endif()

# --threshold is in tenths: 20 is the 2.0 past which a unit is no longer SAFE.
execute_process(COMMAND "${ANALYZE}" security --offline=yes --threshold=20 vortzine-door@.service
  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE rated OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX MATCH "Overall exposure level for [^:]*: [0-9.]+ [A-Z]+" level "${out}")
if(NOT rated EQUAL 0 OR NOT level MATCHES " SAFE$")
  message(FATAL_ERROR "the door's service is not rated SAFE (${level}):\n${out}")
endif()
message(STATUS "${level}")
