# What the MinGW-w64 toolchain files share (mingw-i686.cmake,
# mingw-x86_64.cmake): each sets CMAKE_SYSTEM_PROCESSOR and
# QUORVEL_MINGW_PREFIX, the tools' prefix, and includes this.
if(NOT QUORVEL_MINGW_PREFIX OR NOT CMAKE_SYSTEM_PROCESSOR)
  message(FATAL_ERROR "mingw-w64.cmake is included by a toolchain file that sets "
                      "CMAKE_SYSTEM_PROCESSOR and QUORVEL_MINGW_PREFIX")
endif()
set(CMAKE_SYSTEM_NAME Windows)

# On Windows itself (MSYS2's MINGW32 or MINGW64) the tools also go by their
# plain names; on Linux a plain name would be the host's own.
set(plain_gxx "")
set(plain_gcc "")
set(plain_windres "")
set(plain_objdump "")
if(CMAKE_HOST_WIN32)
  set(plain_gxx g++)
  set(plain_gcc gcc)
  set(plain_windres windres)
  set(plain_objdump objdump)
endif()
# The win32 thread model needs no winpthread DLL; take it when both are there.
find_program(CMAKE_CXX_COMPILER NAMES ${QUORVEL_MINGW_PREFIX}-g++-win32 ${QUORVEL_MINGW_PREFIX}-g++
             ${plain_gxx} REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${QUORVEL_MINGW_PREFIX}-gcc-win32 ${QUORVEL_MINGW_PREFIX}-gcc
             ${plain_gcc})
find_program(CMAKE_RC_COMPILER NAMES ${QUORVEL_MINGW_PREFIX}-windres ${plain_windres})
find_program(QUORVEL_OBJDUMP NAMES ${QUORVEL_MINGW_PREFIX}-objdump ${plain_objdump} REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Every program of the build, the unit tests included, is self-contained:
# no libstdc++, libgcc or winpthread DLL beside it.
# Kept small: unused sections are dropped and the symbols stripped.
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections -s")

# Test programs run under Wine, each run in a prefix of its own build tree;
# on Windows they run as they are. A 64-bit program needs a 64-bit prefix,
# so the one that wine-run.sh makes for the tree is of the tree's processor
# (a prefix made already keeps its own).
if(NOT CMAKE_HOST_WIN32)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(QUORVEL_WINEARCH win64)
  else()
    set(QUORVEL_WINEARCH win32)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR env QUORVEL_WINEARCH=${QUORVEL_WINEARCH}
      ${CMAKE_CURRENT_LIST_DIR}/../tests/win32/wine-run.sh)
endif()
