# The build information and the copyright file of this tree's packages.
# Included by package.cmake.
#
# build-info.txt in the tree: packaging/build_info.sh's record of the commit
# and the Debian packages the release is built with (release.sh puts the
# native tree's into dist/).
#
# The copyright file (Debian's machine-readable format): the .deb's
# /usr/share/doc/quorvel/copyright, the tarball's share/doc/quorvel/copyright
# and the zip's COPYRIGHT.txt. The binaries are linked statically, so
# besides quorvel's own code (Expat) they carry the libraries the compiler
# links in: on Linux the GNU C Library (LGPL-2.1+) and GCC's runtime
# (libstdc++, libgcc: GPL-3+ with the GCC Runtime Library Exception 3.1), on
# Windows the MinGW-w64 runtime and GCC's runtime. Each is named with its
# Debian package and source version, from build-info.txt, so that its
# source can be had (apt-get source SOURCE=VERSION).

set(QUORVEL_BUILD_INFO ${CMAKE_BINARY_DIR}/build-info.txt)
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build_info.sh ${PROJECT_VERSION}
                OUTPUT_FILE ${QUORVEL_BUILD_INFO} COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${QUORVEL_BUILD_INFO} quorvel_build_info REGEX "^package ")

# quorvel_runtime_package(OUT FILE): "PACKAGE VERSION, source SOURCE
# SOURCE-VERSION" of the Debian package that holds the compiler's FILE
# (libc.a, libstdc++.a, ...), as build-info.txt records it.
function(quorvel_runtime_package out file)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    set(${out} "(the compiler names no ${file})" PARENT_SCOPE)
    return()
  endif()
  file(REAL_PATH "${path}" path)
  find_program(QUORVEL_DPKG_QUERY dpkg-query)
  if(NOT QUORVEL_DPKG_QUERY)
    set(${out} "(no dpkg on the builder: ${path})" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${QUORVEL_DPKG_QUERY} -S "${path}" OUTPUT_VARIABLE owner
                  RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "^[^:,]+" name "${owner}")
  if(NOT status EQUAL 0 OR name STREQUAL "")
    set(${out} "(${path}, of no Debian package)" PARENT_SCOPE)
    return()
  endif()
  foreach(line IN LISTS quorvel_build_info)
    string(REPLACE " " ";" fields "${line}")
    list(GET fields 1 package)
    string(REGEX REPLACE ":.*" "" package "${package}")
    if(package STREQUAL name)
      list(GET fields 2 version)
      list(GET fields 3 source)
      list(GET fields 4 source_version)
      set(${out} "${name} ${version}, source ${source} ${source_version}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(WARNING "${name} (${path}) is not in packaging/build_info.sh's list")
  set(${out} "${name}, of no version in the build information" PARENT_SCOPE)
endfunction()

# quorvel_write_copyright(FILE BINARY...): the copyright file for the
# binary named BINARY... in the packages.
function(quorvel_write_copyright file)
  quorvel_runtime_package(libstdcxx libstdc++.a)
  quorvel_runtime_package(libgcc libgcc.a)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(STRIP "${license}" license)
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " license "${license}")
  list(JOIN ARGN " " binaries)

  set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
  string(APPEND text "Upstream-Name: quorvel\n")
  string(APPEND text "Comment: The binary is linked statically: besides quorvel's own code it\n"
    " carries parts of the libraries below, as Debian builds them; each is named\n"
    " with its Debian package and source package, whose source\n"
    " `apt-get source SOURCE=VERSION` gives. The release's\n"
    " quorvel-${PROJECT_VERSION}-buildinfo.txt names every package it was built with.\n\n")
  string(APPEND text "Files: *\nCopyright: 2026 ${QUORVEL_AUTHORS}\nLicense: Expat\n\n")
  string(APPEND text "Files: ${binaries}\nCopyright: 2026 ${QUORVEL_AUTHORS}\n")
  if(WIN32)
    quorvel_runtime_package(crt libmingwex.a)
    string(REGEX MATCH "^[^ ]+" crt_name "${crt}")
    string(APPEND text " 2009-2016 the mingw-w64 project (its runtime: ${crt})\n"
      " Free Software Foundation, Inc. (GCC's libstdc++: ${libstdcxx};\n"
      " libgcc: ${libgcc})\n"
      "License: Expat and ZPL-2.1 and GPL-3+ with GCC-exception-3.1\n"
      "Comment: The MinGW-w64 runtime is under the Zope Public License 2.1 but for\n"
      " parts in the public domain or under other permissive licences, whose\n"
      " notices are in the source's COPYING.MinGW-w64-runtime.txt and in Debian's\n"
      " /usr/share/doc/${crt_name}/copyright.\n\n")
    # The ZPL's own text as Debian's copyright file of the runtime gives it.
    set(zpl " Zope Public License (ZPL) Version 2.1: https://opensource.org/license/zpl-2-1\n")
    if(EXISTS /usr/share/doc/${crt_name}/copyright)
      file(READ /usr/share/doc/${crt_name}/copyright crt_copyright)
      if(crt_copyright MATCHES "\nLicense: ZPL-2.1\n(( [^\n]*\n)+)")
        set(zpl "${CMAKE_MATCH_1}")
      endif()
    endif()
  else()
    quorvel_runtime_package(libc libc.a)
    string(APPEND text " Free Software Foundation, Inc. and the GNU C Library's contributors\n"
      " (the C library: ${libc})\n"
      " Free Software Foundation, Inc. (GCC's libstdc++: ${libstdcxx};\n"
      " libgcc: ${libgcc})\n"
      "License: Expat and LGPL-2.1+ and GPL-3+ with GCC-exception-3.1\n\n")
  endif()
  string(APPEND text "License: Expat\n ${license}\n\n")
  if(WIN32)
    string(APPEND text "License: ZPL-2.1\n${zpl}\n")
  else()
    string(APPEND text "License: LGPL-2.1+\n"
      " The GNU C Library is free software; you can redistribute it and/or modify\n"
      " it under the terms of the GNU Lesser General Public License as published\n"
      " by the Free Software Foundation; either version 2.1 of the License, or (at\n"
      " your option) any later version.\n"
      " .\n"
      " On Debian systems, the complete text of the GNU Lesser General Public\n"
      " License version 2.1 can be found in `/usr/share/common-licenses/LGPL-2.1';\n"
      " elsewhere at https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html.\n\n")
  endif()
  string(APPEND text "License: GPL-3+ with GCC-exception-3.1\n"
    " GCC's runtime libraries are free software; you can redistribute them and/or\n"
    " modify them under the terms of the GNU General Public License as published\n"
    " by the Free Software Foundation; either version 3, or (at your option) any\n"
    " later version.\n"
    " .\n"
    " Under Section 7 of GPL version 3, you are granted additional permissions\n"
    " described in the GCC Runtime Library Exception, version 3.1, as published\n"
    " by the Free Software Foundation: a program compiled with GCC may be\n"
    " distributed under terms of its own choosing.\n"
    " .\n"
    " On Debian systems, the complete text of the GNU General Public License\n"
    " version 3 can be found in `/usr/share/common-licenses/GPL-3', and the\n"
    " exception in the copyright file of the compiler's Debian packages;\n"
    " elsewhere at\n"
    " https://www.gnu.org/licenses/gpl-3.0.html and\n"
    " https://www.gnu.org/licenses/gcc-exception-3.1.html.\n")
  file(WRITE ${file} "${text}")
endfunction()
