#!/usr/bin/env bash
# Builds the release and writes it into dist/:
#   quorvel-VERSION-win32.zip            quorvel.exe, README.md, LICENSE, CHANGELOG.md
#   quorvel-VERSION-linux-x86_64.tar.gz  the static binary, the man page, README, LICENSE
#   quorvel_VERSION_amd64.deb            /usr/bin/quorvel, the man page, the copyright file
#   SHA256SUMS                           over the three
# It needs what the quick start needs, and MinGW-w64 for the zip
# (tests/setup.sh installs both). The version is project()'s in CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

for preset in release release-win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
done

rm -rf dist build/release/packages build/release-win32/packages
mkdir dist
for tree in build/release build/release-win32; do
  (cd "$tree" && cpack -B packages >/dev/null)
  find "$tree/packages" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.tar.gz' -o -name '*.deb' \) \
    -exec cp {} dist/ \;
done
(cd dist && sha256sum -- *.zip *.tar.gz *.deb >SHA256SUMS)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
echo "quorvel $version in dist/:"
ls -l dist
