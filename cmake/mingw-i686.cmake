# Cross-build for 32-bit Windows with MinGW-w64 (i686), run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUORVEL_MINGW_PREFIX i686-w64-mingw32)
# On Windows itself (MSYS2's MINGW32) the tools also go by their plain names;
# on Linux a plain name would be the host's own.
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
# on Windows they run as they are.
if(NOT CMAKE_HOST_WIN32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/win32/wine-run.sh)
endif()
