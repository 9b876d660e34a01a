#!/usr/bin/env bash
# The one owner of the test Wine prefixes and their servers.
#
#   wine-prefix.sh make  [--stock] PREFIX   make the prefix, if it is not made yet
#   wine-prefix.sh start [--stock] PREFIX   a fresh server: any old one ended,
#                                     then one that stays up until `stop`
#   wine-prefix.sh stop  PREFIX       end the server and wait for it
#   wine-prefix.sh run PROG ARGS...   run a Windows program (wine-run.sh)
#
# run takes the prefix from QUORVEL_WINEPREFIX, else the build tree above
# PROG (BUILD/wineprefix). Every command runs with WINEDEBUG=-all.
set -euo pipefail

export WINEDEBUG=-all
# No Mono or Gecko installer prompts while a prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

# The prefix is made once, under a lock, with the crash debugger pointed at
# a program that does not exist, so that an unhandled failure is reported by
# the program itself instead of starting winedbg. A --stock prefix keeps
# Wine's own debugger setting (winedbg), as a user's prefix has it.
make_prefix() {
  [[ -f $WINEPREFIX/.quorvel-ready ]] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/.quorvel-ready ]]; then
      wineboot -i >/dev/null 2>&1
      [[ $stock == 1 ]] || wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /t REG_SZ /d 'C:\quorvel-no-such-debugger.exe' /f /reg:32 >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.quorvel-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# The first program of a server's life also starts Wine's own resident
# programs (services.exe, winedevice.exe, ...), which keep that program's
# standard error open until the server exits. ctest waits for the end of a
# test's output, so the test that happened to start them would last until
# then. So whoever starts a server starts them too, with nothing of a test's
# open; the lock keeps other runs out until they are up.
#
# A server inherits the limits of whoever starts it: started by a run whose
# file size is limited, it could not write its own files. So a suite starts
# its server (start) before any case lowers that limit.
start_server() {  # PERSISTENCE: wineserver's -p argument
  (
    flock 9
    if wineserver "-p$1" </dev/null >/dev/null 2>&1 9>&-; then  # fails when one is running
      wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
  ) 9>"$WINEPREFIX.server.lock"
}

stop_server() {
  [[ -d $WINEPREFIX ]] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

stock=0
prefix_argument() {
  if [[ ${1:-} == --stock ]]; then
    stock=1
    shift
  fi
  [[ $# == 1 && -n $1 ]] || { echo "usage: wine-prefix.sh $command [--stock] PREFIX" >&2; exit 2; }
  WINEPREFIX=$(realpath -m "$1")
  export WINEPREFIX
}

command=${1:-}
shift || true
case $command in
  make)
    prefix_argument "$@"
    make_prefix
    ;;
  start)
    # A server left by an earlier run ends itself a while after its last
    # program: each suite gets a fresh one, kept up for the whole suite
    # (stop ends it), so that no test starts on a server on its way down.
    prefix_argument "$@"
    stop_server
    make_prefix
    start_server ""
    ;;
  stop)
    prefix_argument "$@"
    stop_server
    ;;
  run)
    (($#)) || { echo "usage: wine-prefix.sh run PROG [ARGS...]" >&2; exit 2; }
    exe=$1
    shift
    if [[ -z ${QUORVEL_WINEPREFIX:-} ]]; then
      dir=$(cd "$(dirname "$exe")" && pwd)
      while [[ $dir != / && ! -f $dir/CMakeCache.txt ]]; do dir=$(dirname "$dir"); done
      [[ $dir != / ]] || { echo "wine-prefix.sh: no build tree above $exe" >&2; exit 2; }
      QUORVEL_WINEPREFIX=$dir/wineprefix
    fi
    export WINEPREFIX=$QUORVEL_WINEPREFIX
    make_prefix
    # Without a suite's server (a run by hand), one that ends itself 30 s
    # after its last program keeps the many short runs of a script fast.
    start_server 30
    exec wine "$exe" "$@"
    ;;
  *)
    echo "usage: wine-prefix.sh make|start|stop [--stock] PREFIX, or run PROG [ARGS...]" >&2
    exit 2
    ;;
esac
