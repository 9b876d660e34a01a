#!/usr/bin/env bash
# The executable is a console program for its edition's processor that
# imports only from DLLs every Windows has:
#   import_table_test.sh OBJDUMP EXE ARCH     (ARCH: i686 or x86_64)
set -euo pipefail
objdump=$1 exe=$2 arch=$3
case $arch in
  i686) format=pei-i386 magic='010b[[:space:]]+\(PE32\)' ;;
  x86_64) format=pei-x86-64 magic='020b[[:space:]]+\(PE32\+\)' ;;
  *) echo "no PE format known for $arch"; exit 1 ;;
esac
dump=$("$objdump" -p "$exe")
fail=0
grep -q "file format $format" <<<"$dump" || { echo "not $format"; fail=1; }
grep -Eq "^Magic[[:space:]]+$magic" <<<"$dump" || { echo "not the $arch PE magic"; fail=1; }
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
