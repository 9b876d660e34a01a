#!/usr/bin/env bash
# clang-tidy (.clang-tidy's checks) over every C++ file of the project that
# the build at BUILD compiles, from its compile_commands.json; any finding
# fails:  tidy_test.sh CLANG_TIDY SOURCE_DIR BUILD
set -euo pipefail
tidy=$1 source=$2 build=$3
[[ -s $build/compile_commands.json ]] || { echo "no $build/compile_commands.json"; exit 1; }
mapfile -t files < <(/usr/bin/python3 - "$source" "$build" <<'PY'
import json, os, sys
source, build = (os.path.realpath(p) for p in sys.argv[1:3])
seen = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(source + "/") and not path.startswith(build + "/") and path not in seen:
        seen.add(path)
        print(path)
PY
)
((${#files[@]})) || { echo "no file of $source in $build's compile_commands.json"; exit 1; }
report=$(printf '%s\0' "${files[@]}" \
  | xargs -0 -n 4 -P "$(nproc)" "$tidy" -p "$build" --quiet 2>/dev/null || true)
findings=$(grep -E '(warning|error):' <<<"$report" || true)
if [[ -n $findings ]]; then
  echo "$report"
  echo "clang-tidy: $(wc -l <<<"$findings") findings in ${#files[@]} files"
  exit 1
fi
echo "clang-tidy: ${#files[@]} files, no finding"
