#!/usr/bin/env bash
# Before a release is published (release.yml's publish job): the files of
# DIST are exactly what the tests ran.
#
#   publishable.sh DIST TESTED...
#
# Each TESTED is a SHA256SUMS that a test job wrote of the packages it ran
# (windows-tests.yml: the zips; linux-tests.yml: the tarballs and .debs).
# DIST/SHA256SUMS must check; every sum of each TESTED must hold in DIST (the
# bytes the tests ran); and every file of DIST but SHA256SUMS, editions.txt
# and the build information must be in exactly one TESTED, nor any be
# named that DIST does not hold.
set -euo pipefail
dist=$1
shift
(($#)) || { echo "publishable.sh: no list of tested packages" >&2; exit 2; }
refuse() { echo "publishable.sh: $*" >&2; exit 1; }

(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || refuse "$dist/SHA256SUMS does not check"
for list; do
  [[ -s $list ]] || refuse "$list is empty: its tests ran nothing"
  (cd "$dist" && sha256sum --quiet --strict -c -) <"$list" \
    || refuse "$dist is not what $list ran"
done
tested=$(cat -- "$@" | awk '{print $2}' | LC_ALL=C sort)
shipped=$(cd "$dist" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' \
  | grep -vx -e SHA256SUMS -e editions.txt -e 'quorvel-.*-buildinfo\.txt' | LC_ALL=C sort)
if [[ $tested != "$shipped" ]]; then
  refuse "the tests did not run exactly what $dist holds:"$'\n'"$(diff <(echo "$shipped") <(echo "$tested") | grep '^[<>]' \
    | sed 's/^</  not tested:/; s/^>/  tested, or tested twice:/')"
fi
echo "publishable: every package of $dist was tested, byte for byte"
