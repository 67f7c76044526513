# The Linux program is built the way a distribution builds it: stack
# protector (strong), fortified libc calls, full RELRO with immediate binding,
# stack clash protection and a position-independent executable.
#
# The flags come from dpkg-buildflags where it is installed (every Debian
# build machine), with DEB_BUILD_MAINT_OPTIONS=hardening=+all unless the
# environment names other options, and from the list below elsewhere. A
# packager's own flags (CFLAGS, CXXFLAGS, LDFLAGS, or -DCMAKE_CXX_FLAGS=...)
# always win: a feature they say anything about
# (-fno-stack-protector, -D_FORTIFY_SOURCE=3, -Wl,-z,lazy, -no-pie...) is
# left as they have it.
#
# Included from the top-level CMakeLists.txt for the Linux builds.

option(WINGABOUT_HARDEN "Build with the hardening flags of a distribution" ON)

# Which hardening feature a flag sets, or "" for one that is none of them.
function(wingabout_hardening_feature flag out)
  set(feature "")
  if(flag MATCHES "^-f(no-)?stack-protector")
    set(feature stackprotector)
  elseif(flag MATCHES "_FORTIFY_SOURCE")
    set(feature fortify)
  elseif(flag MATCHES "-z,?(no)?relro")
    set(feature relro)
  elseif(flag MATCHES "-z,?(now|lazy)")
    set(feature bindnow)
  elseif(flag MATCHES "^-(f(no-)?(pie|PIE)|(no-)?pie|static-pie)$")
    set(feature pie)
  elseif(flag MATCHES "^-f(no-)?stack-clash-protection")
    set(feature stackclash)
  elseif(flag MATCHES "format")
    set(feature format)
  endif()
  set(${out} "${feature}" PARENT_SCOPE)
endfunction()

function(wingabout_harden)
  # The build's own defaults, where there is no dpkg-buildflags.
  set(compile -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2)
  set(link -Wl,-z,relro -Wl,-z,now)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  mark_as_advanced(DPKG_BUILDFLAGS)
  if(DPKG_BUILDFLAGS)
    set(options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
    if(options STREQUAL "")
      set(options "hardening=+all")
    endif()
    set(got)
    foreach(var CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${options}"
                              ${DPKG_BUILDFLAGS} --get ${var}
                      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(STATUS "dpkg-buildflags failed; the build's own hardening flags are used")
        set(got)
        break()
      endif()
      separate_arguments(value UNIX_COMMAND "${value}")
      set(got_${var} ${value})
      list(APPEND got ${var})
    endforeach()
    if(got)
      # The optimisation and the debug information are the build type's; the
      # source paths are mapped for the whole build (cmake/reproducible.cmake),
      # not against the folder dpkg-buildflags happened to run in.
      set(compile ${got_CPPFLAGS} ${got_CXXFLAGS})
      list(FILTER compile EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
      set(link ${got_LDFLAGS})
    endif()
  endif()
  # One that dpkg-buildflags of Debian 12 does not give yet and
  # hardening-check looks for. (Control-flow protection is left out: its
  # mark needs every object linked to carry it, and Debian 12's start files
  # and static libstdc++ do not.)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fstack-clash-protection WINGABOUT_HAS_STACK_CLASH_PROTECTION)
  if(WINGABOUT_HAS_STACK_CLASH_PROTECTION)
    list(APPEND compile -fstack-clash-protection)
  endif()

  # What the packager passed: CMake took CFLAGS, CXXFLAGS and LDFLAGS from the
  # environment into these at the first configure (it reads no CPPFLAGS), or
  # they came on the command line.
  string(JOIN " " theirs "${CMAKE_C_FLAGS}" "${CMAKE_CXX_FLAGS}" "${CMAKE_EXE_LINKER_FLAGS}")
  separate_arguments(theirs UNIX_COMMAND "${theirs}")
  set(taken)
  foreach(flag IN LISTS theirs)
    wingabout_hardening_feature("${flag}" feature)
    if(feature)
      list(APPEND taken ${feature})
    endif()
  endforeach()

  set(add_compile)
  set(add_link)
  set(shown)
  foreach(kind compile link)
    foreach(flag IN LISTS ${kind})
      wingabout_hardening_feature("${flag}" feature)
      if(feature AND feature IN_LIST taken)
        continue()
      endif()
      # NOTE: glibc's headers warn (an error with -Werror) when
      # _FORTIFY_SOURCE meets an unoptimised build: Debug builds go without.
      list(APPEND shown "${flag}")
      if(flag MATCHES "^-D_FORTIFY_SOURCE")
        set(flag "$<$<NOT:$<CONFIG:Debug>>:${flag}>")
      endif()
      list(APPEND add_${kind} "${flag}")
    endforeach()
  endforeach()
  # PIE is gcc's default on Debian, not clang 14's: asked of CMake, which
  # links executables with -pie and libraries without.
  if(NOT pie IN_LIST taken)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON PARENT_SCOPE)
  endif()
  list(REMOVE_DUPLICATES add_compile)
  list(REMOVE_DUPLICATES add_link)
  # Directory options come after the packager's CMAKE_<LANG>_FLAGS on the
  # command line, which is why a feature they named is not added at all.
  add_compile_options(${add_compile})
  add_link_options(${add_link})
  list(REMOVE_DUPLICATES shown)
  string(REPLACE ";" " " shown "${shown}")
  if(NOT pie IN_LIST taken)
    string(APPEND shown " (and PIE)")
  endif()
  message(STATUS "Hardening flags: ${shown}")
endfunction()

if(WINGABOUT_HARDEN AND NOT WINGABOUT_SANITIZE)
  wingabout_harden()
endif()
