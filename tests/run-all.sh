#!/usr/bin/env bash
# Every test suite, in order; stops at the first that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== native: build and test"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
