#!/usr/bin/env bash
# The release as a user meets it, after `bash packaging/release.sh`, for
# every edition that dist/editions.txt names (packaging/editions.cmake):
#   - dist/ holds each edition's packages, SHA256SUMS over them, which
#     checks, and editions.txt;
#   - `cmake --install` into a fresh prefix gives the tool, the texts and the
#     man page, and the installed tool makes a link;
#   - the man page passes mandoc -Tlint and groff, and has its sections;
#   - each Linux edition's binary is a static PIE for its processor with
#     full RELRO and no .comment; its tarball and .deb hold what they
#     should, with modes 0755 and 0644, and the binary from each (unpacked,
#     not installed) makes a link, under qemu-user for another processor;
#   - README's Linux install lines, as written there, work on a fresh
#     account and put the tool on PATH, and leave the modes of a ~/.local/bin
#     and ~/.local/share that are there already;
#   - the .deb's control fields, its changelogs, and lintian;
#   - each zip's quorvel.exe carries its version and manifest, imports only
#     what every Windows has, and passes smoke.cmd under Wine, in a prefix
#     of its processor's (win32 for i686, win64 for x86-64); the UTF-8
#     edition's links a name outside every ANSI code page.
# QUORVEL_WINEPREFIX and QUORVEL_WINEPREFIX64 name the 32-bit and the
# 64-bit Wine prefix to use (default: the release build trees' own).
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$PWD
source tests/wine-ways.sh
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The version as CMake has it from project(), in the tree release.sh built.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "no version in build/release"; exit 1; }
# The editions: NAME KIND PRESET ARCH CODE_PAGE PACKAGE... a line each.
[[ -s dist/editions.txt ]] || { echo "no dist/editions.txt"; exit 1; }
mapfile -t editions <dist/editions.txt
packages=()
for line in "${editions[@]}"; do
  read -r _ _ _ _ _ files <<<"$line"
  read -ra files <<<"$files"
  packages+=("${files[@]}")
done
build_info=quorvel-$version-buildinfo.txt
# This machine's own Linux edition: README's install lines unpack its tarball.
host_tgz=quorvel-$version-linux-$(uname -m).tar.gz

tmp=$(mktemp -d /tmp/quorvel-release-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# The names in a listing, sorted, directories left out.
listing() { grep -v '/$' | sed 's|^\./||' | sort; }
expect_listing() {  # WHAT EXPECTED ACTUAL
  [[ $2 == "$3" ]] || fail "$1 holds:"$'\n'"$3"$'\n'"expected:"$'\n'"$2"
}

# Every directory and the binary 0755, every other file 0644, from lines
# "MODE NAME" of a listing on standard input (the builder's umask must not
# show).
expect_modes() {  # WHAT BINARY <LISTING
  local wrong
  wrong=$(awk -v binary="$2" '{
    want = $1 ~ /^d/ ? "drwxr-xr-x" : $2 ~ ("/" binary "$") ? "-rwxr-xr-x" : "-rw-r--r--"
    if ($1 != want) print
  }')
  [[ -z $wrong ]] || fail "$1: not 0755 (directories, $2) or 0644:"$'\n'"$wrong"
}

# Runs BINARY (after the words of $runner: qemu-user for another processor)
# in a fresh directory on a new file: a second name, status 0, and exactly
# the report of a made link.
runner=()
expect_links() {  # WHAT BINARY
  local dir
  dir=$(mktemp -d "$tmp/run.XXXXXX")
  echo hello >"$dir/demo.txt"
  local win out status want
  win=$(wine_name "$dir")
  want=$(printf 'org: %s\\demo.txt\r\nnew: %s\\demo_HardLink1.txt\r\n\r\ncreate... ok.\r\n' \
    "$win" "$win" | od -An -c | tr -s ' \n' ' ')
  status=$(cd "$dir" && "${runner[@]}" "$2" demo.txt >"$dir/.out"; echo $?)
  out=$(od -An -c <"$dir/.out" | tr -s ' \n' ' ')
  [[ $status == 0 ]] || fail "$1: exit status $status"
  [[ $out == "$want" ]] || fail "$1: report$out"$'\n'"expected$want"
  [[ $(stat -c %i "$dir/demo.txt") == $(stat -c %i "$dir/demo_HardLink1.txt" 2>/dev/null) ]] \
    || fail "$1: demo_HardLink1.txt is not a second name of demo.txt"
}

echo "-- dist/ and its checksums"
expect_listing dist/ "$(printf '%s\n' SHA256SUMS editions.txt "$build_info" "${packages[@]}" | sort)" "$(find dist -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
[[ $(awk '{print $2}' dist/SHA256SUMS | sort) == "$(printf '%s\n' "${packages[@]}" "$build_info" | sort)" ]] \
  || fail "SHA256SUMS does not cover exactly the packages and $build_info"
cmp -s dist/editions.txt build/release/editions.txt || fail "dist/editions.txt is not the build's"

echo "-- $build_info"
# The commit and the builder's own packages, at the versions this machine
# has: the compilers, the C library, binutils, MinGW-w64, CMake and dpkg
# at least.
info=dist/$build_info
head=$(git -c safe.directory="$root" rev-parse HEAD)
grep -Eq "^commit $head( with uncommitted changes)?\$" "$info" || fail "$build_info: not of commit $head"
for name in g++-12 libc6-dev binutils g++-12-aarch64-linux-gnu libc6-dev-arm64-cross \
    g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 mingw-w64-i686-dev mingw-w64-x86-64-dev cmake dpkg; do
  grep -q "^package $name:" "$info" || fail "$build_info: no package $name"
done
while read -r _ package package_version _; do
  builder=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null)
  [[ $builder == "$package_version" ]] || fail "$build_info: $package $package_version, the builder has '$builder'"
done < <(grep '^package ' "$info")
# recorded: "PACKAGE VERSION, source SOURCE SOURCE-VERSION", as the copyright files name them.
recorded() { awk -v name="$1" '$1 == "package" && index($2, name ":") == 1 {
  print name, $3 ", source", $4, $5 }' "$info"; }
# COPYRIGHT LICENCE... RUNTIME-PACKAGE...: the file names each licence and
# each package with its version and its source's.
expect_copyright() {
  local file=$1 what named
  shift
  for what; do
    if [[ $what == License:* ]]; then
      grep -qxF "$what" "$file" || fail "$file: no '$what'"
    else
      named=$(recorded "$what")
      if [[ -z $named ]] || ! grep -qF "$named" "$file"; then
        fail "$file: does not name $what as $build_info records it${named:+ ($named)}"
      fi
    fi
  done
}

echo "-- the release notes of tag v$version"
# release.yml publishes the tag's CHANGELOG section; a tag that is not
# project()'s version is refused.
if notes=$(bash packaging/release_notes.sh "v$version"); then
  first=$(awk -v heading="## [$version] - " 'index($0, heading) == 1 { found = 1; next }
    found && NF { print; exit }' CHANGELOG.md)
  [[ -n $first && $(head -1 <<<"$notes") == "$first" ]] || fail "release notes begin: $(head -1 <<<"$notes")"
  [[ $notes != *"## ["* ]] || fail "release notes run into another section"
else
  fail "release_notes.sh v$version"
fi
bash packaging/release_notes.sh v0.0.0 2>/dev/null && fail "release_notes.sh takes v0.0.0 for version $version"

echo "-- cmake --install into a fresh prefix"
cmake --install build/release --prefix "$tmp/prefix" >/dev/null || fail "cmake --install"
expect_listing "the prefix" "$(printf '%s\n' bin/quorvel share/doc/quorvel/CHANGELOG.md \
  share/doc/quorvel/LICENSE share/doc/quorvel/README.md share/doc/quorvel/copyright \
  share/man/man1/quorvel.1 | sort)" "$(cd "$tmp/prefix" && find . -type f | listing)"
expect_links "installed bin/quorvel" "$tmp/prefix/bin/quorvel"

echo "-- the man page"
man=$tmp/prefix/share/man/man1/quorvel.1
warnings=$(groff -man -ww -z "$man" 2>&1)
[[ -z $warnings ]] || fail "man page, groff: $warnings"
warnings=$(mandoc -Tlint "$man" 2>&1)
[[ -z $warnings ]] || fail "man page, mandoc -Tlint: $warnings"
grep -q "^\.TH QUORVEL 1 .*quorvel $version" "$man" || fail "man page does not give version $version"
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS ENVIRONMENT "SEE ALSO"; do
  grep -q "^\.SH \"\?$section\"\?\$" "$man" || fail "man page: no section $section"
done
text=$(mandoc -Tascii "$man" | sed $'s/.\b//g')  # no overstrikes
for phrase in base_HardLinkN.ext 'link(2)' LC_CTYPE /usr/share/doc/quorvel/README.md; do
  grep -qF -- "$phrase" <<<"$text" || fail "man page: '$phrase' is not in its text"
done

# Each Linux edition's tarball and .deb, its binary run under qemu-user
# where the processor is another.
for line in "${editions[@]}"; do
  read -r name kind _ arch _ tgz deb <<<"$line"
  [[ $kind == linux ]] || continue
  runner=()
  if [[ $arch != "$(uname -m)" ]]; then
    command -v "qemu-$arch-static" >/dev/null || { fail "$name: no qemu-$arch-static to run it"; continue; }
    runner=("qemu-$arch-static")
  fi
  case $arch in
    x86_64) machine='x86-64' ;;
    aarch64) machine='ARM aarch64' ;;
    *) machine=$arch ;;
  esac
  # quorvel_VERSION-REVISION_ARCH.deb
  deb_arch=${deb%.deb}
  deb_arch=${deb_arch##*_}
  deb_version=${deb#quorvel_}
  deb_version=${deb_version%_*}

  echo "-- $tgz"
  top=quorvel-$version-$name
  expect_listing "$tgz" "$(printf "$top/%s\n" bin/quorvel share/doc/quorvel/CHANGELOG.md \
    share/doc/quorvel/LICENSE share/doc/quorvel/README.md share/doc/quorvel/copyright \
    share/man/man1/quorvel.1 | sort)" \
    "$(tar -tzf "dist/$tgz" | listing)"
  [[ -z $(tar -tvzf "dist/$tgz" | awk '$2 != "0/0"') ]] || fail "$tgz: members not owned by 0/0"
  expect_modes "$tgz" bin/quorvel < <(tar -tvzf "dist/$tgz" | awk '{print $1, $6}')
  mkdir "$tmp/$name" && tar -C "$tmp/$name" -xzf "dist/$tgz"
  binary=$tmp/$name/$top/bin/quorvel
  kind_of=$(file -b "$binary")
  [[ $kind_of == *'static-pie linked'* && $kind_of == *"$machine"* ]] \
    || fail "$tgz: bin/quorvel is not a static PIE for $machine: $kind_of"
  readelf -d "$binary" | grep -q '(FLAGS) *BIND_NOW' || fail "$tgz: bin/quorvel: no BIND_NOW"
  readelf -d "$binary" | grep -q '(FLAGS_1) *Flags: NOW PIE' || fail "$tgz: bin/quorvel: no FLAGS_1 NOW PIE"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$tgz: bin/quorvel: no RELRO segment"
  readelf -lW "$binary" | grep -q 'Requesting program interpreter' && fail "$tgz: bin/quorvel is not static"
  readelf -SW "$binary" | grep -qF ' .comment ' && fail "$tgz: bin/quorvel has a .comment section"
  expect_links "$tgz bin/quorvel" "$binary"
  for text in README.md LICENSE CHANGELOG.md; do
    cmp -s "$text" "$tmp/$name/$top/share/doc/quorvel/$text" || fail "$tgz: $text differs from the source"
  done

  echo "-- $deb"
  expect_listing "$deb" "$(printf 'usr/%s\n' bin/quorvel share/doc/quorvel/README.md \
    share/doc/quorvel/changelog.Debian.gz share/doc/quorvel/changelog.gz \
    share/doc/quorvel/copyright share/lintian/overrides/quorvel share/man/man1/quorvel.1.gz | sort)" \
    "$(dpkg-deb -c "dist/$deb" | awk '{print $6}' | listing)"
  expect_modes "$deb" bin/quorvel < <(dpkg-deb -c "dist/$deb" | awk '{print $1, $6}')
  fields=(Package=quorvel "Version=$deb_version" "Architecture=$deb_arch" Section=utils)
  for field in "${fields[@]}"; do
    got=$(dpkg-deb -f "dist/$deb" "${field%%=*}")
    [[ $got == "${field#*=}" ]] || fail "$deb: ${field%%=*} is '$got', expected '${field#*=}'"
  done
  for field in Maintainer Description; do
    [[ -n $(dpkg-deb -f "dist/$deb" $field) ]] || fail "$deb: no $field"
  done
  [[ $(dpkg-deb -f "dist/$deb" Description | wc -l) -ge 2 ]] || fail "$deb: no long description"
  dpkg-deb -x "dist/$deb" "$tmp/$name.deb"
  expect_links "$deb /usr/bin/quorvel" "$tmp/$name.deb/usr/bin/quorvel"
  cmp -s "$tmp/$name.deb/usr/bin/quorvel" "$binary" || fail "$deb: the binary is not the tarball's"
  gzip -dc "$tmp/$name.deb/usr/share/man/man1/quorvel.1.gz" | cmp -s - "$tmp/$name/$top/share/man/man1/quorvel.1" \
    || fail "$deb: the man page is not the gzip of the tarball's"
  gzip -dc "$tmp/$name.deb/usr/share/doc/quorvel/changelog.gz" | cmp -s - CHANGELOG.md \
    || fail "$deb: changelog.gz is not the gzip of CHANGELOG.md"
  [[ $(gzip -dc "$tmp/$name.deb/usr/share/doc/quorvel/changelog.Debian.gz" | head -1) == \
     "quorvel ($deb_version) unstable; urgency=medium" ]] || fail "$deb: changelog.Debian.gz is not of $deb_version"
  cmp -s README.md "$tmp/$name.deb/usr/share/doc/quorvel/README.md" || fail "$deb: README.md differs from the source"
  # No error or warning, no tag suppressed: the maintainer is the packager's
  # (QUORVEL_MAINTAINER).
  if ! report=$(lintian --fail-on error,warning "dist/$deb" 2>&1); then
    fail "$deb: lintian: $report"
  fi
  # What the static binary carries: the C library and GCC's runtime.
  copyright=$tmp/$name.deb/usr/share/doc/quorvel/copyright
  grep -q 'Permission is hereby granted' "$copyright" || fail "$deb: the copyright file does not carry the licence"
  if [[ $arch == "$(uname -m)" ]]; then cross=; else cross=-$deb_arch-cross; fi
  expect_copyright "$copyright" "License: Expat and LGPL-2.1+ and GPL-3+ with GCC-exception-3.1" \
    "libc6-dev$cross" "libstdc++-12-dev$cross" "libgcc-12-dev$cross"
  cmp -s "$copyright" "$tmp/$name/$top/share/doc/quorvel/copyright" || fail "$tgz: the copyright file is not the .deb's"
done
runner=()

echo "-- README's Linux install lines, on a fresh account"
# The first code block under README's "### Linux", as written there, run in
# dist/ under a new HOME that has no ~/.local yet; the tool must then be on
# that shell's PATH.
lines=$(awk '/^### / { linux = $0 == "### Linux"; next }
             linux && /^    / { sub(/^    /, ""); print; block = 1; next }
             block { exit }' README.md | sed "s/VERSION/$version/g")
[[ $lines == *"$host_tgz"* ]] || fail "README's Linux install lines do not unpack $host_tgz:"$'\n'"$lines"
home=$tmp/home
mkdir "$home"
# shellcheck disable=SC2016  # $1 is the inner shell's
if (cd dist && env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin \
    bash -euo pipefail -c "$lines"$'\n''command -v quorvel >"$1"' bash "$tmp/installed") >"$tmp/install.log" 2>&1; then
  [[ $(<"$tmp/installed") == "$home/.local/bin/quorvel" ]] \
    || fail "after README's install lines, quorvel is $(<"$tmp/installed")"
  expect_links "quorvel installed by README's lines" "$home/.local/bin/quorvel"
else
  fail "README's Linux install lines failed:"$'\n'"$lines"$'\n'"$(<"$tmp/install.log")"
fi

echo "-- README's Linux install lines, over a ~/.local of the user's own"
# The user's folders keep their modes: GNU tar gives a folder it unpacks
# over the tarball's mode unless told not to.
home=$tmp/home-own
mkdir -p "$home/.local/bin" "$home/.local/share"
chmod 0700 "$home/.local/bin" "$home/.local/share"
if (cd dist && env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin \
    bash -euo pipefail -c "$lines") >"$tmp/install.log" 2>&1; then
  for folder in .local/bin .local/share; do
    mode=$(stat -c %a "$home/$folder")
    [[ $mode == 700 ]] || fail "README's Linux install lines made ~/$folder $mode (it was 700)"
  done
  [[ -x $home/.local/bin/quorvel ]] || fail "README's Linux install lines put no ~/.local/bin/quorvel"
else
  fail "README's Linux install lines failed over a ~/.local:"$'\n'"$(<"$tmp/install.log")"
fi

prefix_win32=${QUORVEL_WINEPREFIX:-$root/build/release-win32/wineprefix}
prefix_win64=${QUORVEL_WINEPREFIX64:-$root/build/release-win64/wineprefix}
tests_wine_run() { "$root/tests/win32/wine-run.sh" "$@"; }
for line in "${editions[@]}"; do
  read -r name kind _ arch code_page zip <<<"$line"
  [[ $kind == windows ]] || continue
  echo "-- $zip"
  case $arch in
    i686) QUORVEL_WINEARCH=win32 QUORVEL_WINEPREFIX=$prefix_win32 ;;
    x86_64) QUORVEL_WINEARCH=win64 QUORVEL_WINEPREFIX=$prefix_win64 ;;
    *) fail "$zip: no Wine prefix for $arch"; continue ;;
  esac
  export QUORVEL_WINEARCH QUORVEL_WINEPREFIX
  top=quorvel-$version-$name
  expect_listing "$zip" "$(printf "$top/%s\n" quorvel.exe README.md LICENSE CHANGELOG.md COPYRIGHT.txt | sort)" \
    "$(unzip -Z1 "dist/$zip" | listing)"
  expect_modes "$zip" quorvel.exe < <(unzip -Z "dist/$zip" | awk '/^[-d]/ {print $1, $NF}')
  unzip -q "dist/$zip" -d "$tmp/$name"
  for text in README.md LICENSE CHANGELOG.md; do
    cmp -s "$text" "$tmp/$name/$top/$text" || fail "$zip: $text differs from the source"
  done
  mingw=${arch//_/-}
  expect_copyright "$tmp/$name/$top/COPYRIGHT.txt" "License: Expat and ZPL-2.1 and GPL-3+ with GCC-exception-3.1" \
    "mingw-w64-$mingw-dev" "g++-mingw-w64-$mingw-win32" "gcc-mingw-w64-$mingw-win32"
  exe=$tmp/$name/$top/quorvel.exe
  code_page_arg=()
  [[ $code_page == - ]] || code_page_arg=("$code_page")
  /usr/bin/python3 tests/win32/resources_test.py "$exe" "$version" "$arch" "${code_page_arg[@]}" \
    || fail "$zip: resources"
  bash tests/win32/import_table_test.sh "$arch-w64-mingw32-objdump" "$exe" "$arch" >/dev/null \
    || fail "$zip: import table"
  tests/win32/wine-run.sh cmd /c "$(wine_name "$root/tests/win32/smoke.cmd")" "$(wine_name "$exe")" \
    || fail "$zip: smoke.cmd under Wine"
  if [[ $code_page == UTF-8 ]]; then
    # Greek, CJK and a 4-byte character: in no ANSI code page together.
    dir=$(mktemp -d "$tmp/utf8.XXXXXX")
    echo hello >"$dir/Ελληνικά.txt"
    win=$(wine_name "$dir")
    want=$(printf 'org: %s\\Ελληνικά.txt\r\nnew: %s\\日本語😀.txt\r\n\r\ncreate... ok.\r\n' \
      "$win" "$win" | od -An -c)
    got=$(cd "$dir" && LC_ALL=C.UTF-8 tests_wine_run "$exe" Ελληνικά.txt 日本語😀.txt | od -An -c)
    [[ $got == "$want" ]] || fail "$zip: a UTF-8 name: $got"
    [[ $(stat -c %i "$dir/Ελληνικά.txt") == $(stat -c %i "$dir/日本語😀.txt" 2>/dev/null) ]] \
      || fail "$zip: 日本語😀.txt is not a second name of Ελληνικά.txt"
  fi
done

if ((failures)); then
  echo "release: $failures failed"
  exit 1
fi
echo "release: every artifact as expected"
