# What the shell suites know of Wine's ways, in one place (the Python
# suites' is tests/wine_ways.py, the C++ suites' tests/tool_runner.h; the
# prefix and its server are tests/win32/wine-prefix.sh's). Sourced.
# shellcheck shell=bash

# The name Wine gives a Unix path, the root being drive Z: (the native
# build names it so too):  wine_name /tmp/x/y  =>  Z:\tmp\x\y
wine_name() {
  local name=Z:$1
  echo "${name//\//\\}"
}
