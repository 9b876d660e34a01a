#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: wine-run.sh PROG.exe ARGS...
# (the build's emulator, and what scripts call). The prefix and its server
# are wine-prefix.sh's: this is its `run`.
exec "$(dirname "$0")/wine-prefix.sh" run "$@"
