# Build step: the icon, the intro picture drawn by the program itself (cmake -P). Without the
# program's PNG output the icon is left out, and the package goes without it.
execute_process(COMMAND "${VORTZINE}" --headless --picture intro --screen "${ICON}"
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  file(REMOVE "${ICON}")
  message(STATUS "No icon: ${error}")
endif()
file(TOUCH "${STAMP}")
