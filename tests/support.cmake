# The test scaffolding, one target for the tests, the fuzzers and the bench:
# the fake Os (fake_os), the world the contract tests share (os_test_world.h,
# with the real world's directory made through the platform's own API), and
# on POSIX the tool runner, which starts the built tool or another program as
# a child process for the end-to-end, stress and differential suites.
if(WIN32)
  add_library(quorvel_test_support STATIC
    tests/fake_os.cc
    tests/os_test_world_win32.cc)
else()
  add_library(quorvel_test_support STATIC
    tests/fake_os.cc
    tests/os_test_world_posix.cc
    tests/tool_runner.cc)
  # A cross-built tool runs under the build's emulator (qemu-user), which
  # then comes first in the command.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " quorvel_emulator)
  target_compile_definitions(quorvel_test_support PRIVATE
    QUORVEL_BINARY_PATH="$<TARGET_FILE:quorvel>" QUORVEL_EMULATOR="${quorvel_emulator}")
endif()
target_link_libraries(quorvel_test_support PUBLIC quorvel_platform)
