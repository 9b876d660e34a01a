#!/usr/bin/env bash
# Builds the release and writes it into dist/, a package for each edition
# of packaging/editions.cmake:
#   quorvel-VERSION-NAME.zip             a Windows edition: quorvel-VERSION-NAME/ with
#                                        quorvel.exe, README.md, LICENSE, CHANGELOG.md
#   quorvel-VERSION-NAME.tar.gz          a Linux edition: quorvel-VERSION-NAME/ with
#                                        bin/quorvel (static), the man page, README,
#                                        LICENSE, CHANGELOG
#   quorvel_VERSION-1_ARCH.deb           the same edition's: /usr/bin/quorvel, the man
#                                        page, README, the changelogs, the copyright file
#   quorvel-VERSION-buildinfo.txt        the commit and the Debian packages it was
#                                        built with (packaging/build_info.sh)
#   SHA256SUMS                           over the packages and the build information
#   editions.txt                         the editions, a line each (editions.cmake)
# It needs what the quick start needs, the cross compilers (MinGW-w64,
# aarch64) and python3 for the zips (tests/setup.sh installs them). The version is project()'s in
# CMakeLists.txt, as CMake gives it. Every package's time is the last
# commit's (SOURCE_DATE_EPOCH, unless set), so two runs on one commit give
# the same bytes.
#   QUORVEL_MAINTAINER="Name <address>"  the .deb's maintainer; the build
#                                        tree keeps it, and without one
#                                        this warns
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# What the build writes takes its modes from the umask: the staged files
# that the packages record, the .deb's own members, dist/. Under 022 every
# directory and the binary are 0755, every other file 0644, whatever the
# builder's umask.
umask 022
warn() { echo "release.sh: warning: $*" >&2; }

# A checkout that another user owns (a CI container's root on the runner's
# clone) is one git refuses as "dubious". This script only reads it, so it
# names this checkout safe for its own git calls, and changes no config.
checkout=$(pwd -P)
git_here() { git -c safe.directory="$checkout" --no-optional-locks "$@"; }

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  command -v git >/dev/null \
    || { echo "release.sh: git is needed to date the release by its last commit; install it or set SOURCE_DATE_EPOCH" >&2; exit 1; }
  SOURCE_DATE_EPOCH=$(git_here log -1 --format=%ct 2>/dev/null) \
    || { echo "release.sh: not a git checkout; set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
if [[ -n $(git_here status --porcelain 2>/dev/null) ]]; then
  warn "the tree has uncommitted changes: this is not the release of commit $(git_here rev-parse --short HEAD)"
fi

# The build trees, one per edition: the native tree's editions.txt names
# them all.
native=release
maintainer=()
[[ -z ${QUORVEL_MAINTAINER+set} ]] || maintainer=("-DQUORVEL_MAINTAINER=$QUORVEL_MAINTAINER")
cmake --preset "$native" "${maintainer[@]}" >/dev/null
editions=build/$native/editions.txt
mapfile -t presets < <(awk '{print $3}' "$editions")
for preset in "${presets[@]}"; do
  [[ $preset == "$native" ]] || cmake --preset "$preset" "${maintainer[@]}" >/dev/null
done
for preset in "${presets[@]}"; do
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
done
cache=build/$native/CMakeCache.txt
[[ -n $(sed -n 's/^QUORVEL_MAINTAINER:STRING=//p' "$cache") ]] \
  || warn "no maintainer for the .deb (lintian: malformed-contact); set QUORVEL_MAINTAINER=\"Name <address>\""

rm -rf dist
mkdir dist
for preset in "${presets[@]}"; do
  tree=build/$preset
  rm -rf "$tree/packages"
  (cd "$tree" && cpack -B packages >/dev/null)
  find "$tree/packages" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.tar.gz' -o -name '*.deb' \) \
    -exec cp {} dist/ \;
done
cp "$editions" dist/editions.txt
# The build information: every tree's configure wrote the same record of
# the commit and the Debian packages (packaging/build_info.sh).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")
build_info=quorvel-$version-buildinfo.txt
for preset in "${presets[@]}"; do
  cmp -s "build/$native/build-info.txt" "build/$preset/build-info.txt" \
    || { echo "release.sh: build/$preset/build-info.txt is not build/$native's" >&2; exit 1; }
done
cp "build/$native/build-info.txt" "dist/$build_info"
(cd dist && sha256sum -- *.zip *.tar.gz *.deb "$build_info" >SHA256SUMS)

echo "quorvel $version in dist/:"
ls -l dist
