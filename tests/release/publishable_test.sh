#!/usr/bin/env bash
# packaging/publishable.sh on a small dist/ of its own: what the release
# workflow publishes must be exactly the packages its tests ran. One row a
# case: what the lists hold, and whether publishing goes on.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$PWD
tmp=$(mktemp -d /tmp/quorvel-publishable.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0

# A dist/ of two zips, a tarball, a .deb and the files that are no package.
make_dist() {
  rm -rf "$tmp/dist" && mkdir "$tmp/dist" && cd "$tmp/dist" || exit 1
  for package in q-win32.zip q-win64.zip q-linux.tar.gz q_amd64.deb; do echo "$package" >"$package"; done
  echo "commit 0" >quorvel-9.9.9-buildinfo.txt
  echo "win32 windows ..." >editions.txt
  sha256sum -- *.zip *.tar.gz *.deb quorvel-9.9.9-buildinfo.txt >SHA256SUMS
  sha256sum q-win32.zip q-win64.zip >"$tmp/windows"
  sha256sum q-linux.tar.gz q_amd64.deb >"$tmp/linux"
  cd "$root" || exit 1
}

# what | a change after the lists are made | 0: published, 1: refused
rows=(
  "every package tested|:|0"
  "a package no test ran|sed -i /q_amd64.deb/d \$tmp/linux|1"
  "a package changed after its test|echo other >\$tmp/dist/q-win64.zip; (cd \$tmp/dist && sha256sum -- *.zip *.tar.gz *.deb quorvel-9.9.9-buildinfo.txt >SHA256SUMS)|1"
  "dist/ not what SHA256SUMS says|echo other >\$tmp/dist/q-linux.tar.gz|1"
  "a package tested by two jobs|(cd \$tmp/dist && sha256sum q-win32.zip) >>\$tmp/linux|1"
  "a tested package dist/ lacks|rm \$tmp/dist/q-win32.zip; (cd \$tmp/dist && sha256sum -- *.zip *.tar.gz *.deb quorvel-9.9.9-buildinfo.txt >SHA256SUMS)|1"
  "a package that is in no list at all|echo extra >\$tmp/dist/q-extra.zip|1"
  "a job that ran nothing|: >\$tmp/windows|1"
)
for row in "${rows[@]}"; do
  IFS='|' read -r what change want <<<"$row"
  make_dist
  eval "$change"
  bash packaging/publishable.sh "$tmp/dist" "$tmp/windows" "$tmp/linux" >"$tmp/out" 2>&1
  got=$?
  ((got > 1)) && got=2
  if [[ $got != "$want" ]]; then
    echo "FAIL: $what: status $got, expected $want"; cat "$tmp/out"
    failures=$((failures + 1))
  fi
done
if ((failures)); then
  echo "publishable: $failures failed"
  exit 1
fi
echo "publishable: ${#rows[@]} cases as expected"
