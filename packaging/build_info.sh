#!/usr/bin/env bash
# The release's build information: the commit it is built from and the
# Debian packages it is built with, each with its version and its source
# package's, on standard output:
#
#   build_info.sh VERSION
#
#   # quorvel 1.2.0: the commit and the Debian packages it was built with
#   commit 0123...cdef
#   source-date-epoch 1766102400
#   # package:architecture version source source-version
#   package libc6-dev:amd64 2.36-9+deb12u15 glibc 2.36-9+deb12u15
#
# Every build tree writes it at configure time (packaging/package.cmake,
# which takes the licences' source versions of what the binaries carry
# from it), and release.sh puts the native tree's into dist/ as
# quorvel-VERSION-buildinfo.txt. Each package below makes bytes of the
# release: the compilers and the libraries they link in statically (the C
# library, GCC's runtime, the MinGW-w64 runtime), the binutils that link
# and strip, CMake and CPack, and what packs (dpkg-deb, tar, gzip, and
# Python with zlib for the zips). The release check compares the record
# with the builder's packages; CONTRIBUTING's rebuild recipe installs them.
# Only the builder's own architecture and "all" count: a foreign one (the
# i386 libraries Wine brings) builds nothing of the release.
set -euo pipefail
cd "$(dirname "$0")/.."
version=${1:?usage: build_info.sh VERSION}

packages=(
  # The native compilers, their runtime and the C library.
  gcc-12 g++-12 cpp-12 gcc-12-base libgcc-12-dev libstdc++-12-dev libc6-dev libc6
  libc-dev-bin linux-libc-dev
  # Linux on arm64: the cross compilers and their libraries.
  gcc-12-aarch64-linux-gnu g++-12-aarch64-linux-gnu cpp-12-aarch64-linux-gnu
  libgcc-12-dev-arm64-cross libstdc++-12-dev-arm64-cross libc6-dev-arm64-cross
  libc6-arm64-cross linux-libc-dev-arm64-cross binutils-aarch64-linux-gnu
  # MinGW-w64, i686 and x86-64: the win32-thread compilers the toolchain
  # files pick, their runtime, the CRT and the binutils.
  gcc-mingw-w64-base gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32
  gcc-mingw-w64-i686-win32-runtime gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32
  gcc-mingw-w64-x86-64-win32-runtime mingw-w64-common mingw-w64-i686-dev mingw-w64-x86-64-dev
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  # The native binutils.
  binutils binutils-common libbinutils binutils-x86-64-linux-gnu
  # What builds and packs.
  cmake cmake-data make dpkg tar gzip zlib1g python3.11-minimal libpython3.11-stdlib
)

checkout=$(pwd -P)
git_here() { git -c safe.directory="$checkout" --no-optional-locks "$@"; }
commit=$(git_here rev-parse HEAD 2>/dev/null) || commit=unknown
if [[ $commit != unknown && -n $(git_here status --porcelain 2>/dev/null) ]]; then
  commit+=" with uncommitted changes"
fi

echo "# quorvel $version: the commit and the Debian packages it was built with"
echo "commit $commit"
echo "source-date-epoch ${SOURCE_DATE_EPOCH:-unset}"
echo "# package:architecture version source source-version"
if ! command -v dpkg-query >/dev/null; then
  echo "# no dpkg on this builder: the packages are unknown"
  exit 0
fi
arch=$(dpkg --print-architecture)
# A builder of the tool alone (the quick start) lacks the cross compilers:
# dpkg-query then fails for them, and the record holds what there is.
{ dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture} ${Version} ${source:Package} ${source:Version}\n' \
    "${packages[@]}" 2>/dev/null || true; } \
  | awk -v arch="$arch" '$1 == "installed" && ($2 ~ (":" arch "$") || $2 ~ /:all$/) {
      print "package", $2, $3, $4, $5
    }' | LC_ALL=C sort
