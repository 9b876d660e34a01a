# Cross-build for Linux on arm64 (aarch64) with Debian's cross compiler; the
# programs of the build, the tests among them, run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUORVEL_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${QUORVEL_CROSS_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${QUORVEL_CROSS_PREFIX}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The tool is a static PIE and needs nothing; the test programs find the
# cross C library and libstdc++ where Debian installs them. Only a tree that
# runs its tests needs qemu (CMakeLists.txt says so there): the release is
# built without it.
find_program(QUORVEL_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(QUORVEL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU} -L /usr/${QUORVEL_CROSS_PREFIX})
endif()
