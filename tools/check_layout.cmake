# Keeps the program's folders in their order. Every `#include "X/..."` in the sources of ROOT
# (git's files, tracked or new, else every file under it) is an arrow from the including file's
# folder to X, and every arrow must stand in the table below. A folder's tests/, fuzz/ and bench/
# subfolders (at any depth, as host/audio/tests) are rows of their own. The files directly under
# machine/ are held besides to the C++ standard library, and of that nothing that reaches the
# host's files or streams.
# Usage: cmake -DROOT=DIR -P check_layout.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "check_layout: ROOT is not set")
endif()

# The table: which folders a folder's files may include besides its own. The magazine's side
# rests on the machine and asks the host only through services/; host/ implements what services/
# declares; shell/ wires them together.
set(allowed_machine "")
set(allowed_services machine)
set(allowed_formats machine services)
set(allowed_authoring machine services formats)
set(allowed_output machine services formats)
set(allowed_display machine services formats output)
set(allowed_reader machine services formats output display)
set(allowed_issue_folder machine services formats authoring output display reader)
set(allowed_host machine services formats)
set(allowed_shell machine services formats authoring output display reader issue_folder host)
# Helpers shared by the tests: some hand them the real host (testing/host_folder.h).
set(allowed_testing machine services formats host)
set(allowed_tools machine services formats authoring issue_folder host)
set(allowed_issue machine services formats)
set(allowed_bench machine services formats authoring output display reader issue_folder host
                  shell testing)

# Tests, fuzzers and benchmarks: what their folder may include, their folder itself and testing/,
# and what each also checks against (never host/ for the magazine's side).
set(extra_machine formats)            # raster_test writes its pictures as PNG
set(extra_formats output)             # the BBS colour sequences through the DOS driver
set(extra_display authoring)          # the pictures against their text sources
set(extra_issue_folder shell)         # issue 1's tables against the menu texts by hand
set(extra_host output shell)          # the remote line with its link; the tour bench of the page
set(extra_examples formats issue_folder output shell host)  # the sample issue toured
foreach(folder machine services formats authoring output display reader issue_folder host shell
               tools issue examples)
  foreach(kind tests fuzz bench)
    set("allowed_${folder}/${kind}" ${allowed_${folder}} testing ${extra_${folder}})
  endforeach()
endforeach()

set(host_only_std filesystem fstream iostream cstdio csignal)
set(source_pattern "\\.(h|hpp|c|cc|cpp|inc)(\\.in)?$")

find_program(git_program git)
set(files "")
if(git_program)
  execute_process(COMMAND ${git_program} -C ${ROOT} ls-files --cached --others --exclude-standard
                  OUTPUT_VARIABLE listed RESULT_VARIABLE git_result ERROR_QUIET)
  if(git_result EQUAL 0)
    string(REPLACE "\n" ";" files "${listed}")
  endif()
endif()
if(NOT files)
  file(GLOB_RECURSE files RELATIVE ${ROOT} "${ROOT}/*")
  list(FILTER files EXCLUDE REGEX "^build/")
endif()
list(FILTER files INCLUDE REGEX "${source_pattern}")
# The check's own fixtures are wrong on purpose.
list(FILTER files EXCLUDE REGEX "(^|/)layout_fixture/")
list(SORT files)

set(faults "")
set(count 0)
foreach(rel ${files})
  if(NOT EXISTS "${ROOT}/${rel}" OR IS_DIRECTORY "${ROOT}/${rel}")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  string(REPLACE "/" ";" parts "${rel}")
  list(LENGTH parts depth)
  list(GET parts 0 top)
  set(group "${top}")
  if(depth EQUAL 1)
    set(group ".")
  elseif(depth GREATER 2)
    math(EXPR last_dir "${depth} - 2")
    foreach(i RANGE 1 ${last_dir})
      list(GET parts ${i} part)
      if(part MATCHES "^(tests|fuzz|bench)$")
        set(group "${top}/${part}")
      endif()
    endforeach()
  endif()
  set(machine_own FALSE)
  if(depth EQUAL 2 AND top STREQUAL "machine")
    set(machine_own TRUE)
  endif()
  file(STRINGS "${ROOT}/${rel}" lines)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include")
      continue()
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/[^\"]*\"")
      set(target "${CMAKE_MATCH_1}")
      if(target STREQUAL top)
        continue()
      endif()
      if(NOT target IN_LIST "allowed_${group}")
        list(APPEND faults "${rel}:${line_number}: ${group} -> ${target} is no arrow of the layout")
      endif()
    elseif(machine_own AND line MATCHES "\"([^\"]+)\"")
      list(APPEND faults "${rel}:${line_number}: includes \"${CMAKE_MATCH_1}\", which is not the "
                         "machine's own")
    elseif(machine_own AND line MATCHES "<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "^[a-z_]+$")
        list(APPEND faults
             "${rel}:${line_number}: includes <${header}>, a host library or system header")
      elseif(header IN_LIST host_only_std)
        list(APPEND faults "${rel}:${line_number}: includes <${header}>, host files or streams")
      endif()
    endif()
  endforeach()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "check_layout: no sources under ${ROOT}")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layout:\n  ${text}")
endif()
message(STATUS "layout: ${count} files include only along the table's arrows")
