#!/usr/bin/env bash
# The one owner of the test Wine prefixes and their servers.
#
#   wine-prefix.sh make  [--stock] [--arch ARCH] PREFIX   make the prefix, if it
#                                     is not made yet
#   wine-prefix.sh start [--stock] [--arch ARCH] PREFIX   a fresh server: any
#                                     old one ended, then one that stays up
#                                     until `stop`
#   wine-prefix.sh stop  PREFIX       end the server and wait for it
#   wine-prefix.sh run PROG ARGS...   run a Windows program (wine-run.sh)
#
# ARCH is the prefix's architecture: win32 (32-bit programs alone) or win64
# (64-bit programs, and 32-bit ones through WOW64); QUORVEL_WINEARCH gives
# the default, else win32. A prefix made already must be of the ARCH asked
# for. run takes the prefix from QUORVEL_WINEPREFIX, else the build tree
# above PROG (BUILD/wineprefix), works on one of either architecture, and
# makes a missing one of QUORVEL_WINEARCH's. Every command runs with
# WINEDEBUG=-all.
set -euo pipefail

export WINEDEBUG=-all
# Wine refuses a prefix of the other architecture than WINEARCH names, so
# the caller's never reaches a prefix made already: only wineboot gets one.
unset WINEARCH
# No Mono or Gecko installer prompts while a prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

# The prefix is made once, under a lock, with the crash debugger pointed at
# a program that does not exist, so that an unhandled failure is reported by
# the program itself instead of starting winedbg: in a win64 prefix in both
# views of the registry, since a 32-bit program reads the 32-bit one. A
# --stock prefix keeps Wine's own debugger setting (winedbg), as a user's
# prefix has it.
make_prefix() {  # ARCH: the architecture of a prefix made here
  if [[ ! -f $WINEPREFIX/.quorvel-ready ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
      flock 9
      if [[ ! -f $WINEPREFIX/.quorvel-ready ]]; then
        WINEARCH=$1 wineboot -i >/dev/null 2>&1
        views=(/reg:32)
        [[ $1 == win32 ]] || views+=(/reg:64)
        if [[ $stock != 1 ]]; then
          for view in "${views[@]}"; do
            wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
              /v Debugger /t REG_SZ /d 'C:\quorvel-no-such-debugger.exe' /f "$view" >/dev/null 2>&1
          done
        fi
        wineserver -w
        touch "$WINEPREFIX/.quorvel-ready"
      fi
    ) 9>"$WINEPREFIX.lock"
  fi
  prefix_arch=$(sed -n '1,10s/^#arch=//p' "$WINEPREFIX/system.reg" 2>/dev/null)
  [[ -n $prefix_arch ]] || { echo "wine-prefix.sh: $WINEPREFIX has no system.reg that names its architecture" >&2; exit 1; }
}

check_arch() {  # ARCH
  [[ $1 == win32 || $1 == win64 ]] || { echo "wine-prefix.sh: architecture '$1': win32 or win64" >&2; exit 2; }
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

# The architecture asked for: --arch, else QUORVEL_WINEARCH, else win32.
stock=0
arch=${QUORVEL_WINEARCH:-win32}
prefix_argument() {
  while (($#)); do
    case $1 in
      --stock) stock=1 ;;
      --arch) arch=${2:-}; shift ;;
      *) break ;;
    esac
    shift
  done
  check_arch "$arch"
  [[ $# == 1 && -n $1 ]] || { echo "usage: wine-prefix.sh $command [--stock] [--arch win32|win64] PREFIX" >&2; exit 2; }
  WINEPREFIX=$(realpath -m "$1")
  export WINEPREFIX
}

# A made prefix of the other architecture would run the suite in another
# world than its name says.
expect_arch() {
  [[ $prefix_arch == "$arch" ]] || {
    echo "wine-prefix.sh: $WINEPREFIX is a $prefix_arch prefix, not $arch (stop it and remove it to make it anew)" >&2
    exit 1
  }
}

command=${1:-}
shift || true
case $command in
  make)
    prefix_argument "$@"
    make_prefix "$arch"
    expect_arch
    ;;
  start)
    # A server left by an earlier run ends itself a while after its last
    # program: each suite gets a fresh one, kept up for the whole suite
    # (stop ends it), so that no test starts on a server on its way down.
    prefix_argument "$@"
    stop_server
    make_prefix "$arch"
    expect_arch
    start_server ""
    ;;
  stop)
    [[ $# == 1 && -n $1 ]] || { echo "usage: wine-prefix.sh stop PREFIX" >&2; exit 2; }
    WINEPREFIX=$(realpath -m "$1")
    export WINEPREFIX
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
    check_arch "$arch"
    make_prefix "$arch"
    # Without a suite's server (a run by hand), one that ends itself 30 s
    # after its last program keeps the many short runs of a script fast.
    start_server 30
    exec wine "$exe" "$@"
    ;;
  *)
    echo "usage: wine-prefix.sh make|start [--stock] [--arch win32|win64] PREFIX, stop PREFIX, or run PROG [ARGS...]" >&2
    exit 2
    ;;
esac
