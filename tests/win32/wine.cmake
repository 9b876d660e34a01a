# What the CMake files know of Wine's ways (the Python suites' is
# tests/wine_ways.py, the shell's tests/wine-ways.sh, the C++ suites'
# tests/tool_runner.h; the prefix and its server are wine-prefix.sh's).

# quorvel_wine_name(OUT PATH): the name Wine gives a Unix path, the root
# being drive Z:  /tmp/x/y => Z:\tmp\x\y
function(quorvel_wine_name out path)
  string(REPLACE "/" "\\" name "Z:${path}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# quorvel_wine_server(FIXTURE NAME PREFIX ARCH [--stock]): the tests that
# require FIXTURE run on a fresh Wine server of PREFIX, a prefix of
# architecture ARCH (win32 or win64), started before the first of them and
# ended after the last, by the tests NAME.start and NAME.stop (wine-prefix.sh
# start and stop; --stock: a prefix with Wine's own crash debugger setting).
function(quorvel_wine_server fixture name prefix arch)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wine-prefix.sh)
  add_test(NAME ${name}.start COMMAND ${script} start ${ARGN} --arch ${arch} ${prefix})
  add_test(NAME ${name}.stop COMMAND ${script} stop ${prefix})
  set_tests_properties(${name}.start PROPERTIES FIXTURES_SETUP ${fixture})
  set_tests_properties(${name}.stop PROPERTIES FIXTURES_CLEANUP ${fixture})
endfunction()
