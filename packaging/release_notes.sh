#!/usr/bin/env bash
# The notes of a release from its tag: release_notes.sh vX.Y.Z prints
# CHANGELOG.md's section for X.Y.Z (without its heading), after checking
# that X.Y.Z is the version in CMakeLists.txt's project() and that the
# section is there and dated (## [X.Y.Z] - YYYY-MM-DD). Status 1, with the
# reason on standard error, when any of that is not so.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=${1:?usage: release_notes.sh vX.Y.Z}
fail() { echo "release_notes.sh: $*" >&2; exit 1; }

[[ $tag =~ ^v([0-9]+\.[0-9]+\.[0-9]+)$ ]] || fail "$tag is no release tag (vX.Y.Z)"
version=${BASH_REMATCH[1]}
project=$(sed -n 's/^project(quorvel VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
[[ $version == "$project" ]] || fail "the tag is $tag, but project() gives version $project"

notes=$(awk -v heading="## [$version] - " '
  index($0, heading) == 1 { found = 1; dated = substr($0, length(heading) + 1); next }
  found && /^## \[/ { exit }
  found { print }
  END { if (!found) exit 2; if (dated !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) exit 3 }
' CHANGELOG.md) || case $? in
  2) fail "CHANGELOG.md has no section ## [$version] - DATE" ;;
  3) fail "CHANGELOG.md's section for $version is not dated (## [$version] - YYYY-MM-DD)" ;;
  *) fail "could not read CHANGELOG.md" ;;
esac
# Without the blank lines around it.
notes=$(sed -e '/./,$!d' <<<"$notes")
[[ -n $notes ]] || fail "CHANGELOG.md's section for $version is empty"
printf '%s\n' "$notes"
