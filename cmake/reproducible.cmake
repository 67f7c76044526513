# The same sources give the same program bytes wherever they are built: no
# build folder in the binaries (debug information, __FILE__, and through them
# the GNU build id that stripping keeps), and no link time in a PE header.
# The packages' own times are SOURCE_DATE_EPOCH: the environment's where a
# packager sets it, else the time of the last commit (WINGABOUT_SOURCE_DATE_EPOCH,
# used by cmake/package.cmake and platform/win32/CMakeLists.txt).
#
# Included from the top-level CMakeLists.txt for every build.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(WINGABOUT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(WINGABOUT_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE WINGABOUT_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  if(NOT WINGABOUT_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # Not a clone (a source tarball): the day of the release, as the man page has it.
    set(WINGABOUT_SOURCE_DATE_EPOCH 1797292800)
  endif()
  # string(TIMESTAMP) and what this configure runs see it too.
  set(ENV{SOURCE_DATE_EPOCH} ${WINGABOUT_SOURCE_DATE_EPOCH})
endif()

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
