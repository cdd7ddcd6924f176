# The web edition's build set-up, included by the top level when the compiler is emscripten:
# what stands in for the host libraries the native build finds, and libxmp cross-built from
# Debian's own source package (fetched by scripts/setup-debian) at the version the native
# build links.
include(ExternalProject)

# The page and everything it fetches: build/web/page.
set(VORTZINE_PAGE_DIR ${CMAKE_BINARY_DIR}/page)

# C++ exceptions end the program (EndProgram unwinds to the entry), so every file has them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# No threads in the page: the program runs on the page's own thread and yields to it.
add_library(Threads::Threads INTERFACE IMPORTED)

set(VORTZINE_LIBXMP_SOURCE "${CMAKE_SOURCE_DIR}/build/sources/libxmp" CACHE PATH
  "Debian's libxmp source, unpacked by scripts/setup-debian (apt-get source libxmp)")
if(NOT EXISTS "${VORTZINE_LIBXMP_SOURCE}/include/xmp.h")
  message(FATAL_ERROR "No libxmp source at ${VORTZINE_LIBXMP_SOURCE}: run scripts/setup-debian --web")
endif()
file(READ "${CMAKE_SOURCE_DIR}/build/sources/libxmp.version" vz_xmp_fetched)
execute_process(COMMAND dpkg-query -W -f=\${Version} libxmp-dev
  OUTPUT_VARIABLE vz_xmp_native RESULT_VARIABLE vz_xmp_query)
string(STRIP "${vz_xmp_fetched}" vz_xmp_fetched)
if(vz_xmp_query EQUAL 0 AND NOT vz_xmp_fetched STREQUAL vz_xmp_native)
  message(FATAL_ERROR "libxmp source ${vz_xmp_fetched} is not the native build's ${vz_xmp_native}:"
                      " run scripts/setup-debian --web")
endif()

# libxmp builds only inside its own tree, so it builds in a copy of it.
set(vz_xmp_dir ${CMAKE_BINARY_DIR}/libxmp)
set(vz_xmp_lib ${vz_xmp_dir}/lib/libxmp.a)
ExternalProject_Add(libxmp_web
  SOURCE_DIR ${vz_xmp_dir}
  DOWNLOAD_COMMAND ${CMAKE_COMMAND} -E copy_directory ${VORTZINE_LIBXMP_SOURCE} ${vz_xmp_dir}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env CFLAGS=-O2
                    emconfigure ./configure --host=wasm32-unknown-emscripten
                    --disable-shared --enable-static
  BUILD_COMMAND emmake make -j4
  INSTALL_COMMAND ""
  BUILD_IN_SOURCE ON
  BUILD_BYPRODUCTS ${vz_xmp_lib}
  LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
add_library(PkgConfig::XMP STATIC IMPORTED GLOBAL)
set_target_properties(PkgConfig::XMP PROPERTIES
  IMPORTED_LOCATION ${vz_xmp_lib}
  INTERFACE_INCLUDE_DIRECTORIES ${VORTZINE_LIBXMP_SOURCE}/include
  INTERFACE_COMPILE_DEFINITIONS XMP_SYM_VISIBILITY)  # plain declarations, nothing exported to the page
add_dependencies(PkgConfig::XMP libxmp_web)
