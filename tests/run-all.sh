#!/usr/bin/env bash
# Every test suite, in order; stops at the first that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Configures, builds and tests one preset.
build_and_test() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}

echo "== native: build and test"
build_and_test native

echo "== win32: cross-build; unit, Windows-only and import-table tests under Wine"
build_and_test win32

echo "== win32: the end-to-end table against quorvel.exe under Wine"
(
  # One server for the whole table, started before a case lowers its
  # file-size limit (a server started then would inherit it).
  export WINEPREFIX=$PWD/build/win32/wineprefix WINEDEBUG=-all
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  QUORVEL_COMMAND="$PWD/tests/win32/wine-run.sh $PWD/build/win32/quorvel.exe" \
    QUORVEL_PLATFORM=wine build/native/tests/e2e/quorvel_e2e_tests
)

echo "== release: dist/ by packaging/release.sh; installed, unpacked and run"
bash packaging/release.sh
QUORVEL_WINEPREFIX=$PWD/build/win32/wineprefix bash tests/release/release_test.sh

echo "== sanitize: every native test under ASan + UBSan"
build_and_test sanitize

echo "== fuzz: each target for ${QUORVEL_FUZZ_SECONDS:-60}s on a copy of its corpus"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
bash fuzz/run-bounded.sh build/fuzz
