# The same sources give the same program bytes wherever they are built: no
# build folder in the binaries (debug information, __FILE__, and through them
# the GNU build id that stripping keeps), and no link time in a PE header.
# The packages' own times come from SOURCE_DATE_EPOCH (cmake/package.cmake,
# platform/win32/CMakeLists.txt).
#
# Included from the top-level CMakeLists.txt for every build.

if(NOT MSVC)
  # NOTE: gcc tries the last map given first, so the build folder (often
  # inside the sources) comes after the sources'.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
endif()
if(WIN32 AND NOT MSVC)
  # NOTE: GNU ld writes the link time into a PE's header unless told not to.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
