# quorvel_e2e_rows(NAME ROWS PLATFORM COMMAND... [PROPERTIES PROP VALUE...]):
# a test NAME.ROW for every row of the table ROWS (the JSON that
# `quorvel_e2e_tests --rows=ROWS` writes), each running that row through
# rows.py --platform PLATFORM against COMMAND, with the given test
# properties. One test a row, so that ctest names the row that failed and
# reports a row the platform differs on as skipped.
#
# The rows are a build product, so ctest reads their names when it runs (as
# gtest_discover_tests does in PRE_TEST mode), and a table with another row
# needs no new configure.
function(quorvel_e2e_rows name rows platform)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "PROPERTIES")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # The interpreter itself, not a launcher in front of it (pyenv's shim
  # costs a fifth of a second a start, and every row starts one).
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
    OUTPUT_VARIABLE python OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT EXISTS "${python}")
    set(python ${Python3_EXECUTABLE})
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_rows.cmake)
  set(command ${python} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/rows.py
              --rows ${rows} --platform ${platform})
  # Every word as a bracket argument: names and values keep their
  # backslashes and semicolons.
  set(words "")
  foreach(word IN LISTS command)
    string(APPEND words " [==[${word}]==]")
  endforeach()
  set(tool "")
  foreach(word IN LISTS arg_UNPARSED_ARGUMENTS)
    string(APPEND tool " [==[${word}]==]")
  endforeach()
  set(properties "")
  foreach(word IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${word}]==]")
  endforeach()
  file(GENERATE OUTPUT ${script} CONTENT "\
if(NOT EXISTS [==[${rows}]==])
  # Not built yet: a test that says which file is missing.
  add_test([==[${name}.rows_not_built]==] [==[${CMAKE_COMMAND}]==] -E cat [==[${rows}]==])
  return()
endif()
file(READ [==[${rows}]==] table)
string(JSON count LENGTH \"\${table}\" rows)
math(EXPR last \"\${count} - 1\")
foreach(i RANGE \${last})
  string(JSON row GET \"\${table}\" rows \${i} name)
  add_test(\"${name}.\${row}\"${words} --row \"\${row}\" --${tool})
  set_tests_properties(\"${name}.\${row}\" PROPERTIES SKIP_RETURN_CODE 77${properties})
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
