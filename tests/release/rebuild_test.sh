#!/usr/bin/env bash
# The release made again, in a clone of this tree, under a condition that
# must not change a byte of it, after `bash packaging/release.sh` made dist/
# here under umask 022:
#   rebuild_test.sh UMASK [OWNER] [tmpfs]
# clones the tree (its uncommitted changes carried over, so that the clone
# builds what dist/ was built from) under UMASK, gives the clone to OWNER
# (uid:gid) when one is named, and runs packaging/release.sh in it as this
# user under UMASK. The clone's dist/ must hold dist/'s files, each the same
# bytes. With tmpfs the clone is on a file system of its own (a tmpfs),
# whose directories have other sizes than dist/'s. Naming an OWNER (or "-"
# for none) or tmpfs needs root; without it this is skipped (status 77).
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$(pwd -P)
mask=$1
owner=${2:-}
[[ $owner != - ]] || owner=
file_system=${3:-}
if [[ -n $owner || -n $file_system ]] && ((EUID != 0)); then
  echo "skipped: only root can give the clone to another owner or mount a tmpfs"
  exit 77
fi
[[ -s dist/SHA256SUMS ]] || { echo "no dist/SHA256SUMS: run packaging/release.sh first"; exit 1; }

tmp=$(mktemp -d /tmp/quorvel-rebuild.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
if [[ $file_system == tmpfs ]]; then
  mount -t tmpfs tmpfs "$tmp" || { echo "FAIL: cannot mount a tmpfs"; exit 1; }
  trap 'umount "$tmp"; rm -rf "$tmp"' EXIT
fi
clone=$tmp/quorvel
# This tree may be another user's too (as in the container).
git_root() { git -c safe.directory="$root" -C "$root" "$@"; }
if ! (
  umask "$mask"
  set -e
  git_root clone -q --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout -q --detach "$(git_root rev-parse HEAD)"
  # A file deleted but not committed is still in the clone: it is no input
  # of the packages unless something names it.
  git_root ls-files -z --cached --others --exclude-standard \
    | tar -C "$root" --null -T - --ignore-failed-read -cf - 2>/dev/null \
    | tar -C "$clone" -xf -
); then
  echo "FAIL: could not clone $root"
  exit 1
fi
[[ -z $owner ]] || chown -R "$owner" "$clone"

condition="umask $mask${owner:+, the checkout owned by $owner}${file_system:+, on a $file_system}"
echo "-- packaging/release.sh in a clone, $condition"
if ! (cd "$clone" && umask "$mask" && bash packaging/release.sh) >"$tmp/release.log" 2>&1; then
  cat "$tmp/release.log"
  echo "FAIL: release.sh in the clone ($condition)"
  exit 1
fi

# What a package holds, with modes and owners, to show where two differ.
members() {
  case $1 in
    *.deb) ar tv "$1"; dpkg-deb -c "$1" ;;
    *.tar.gz) tar -tvzf "$1" ;;
    *.zip) unzip -Zl "$1" ;;
    *) cat "$1" ;;
  esac
}
failures=0
names=$(cd dist && ls -A)
if [[ $names != "$(cd "$clone/dist" && ls -A)" ]]; then
  echo "FAIL: the clone's dist/ holds:"; ls -A "$clone/dist"
  failures=$((failures + 1))
fi
for name in $names; do
  if ! cmp "dist/$name" "$clone/dist/$name"; then
    diff <(members "dist/$name") <(members "$clone/dist/$name")
    failures=$((failures + 1))
  fi
done
if ((failures)); then
  echo "rebuild ($condition): $failures differ from dist/"
  exit 1
fi
echo "rebuild ($condition): every file is dist/'s"
