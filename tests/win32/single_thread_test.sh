#!/usr/bin/env bash
# The programs the Windows suites run start no thread of their own, as the
# tool does not: under Wine a process that ends while one of its threads is
# still starting can die with SIGSEGV after its work is done, which would
# turn a passing test into a crash. single_thread_test.sh OBJDUMP EXE...
set -euo pipefail
objdump=$1
shift
fail=0
for exe in "$@"; do
  starts=$("$objdump" -p "$exe" \
    | grep -Eo '\b(CreateThread|CreateRemoteThread(Ex)?|_beginthread(ex)?|QueueUserWorkItem|CreateThreadpool[A-Za-z]*)\b' \
    | sort -u | tr '\n' ' ' || true)
  if [[ -n $starts ]]; then
    echo "$(basename "$exe") imports $starts"
    fail=1
  fi
done
exit $fail
