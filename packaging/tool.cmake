# The shipped tool: one definition of its executable for every edition
# (packaging/editions.cmake), the editions this tree makes, and their list
# in editions.txt. Included by the top CMakeLists.txt once the libraries are
# defined, before the tests, which run each edition this tree makes.

set(QUORVEL_AUTHORS "the quorvel authors")
set(QUORVEL_COPYRIGHT "Copyright (c) 2026 ${QUORVEL_AUTHORS}")
set(QUORVEL_SUMMARY "Gives an existing file a second name (a hard link)")

# quorvel_add_tool(TARGET [DIR]): the tool as TARGET, quorvel(.exe) in DIR
# (default: the top of the build tree).
function(quorvel_add_tool target)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/app/main.cc)
  target_link_libraries(${target} PRIVATE quorvel_app)
  if(QUORVEL_STATIC)
    target_link_options(${target} PRIVATE $<IF:$<BOOL:${QUORVEL_HARDEN}>,-static-pie,-static>)
  endif()
  if(ARGC GREATER 1)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME quorvel RUNTIME_OUTPUT_DIRECTORY ${ARGV1})
  endif()
  # The linker's map beside the executable (quorvel.exe.map), which the
  # stripped executable's own tables are read against
  # (tests/win32/exception_tables_test.py).
  if(WIN32)
    target_link_options(${target} PRIVATE "-Wl,-Map=$<TARGET_FILE:${target}>.map")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/editions.cmake)
get_property(quorvel_editions GLOBAL PROPERTY QUORVEL_EDITIONS)

# The editions of this build's kind and processor, in their order.
if(WIN32)
  set(quorvel_kind windows)
else()
  set(quorvel_kind linux)
endif()
set(quorvel_own_editions "")
foreach(name IN LISTS quorvel_editions)
  quorvel_edition_field(kind ${name} KIND)
  quorvel_edition_field(arch ${name} ARCH)
  if(kind STREQUAL quorvel_kind AND arch STREQUAL CMAKE_SYSTEM_PROCESSOR)
    list(APPEND quorvel_own_editions ${name})
  endif()
endforeach()

# The edition this tree packages: its preset names it; else the first of
# its kind and processor.
if(QUORVEL_EDITION STREQUAL "")
  list(GET quorvel_own_editions 0 quorvel_edition)
elseif(QUORVEL_EDITION IN_LIST quorvel_own_editions)
  set(quorvel_edition ${QUORVEL_EDITION})
else()
  message(FATAL_ERROR "QUORVEL_EDITION ${QUORVEL_EDITION}: none of this build's "
                      "(${quorvel_kind}, ${CMAKE_SYSTEM_PROCESSOR}): ${quorvel_own_editions}")
endif()
set(QUORVEL_PACKAGE_NAME quorvel-${PROJECT_VERSION}-${quorvel_edition})
# The Debian revision: the packaging of this upstream version, so the
# package is not "native" and its changelogs are Debian's and upstream's.
set(QUORVEL_DEB_REVISION 1)
quorvel_edition_field(QUORVEL_DEB_ARCH ${quorvel_edition} DEB_ARCH)

# The tree's tools: its edition as quorvel; a Windows test tree also every
# other edition of its processor, as quorvel_SUFFIX in SUFFIX/ (SUFFIX: the
# name after its first "-": win32-utf8 is quorvel_utf8, utf8/quorvel.exe).
# QUORVEL_TOOLS holds "EDITION=TARGET" for each, for the tests.
quorvel_add_tool(quorvel)
set(QUORVEL_TOOLS ${quorvel_edition}=quorvel)
if(WIN32)
  enable_language(RC)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_identity.cmake)
  quorvel_edition_field(code_page ${quorvel_edition} CODE_PAGE)
  quorvel_windows_identity(quorvel ${CMAKE_SYSTEM_PROCESSOR} "${code_page}"
                           ${CMAKE_CURRENT_BINARY_DIR})
  if(QUORVEL_TESTS)
    foreach(name IN LISTS quorvel_own_editions)
      if(name STREQUAL quorvel_edition)
        continue()
      endif()
      string(REGEX REPLACE "^[^-]*-" "" suffix ${name})
      string(MAKE_C_IDENTIFIER ${suffix} suffix)
      quorvel_add_tool(quorvel_${suffix} ${CMAKE_CURRENT_BINARY_DIR}/${suffix})
      quorvel_edition_field(code_page ${name} CODE_PAGE)
      quorvel_windows_identity(quorvel_${suffix} ${CMAKE_SYSTEM_PROCESSOR} "${code_page}"
                               ${CMAKE_CURRENT_BINARY_DIR}/${suffix})
      list(APPEND QUORVEL_TOOLS ${name}=quorvel_${suffix})
    endforeach()
  endif()
endif()

# editions.txt: every edition, a line each (editions.cmake gives the form).
set(quorvel_lines "")
foreach(name IN LISTS quorvel_editions)
  foreach(field IN ITEMS KIND PRESET ARCH CODE_PAGE DEB_ARCH)
    quorvel_edition_field(${field} ${name} ${field})
  endforeach()
  if(CODE_PAGE STREQUAL "")
    set(CODE_PAGE -)
  endif()
  if(KIND STREQUAL "windows")
    set(packages quorvel-${PROJECT_VERSION}-${name}.zip)
  else()
    set(packages "quorvel-${PROJECT_VERSION}-${name}.tar.gz quorvel_${PROJECT_VERSION}-${QUORVEL_DEB_REVISION}_${DEB_ARCH}.deb")
  endif()
  string(APPEND quorvel_lines "${name} ${KIND} ${PRESET} ${ARCH} ${CODE_PAGE} ${packages}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/editions.txt "${quorvel_lines}")
