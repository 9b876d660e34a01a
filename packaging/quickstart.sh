#!/usr/bin/env bash
# The quick start on Debian 12: installs what the tool alone needs (cmake,
# make, g++; root or sudo only when one is missing), builds it without the
# tests (build/release), and links a demo file in a fresh temporary
# directory, which it removes again.
set -euo pipefail
cd "$(dirname "$0")/.."
source packaging/apt.sh
install_missing --no-install-recommends cmake make g++

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
tool=$PWD/build/release/quorvel
echo "built $tool"

demo=$(mktemp -d -t quorvel-demo.XXXXXX)
trap 'rm -rf "$demo"' EXIT
cd "$demo"
echo hello >demo.txt
echo "\$ quorvel demo.txt    (in $demo)"
status=0
"$tool" demo.txt || status=$?
echo "exit status $status"
ls -li
exit $status
