#!/usr/bin/env bash
# The executable is a PE32 console program for i386 that imports only from
# DLLs every Windows has: import_table_test.sh OBJDUMP EXE
set -euo pipefail
objdump=$1 exe=$2
dump=$("$objdump" -p "$exe")
fail=0
grep -q 'file format pei-i386' <<<"$dump" || { echo "not PE32 i386"; fail=1; }
grep -Eq '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$dump" || { echo "not PE32"; fail=1; }
grep -Eq '^Subsystem[[:space:]]+00000003' <<<"$dump" || { echo "not a console program"; fail=1; }
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '[:lower:]' '[:upper:]' | sort -u | tr '\n' ' ')
echo "imports: $dlls"
[[ $dlls == "KERNEL32.DLL MSVCRT.DLL USER32.DLL " ]] || { echo "unexpected imports"; fail=1; }
# The calls that hand names back are made in UTF-16 and converted exactly:
# their ANSI forms convert with best fit, a look-alike for what the code
# page lacks.
functions=$(awk '$1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ && NF == 3 {print $3}' <<<"$dump")
for name in GetCommandLineW GetCurrentDirectoryW GetFullPathNameW WideCharToMultiByte; do
  grep -qx "$name" <<<"$functions" || { echo "does not import $name"; fail=1; }
done
for name in GetCommandLineA GetCurrentDirectoryA GetFullPathNameA; do
  ! grep -qx "$name" <<<"$functions" || { echo "imports $name"; fail=1; }
done
exit $fail
