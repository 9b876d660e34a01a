#!/usr/bin/env bash
# The floors run one way: each floor's sources (its tests aside, which may
# use the scaffolding under tests/) include only their own floor and those
# below it. floors_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
fail=0
check() {  # FLOOR ALLOWED-PREFIXES...
  local floor=$1 file line header
  shift
  for file in "$floor"/*.h "$floor"/*.cc; do
    [[ $file == *_test.cc ]] && continue
    while IFS= read -r line; do
      header=${line#*\"}
      header=${header%%\"*}
      local ok=0 prefix
      for prefix in "$@"; do [[ $header == "$prefix"/* ]] && ok=1; done
      if ((!ok)); then
        echo "$file includes $header, outside ${*}"
        fail=1
      fi
    done < <(grep -E '^#include "' "$file" || true)
  done
}
check names names
check platform platform names
check runtime runtime platform names
check app app runtime platform names
exit $fail
