#!/usr/bin/env bash
# The release as a user meets it, after `bash packaging/release.sh`:
#   - dist/ holds the four files, and SHA256SUMS checks;
#   - `cmake --install` into a fresh prefix gives the tool, the texts and the
#     man page, and the installed tool makes a link;
#   - the tarball and the .deb hold what they should, and the binary from
#     each (unpacked, not installed) makes a link;
#   - the .deb's control fields;
#   - the zip's quorvel.exe carries its version and manifest, imports only
#     what every Windows has, and passes smoke.cmd under Wine.
# QUORVEL_WINEPREFIX names the Wine prefix to use (default: the release
# build tree's own).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "no version in build/release"; exit 1; }
grep -Eq "^project\(quorvel VERSION $version[ )]" CMakeLists.txt \
  || fail "build/release has version $version, CMakeLists.txt another"
arch=$(dpkg --print-architecture)
zip=quorvel-$version-win32.zip
tgz=quorvel-$version-linux-$(uname -m).tar.gz
deb=quorvel_${version}_$arch.deb

tmp=$(mktemp -d /tmp/quorvel-release-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# The names in a listing, sorted, directories left out.
listing() { grep -v '/$' | sed 's|^\./||' | sort; }
expect_listing() {  # WHAT EXPECTED ACTUAL
  [[ $2 == "$3" ]] || fail "$1 holds:"$'\n'"$3"$'\n'"expected:"$'\n'"$2"
}

# Runs BINARY in a fresh directory on a new file: a second name, status 0,
# and exactly the report of a made link.
expect_links() {  # WHAT BINARY
  local dir
  dir=$(mktemp -d "$tmp/run.XXXXXX")
  echo hello >"$dir/demo.txt"
  local win=Z:${dir//\//\\} out status want
  want=$(printf 'org: %s\\demo.txt\r\nnew: %s\\demo_HardLink1.txt\r\n\r\ncreate... ok.\r\n' \
    "$win" "$win" | od -An -c | tr -s ' \n' ' ')
  status=$(cd "$dir" && "$2" demo.txt >"$dir/.out"; echo $?)
  out=$(od -An -c <"$dir/.out" | tr -s ' \n' ' ')
  [[ $status == 0 ]] || fail "$1: exit status $status"
  [[ $out == "$want" ]] || fail "$1: report$out"$'\n'"expected$want"
  [[ $(stat -c %i "$dir/demo.txt") == $(stat -c %i "$dir/demo_HardLink1.txt" 2>/dev/null) ]] \
    || fail "$1: demo_HardLink1.txt is not a second name of demo.txt"
}

echo "-- dist/ and its checksums"
expect_listing dist/ "$(printf '%s\n' SHA256SUMS "$zip" "$tgz" "$deb" | sort)" "$(ls dist | sort)"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
[[ $(awk '{print $2}' dist/SHA256SUMS | sort) == "$(printf '%s\n' "$zip" "$tgz" "$deb" | sort)" ]] \
  || fail "SHA256SUMS does not cover exactly the three packages"

echo "-- cmake --install into a fresh prefix"
cmake --install build/release --prefix "$tmp/prefix" >/dev/null || fail "cmake --install"
expect_listing "the prefix" "$(printf '%s\n' bin/quorvel share/doc/quorvel/LICENSE \
  share/doc/quorvel/README.md share/man/man1/quorvel.1 | sort)" \
  "$(cd "$tmp/prefix" && find . -type f | listing)"
expect_links "installed bin/quorvel" "$tmp/prefix/bin/quorvel"
warnings=$(groff -man -ww -z "$tmp/prefix/share/man/man1/quorvel.1" 2>&1)
[[ -z $warnings ]] || fail "man page: $warnings"
grep -q "^\.TH QUORVEL 1 .*quorvel $version" "$tmp/prefix/share/man/man1/quorvel.1" \
  || fail "man page does not give version $version"

echo "-- $tgz"
top=quorvel-$version-linux-$(uname -m)
expect_listing "$tgz" "$(printf "$top/%s\n" bin/quorvel share/doc/quorvel/LICENSE \
  share/doc/quorvel/README.md share/man/man1/quorvel.1 | sort)" "$(tar -tzf "dist/$tgz" | listing)"
mkdir "$tmp/tgz" && tar -C "$tmp/tgz" -xzf "dist/$tgz"
readelf -l "$tmp/tgz/$top/bin/quorvel" | grep -q 'Requesting program interpreter' \
  && fail "$tgz: bin/quorvel is not static"
expect_links "$tgz bin/quorvel" "$tmp/tgz/$top/bin/quorvel"
cmp -s LICENSE "$tmp/tgz/$top/share/doc/quorvel/LICENSE" || fail "$tgz: LICENSE differs"

echo "-- $deb"
expect_listing "$deb" "$(printf '%s\n' usr/bin/quorvel usr/share/doc/quorvel/copyright \
  usr/share/man/man1/quorvel.1.gz | sort)" \
  "$(dpkg-deb -c "dist/$deb" | awk '{print $6}' | listing)"
fields=(Package=quorvel "Version=$version" "Architecture=$arch" Section=utils)
for field in "${fields[@]}"; do
  got=$(dpkg-deb -f "dist/$deb" "${field%%=*}")
  [[ $got == "${field#*=}" ]] || fail "$deb: ${field%%=*} is '$got', expected '${field#*=}'"
done
for name in Maintainer Description; do
  [[ -n $(dpkg-deb -f "dist/$deb" $name) ]] || fail "$deb: no $name"
done
[[ $(dpkg-deb -f "dist/$deb" Description | wc -l) -ge 2 ]] || fail "$deb: no long description"
dpkg-deb -x "dist/$deb" "$tmp/deb"
expect_links "$deb /usr/bin/quorvel" "$tmp/deb/usr/bin/quorvel"
gzip -dc "$tmp/deb/usr/share/man/man1/quorvel.1.gz" | cmp -s - "$tmp/tgz/$top/share/man/man1/quorvel.1" \
  || fail "$deb: the man page is not the gzip of the tarball's"
grep -q '^License: Expat' "$tmp/deb/usr/share/doc/quorvel/copyright" \
  && grep -q 'Permission is hereby granted' "$tmp/deb/usr/share/doc/quorvel/copyright" \
  || fail "$deb: the copyright file does not carry the licence"

echo "-- $zip"
top=quorvel-$version-win32
expect_listing "$zip" "$(printf "$top/%s\n" bin/quorvel.exe README.md LICENSE CHANGELOG.md | sort)" \
  "$(unzip -Z1 "dist/$zip" | listing)"
unzip -q "dist/$zip" -d "$tmp/zip"
for text in README.md LICENSE CHANGELOG.md; do
  cmp -s "$text" "$tmp/zip/$top/$text" || fail "$zip: $text differs from the source"
done
exe=$tmp/zip/$top/bin/quorvel.exe
/usr/bin/python3 tests/win32/resources_test.py "$exe" "$version" || fail "$zip: resources"
bash tests/win32/import_table_test.sh i686-w64-mingw32-objdump "$exe" >/dev/null \
  || fail "$zip: import table"
export QUORVEL_WINEPREFIX=${QUORVEL_WINEPREFIX:-$root/build/release-win32/wineprefix}
wine_name() { local p=Z:$1; echo "${p//\//\\}"; }
tests/win32/wine-run.sh cmd /c "$(wine_name "$root/tests/win32/smoke.cmd")" "$(wine_name "$exe")" \
  || fail "$zip: smoke.cmd under Wine"

if ((failures)); then
  echo "release: $failures failed"
  exit 1
fi
echo "release: every artifact as expected"
