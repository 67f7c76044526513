# Cross-build for 32-bit Windows with Debian's mingw-w64 i686 compiler.
set(CMAKE_SYSTEM_NAME Windows)
# The 64-bit stand-in (mingw-x86_64.cmake) sets WINGABOUT_MINGW_ARCH first.
if(NOT WINGABOUT_MINGW_ARCH)
  set(WINGABOUT_MINGW_ARCH i686)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${WINGABOUT_MINGW_ARCH})

set(TOOLCHAIN_PREFIX ${WINGABOUT_MINGW_ARCH}-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TOOLCHAIN_PREFIX}-gcc-win32 ${TOOLCHAIN_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TOOLCHAIN_PREFIX}-g++-win32 ${TOOLCHAIN_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TOOLCHAIN_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: no libstdc++ or libgcc DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Unicode everywhere: the wide-character calls are the ones we use.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
