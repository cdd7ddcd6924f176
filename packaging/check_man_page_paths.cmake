# The man page made for folders with long names, as a clone in CI's own folder has (a 40-digit
# hash, hyphens, a space): it still renders without a warning and names each folder whole.
include(${CMAKE_CURRENT_LIST_DIR}/man_page.cmake)
set(root "/srv/ci/0123456789abcdef0123456789abcdef01234567/ci-src/a folder-with-a-long-name")
string(LENGTH "${root}" length)
while(length LESS 180)
  string(APPEND root "/more-of-it")
  string(LENGTH "${root}" length)
endwhile()
set(issue_dir "${root}/build/debug/issue")
vz_make_man_page("${TEMPLATE}" "${WORK_DIR}/vortzine.6" "${issue_dir}" "${root}/examples/issue0"
  "${root}/share/doc/vortzine")
set(PAGE "${WORK_DIR}/vortzine.6")
include(${CMAKE_CURRENT_LIST_DIR}/check_man_page.cmake)

# The folder may be broken over lines, but it reads as it is, its hyphens ASCII.
string(REGEX REPLACE "\n *" "" joined "${page}")
string(FIND "${joined}" "${issue_dir}/VORTZINE.DAT" at)
if(at LESS 0)
  message(FATAL_ERROR "man -l ${PAGE} does not name ${issue_dir}/VORTZINE.DAT:\n${page}")
endif()
