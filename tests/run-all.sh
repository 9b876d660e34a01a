#!/usr/bin/env bash
# Every test suite, each a workflow preset (configure, build, test); stops at
# the first that fails. `cmake --workflow --preset NAME` runs one alone.
#
#   lint           shellcheck, clang-format, clang-tidy and actionlint over
#                  the project's files
#   native         unit, end-to-end, stress, differential and corpus tests
#   native-aarch64 the native suite cross-built for Linux on arm64, run
#                  under qemu-user
#   win32          the 32-bit cross-build's tests under Wine, in a 32-bit
#                  prefix and in a 64-bit one (WOW64): unit, Windows-only,
#                  end-to-end table, smoke.cmd, resources, workflow lint
#   win64          the 64-bit cross-build's tests under Wine, in a 64-bit
#                  prefix
#   release-check  dist/ by packaging/release.sh, installed, unpacked and run
#   sanitize       every native test under ASan + UBSan
#   fuzz           each fuzz target for QUORVEL_FUZZ_SECONDS (default 60)
#
# The parallelism is the caller's: CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL, each the number of processors unless set.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

for preset in lint native native-aarch64 win32 win64 release-check sanitize fuzz; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
