#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: wine-run.sh PROG.exe ARGS...
#
# The prefix is the build tree's own (BUILD/wineprefix, found from the
# program's path; QUORVEL_WINEPREFIX overrides it). It is made once, under a
# lock, with the crash debugger pointed at a program that does not exist, so
# that an unhandled failure is reported by the program itself instead of
# starting winedbg.
set -euo pipefail
exe=$1
shift

if [[ -z ${QUORVEL_WINEPREFIX:-} ]]; then
  dir=$(cd "$(dirname "$exe")" && pwd)
  while [[ $dir != / && ! -f $dir/CMakeCache.txt ]]; do dir=$(dirname "$dir"); done
  [[ $dir != / ]] || { echo "wine-run.sh: no build tree above $exe" >&2; exit 2; }
  QUORVEL_WINEPREFIX=$dir/wineprefix
fi
export WINEPREFIX=$QUORVEL_WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [[ ! -f $WINEPREFIX/.quorvel-ready ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/.quorvel-ready ]]; then
      wineboot -i >/dev/null 2>&1
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /t REG_SZ /d 'C:\quorvel-no-such-debugger.exe' /f /reg:32 >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.quorvel-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Keep one server up between the many short runs of a test suite. The first
# program of a server's life also starts Wine's own resident programs
# (services.exe, winedevice.exe, ...), which keep that program's standard
# error open until the server exits. ctest waits for the end of a test's
# output, so the test that happened to start them would last until then,
# 30 s after the last program. So whoever starts the server starts them too,
# with nothing of a test's open; the lock keeps other runs out until they
# are up.
(
  flock 9
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then  # fails when one is running
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.server.lock"
exec wine "$exe" "$@"
