# A cross build (the web edition) runs its build-time tools on the build machine: they come from
# a native build of this same tree, made inside the cross build's directory, together with the
# native program the browser tests compare the page with.
include(ExternalProject)

set(vz_native_dir ${CMAKE_BINARY_DIR}/native)
# Every tool the build runs (tools/CMakeLists.txt): a new one goes here too.
set(vz_native_tools vz_console_fonts make_issue picture_tool mod_writer)
set(vz_native_files ${vz_native_dir}/vortzine)
foreach(tool ${vz_native_tools})
  list(APPEND vz_native_files ${vz_native_dir}/tools/${tool})
endforeach()
ExternalProject_Add(native_build
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${vz_native_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DVORTZINE_TESTS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=NODE_PATH
                ${CMAKE_COMMAND} --build ${vz_native_dir} --target ${vz_native_tools} vortzine
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${vz_native_files})

foreach(tool ${vz_native_tools})
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${vz_native_dir}/tools/${tool})
  add_dependencies(${tool} native_build)
endforeach()
add_executable(vortzine_native IMPORTED GLOBAL)
set_target_properties(vortzine_native PROPERTIES IMPORTED_LOCATION ${vz_native_dir}/vortzine)
add_dependencies(vortzine_native native_build)
