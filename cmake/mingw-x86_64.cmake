# Cross-build for 64-bit Windows with Debian's mingw-w64 x86_64 compiler: a stand-in for
# the 32-bit build on machines that cannot run 32-bit code, so the Wine suites still run.
set(WINGABOUT_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
