#!/usr/bin/env bash
# The Linux packages of a release as a fresh Debian 12 takes them, as root
# (the release workflow's Linux job, in a debian:12 container):
#
#   linux_packages_test.sh DIST TESTED
#
# For each Linux edition that DIST/editions.txt names: the .deb installed
# with dpkg (its architecture added first where it is another's), the tool
# on PATH as /usr/bin/quorvel making a link, its copyright file in place,
# and the .deb removed again, leaving no tool; the tarball unpacked and its
# bin/quorvel making a link; lintian over the .deb with no tag suppressed.
# A tool of another processor runs under qemu-user. TESTED gets the sums
# of the packages that passed (sha256sum's form), and the run fails if any
# did not.
set -uo pipefail
dist=$1
tested=$2
((EUID == 0)) || { echo "linux_packages_test.sh installs packages: run it as root"; exit 1; }
[[ -s $dist/editions.txt ]] || { echo "no $dist/editions.txt"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$(dirname "$tested")"
: >"$tested"

# RUNNER... TOOL: a second name made beside a new file in a fresh
# directory, with status 0 and the report of a made link.
expect_links() {  # WHAT TOOL...
  local what=$1 dir status win want
  shift
  dir=$(mktemp -d "$tmp/run.XXXXXX")
  echo hello >"$dir/demo.txt"
  win="Z:${dir//\//\\}"
  want=$(printf 'org: %s\\demo.txt\r\nnew: %s\\demo_HardLink1.txt\r\n\r\ncreate... ok.\r\n' "$win" "$win" | od -An -c)
  status=$(cd "$dir" && "$@" demo.txt >"$dir/.out"; echo $?)
  [[ $status == 0 ]] || fail "$what: exit status $status"
  [[ $(od -An -c <"$dir/.out") == "$want" ]] || fail "$what: report $(od -An -c <"$dir/.out")"
  [[ $(stat -c %i "$dir/demo.txt") == $(stat -c %i "$dir/demo_HardLink1.txt" 2>/dev/null) ]] \
    || fail "$what: demo_HardLink1.txt is not a second name of demo.txt"
}

host=$(dpkg --print-architecture)
linux=0
while read -r name kind _ arch _ tgz deb; do
  [[ $kind == linux ]] || continue
  linux=$((linux + 1))
  before=$failures
  deb_arch=${deb%.deb}
  deb_arch=${deb_arch##*_}
  runner=()
  if [[ $deb_arch != "$host" ]]; then
    runner=("qemu-$arch-static")
    command -v "${runner[0]}" >/dev/null || { fail "$name: no ${runner[0]} to run it"; continue; }
    dpkg --print-foreign-architectures | grep -qx "$deb_arch" || dpkg --add-architecture "$deb_arch"
  fi

  echo "-- $deb: installed"
  if dpkg -i "$dist/$deb" >"$tmp/dpkg.log" 2>&1; then
    [[ $(command -v quorvel) == /usr/bin/quorvel ]] || fail "$deb: quorvel on PATH is '$(command -v quorvel)'"
    expect_links "$deb: /usr/bin/quorvel" "${runner[@]}" "$(command -v quorvel)"
    [[ -s /usr/share/doc/quorvel/copyright ]] || fail "$deb: no /usr/share/doc/quorvel/copyright"
    dpkg -r quorvel >"$tmp/dpkg.log" 2>&1 || fail "$deb: dpkg -r: $(<"$tmp/dpkg.log")"
    [[ ! -e /usr/bin/quorvel ]] || fail "$deb: /usr/bin/quorvel is left after dpkg -r"
  else
    fail "$deb: dpkg -i: $(<"$tmp/dpkg.log")"
  fi
  report=$(lintian --fail-on error,warning "$dist/$deb" 2>&1) || fail "$deb: lintian: $report"

  echo "-- $tgz: unpacked"
  mkdir "$tmp/$name"
  if tar -C "$tmp/$name" -xzf "$dist/$tgz"; then
    expect_links "$tgz: bin/quorvel" "${runner[@]}" "$tmp/$name/${tgz%.tar.gz}/bin/quorvel"
  else
    fail "$tgz: tar -x"
  fi
  if ((failures == before)); then
    (cd "$dist" && sha256sum -- "$tgz" "$deb") >>"$tested"
  fi
done <"$dist/editions.txt"
((linux)) || fail "editions.txt names no Linux edition"

if ((failures)); then
  echo "linux packages: $failures failed"
  exit 1
fi
echo "linux packages: every one installed, unpacked and run"
