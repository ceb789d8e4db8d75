# Toolchain file for the Windows build (x86_64) with the mingw-w64 cross compilers.
#
#   cmake -S . -B build/windows --toolchain cmake/mingw-w64-x86_64.cmake
#
# The compilers of the posix thread model are preferred: their C++ runtime has the full
# <thread> and <mutex>. When wine is found, it becomes the emulator that runs the test
# programs and the test discovery, so ctest runs the Windows suite on this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVEL_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${QUORVEL_MINGW_TRIPLE}-gcc-posix ${QUORVEL_MINGW_TRIPLE}-gcc
  REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QUORVEL_MINGW_TRIPLE}-g++-posix ${QUORVEL_MINGW_TRIPLE}-g++
  REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QUORVEL_MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the target's sysroot only, and from the roots given
# with -DCMAKE_FIND_ROOT_PATH (an unpacked package); programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QUORVEL_WINE NAMES wine wine64)
  if(QUORVEL_WINE)
    # wine keeps its configuration in a prefix, made on first start. One inside the build tree
    # needs nothing from the user's home and goes away with the build.
    set(QUORVEL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
      "The wine prefix the test programs run in")
    set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEDEBUG=-all "WINEPREFIX=${QUORVEL_WINEPREFIX}" ${QUORVEL_WINE})
  endif()
endif()
