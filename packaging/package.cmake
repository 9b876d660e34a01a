# The product around the tool: the Windows executable's identity, install
# rules and the release packages (CPack). Included at the end of the top
# CMakeLists.txt; packaging/release.sh drives it.

set(QUORVEL_AUTHORS "the quorvel authors")
set(QUORVEL_COPYRIGHT "Copyright (c) 2026 ${QUORVEL_AUTHORS}")
set(QUORVEL_SUMMARY "Gives an existing file a second name (a hard link)")

# The Debian package's Maintainer, "Name <address>": whoever publishes the
# .deb sets it. Without it the field names the authors, which has no
# address (lintian: malformed-contact), and release.sh warns.
set(QUORVEL_MAINTAINER "" CACHE STRING "The .deb's maintainer, \"Name <address>\"")

# The release's time, for the man page and the Debian changelog: the
# SOURCE_DATE_EPOCH that release.sh takes from the last commit, else the
# last commit's, else now. string(TIMESTAMP) reads SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/.git)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(epoch MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    endif()
  endif()
endif()
set(CPACK_QUORVEL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
string(TIMESTAMP QUORVEL_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QUORVEL_RELEASE_TIME_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)

# The version resource and the manifest (windows_identity.cmake), in the
# edition's code page.
if(WIN32)
  enable_language(RC)
  set(QUORVEL_ACTIVE_CODE_PAGE "" CACHE STRING
    "quorvel.exe's activeCodePage: empty (the system's ANSI code page) or UTF-8")
  include(${CMAKE_CURRENT_LIST_DIR}/windows_identity.cmake)
  quorvel_windows_identity(quorvel "${QUORVEL_ACTIVE_CODE_PAGE}" ${CMAKE_CURRENT_BINARY_DIR})
  # A test tree also builds the UTF-8 edition, utf8/quorvel.exe, for
  # tests/win32: the same code under the other manifest.
  if(QUORVEL_TESTS AND QUORVEL_ACTIVE_CODE_PAGE STREQUAL "")
    add_executable(quorvel_utf8 app/main.cc)
    target_link_libraries(quorvel_utf8 PRIVATE quorvel_app)
    if(QUORVEL_STATIC)
      target_link_options(quorvel_utf8 PRIVATE -static)
    endif()
    set_target_properties(quorvel_utf8 PROPERTIES OUTPUT_NAME quorvel
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/utf8)
    quorvel_windows_identity(quorvel_utf8 UTF-8 ${CMAKE_CURRENT_BINARY_DIR}/utf8)
  endif()
endif()

# Install rules, in components that the packages pick from:
#   tool  the executable            man  the man page (POSIX)
#   doc   README, LICENSE, CHANGELOG  deb  the Debian files (only in the .deb)
include(GNUInstallDirs)
if(WIN32)
  # A Windows user unpacks a folder and puts it on PATH: quorvel.exe and the
  # texts at its top.
  install(TARGETS quorvel RUNTIME DESTINATION . COMPONENT tool)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION . COMPONENT doc)
else()
  install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  # The compiler's version notes (.comment) are no use in a release, and
  # Debian's own packages drop them.
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvel\"
    COMMAND_ERROR_IS_FATAL ANY)" COMPONENT tool)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)

  set(man ${CMAKE_CURRENT_BINARY_DIR}/quorvel.1)
  configure_file(packaging/quorvel.1.in ${man} @ONLY)
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT man)

  # The Debian files: the man page and both changelogs compressed as
  # Debian's tools do (gzip -9n: no name, no time), the licence as the
  # copyright file, and the lintian override for the static binary.
  if(QUORVEL_MAINTAINER STREQUAL "")
    set(QUORVEL_DEB_MAINTAINER "${QUORVEL_AUTHORS}")
    # A changelog entry's trailer must have an address to parse at all.
    set(QUORVEL_DEB_CHANGED_BY "${QUORVEL_AUTHORS} <maintainer-not-set@quorvel.invalid>")
  else()
    set(QUORVEL_DEB_MAINTAINER "${QUORVEL_MAINTAINER}")
    set(QUORVEL_DEB_CHANGED_BY "${QUORVEL_MAINTAINER}")
  endif()
  # The Debian revision: the packaging of this upstream version, so the
  # package is not "native" and its changelogs are Debian's and upstream's.
  set(QUORVEL_DEB_REVISION 1)
  set(deb_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
  file(MAKE_DIRECTORY ${deb_dir})
  configure_file(packaging/changelog.Debian.in ${deb_dir}/changelog.Debian @ONLY)
  foreach(pair IN ITEMS "${man}=quorvel.1.gz"
                        "${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md=changelog.gz"
                        "${deb_dir}/changelog.Debian=changelog.Debian.gz")
    string(REGEX MATCH "^(.*)=(.*)$" pair "${pair}")
    execute_process(COMMAND gzip -9 -n -c ${CMAKE_MATCH_1} OUTPUT_FILE ${deb_dir}/${CMAKE_MATCH_2}
                    RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
      message(FATAL_ERROR "gzip of ${CMAKE_MATCH_1} failed: ${gzip_status}")
    endif()
  endforeach()
  file(READ LICENSE license)
  string(STRIP "${license}" license)
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " license "${license}")
  file(WRITE ${deb_dir}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: quorvel\n\n"
    "Files: *\n"
    "Copyright: 2026 ${QUORVEL_AUTHORS}\n"
    "License: Expat\n"
    " ${license}\n")
  set(deb_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel)
  install(FILES ${deb_dir}/quorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES README.md ${deb_dir}/copyright ${deb_dir}/changelog.gz
                ${deb_dir}/changelog.Debian.gz
          DESTINATION ${deb_doc} COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES packaging/quorvel.lintian-overrides RENAME quorvel
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()

# The packages: a zip from the Windows build; a tarball and a .deb from the
# native one. packaging/cpack_per_generator.cmake picks each one's
# components and refuses the source package; cpack_reproducible.cmake and
# cpack_repack.cmake make each package depend on its files and the release's
# time alone.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "${QUORVEL_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUORVEL_SUMMARY}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_QUORVEL_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(CPACK_QUORVEL_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/cpack_per_generator.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/cpack_reproducible.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/cpack_repack.cmake)
if(WIN32)
  # An edition is one build tree's zip, quorvel-VERSION-EDITION.zip, all of
  # the same layout; another edition is another build tree (a preset) that
  # sets this and what it changes (QUORVEL_ACTIVE_CODE_PAGE for win32-utf8),
  # and its name in release.sh.
  set(QUORVEL_WIN32_EDITION win32 CACHE STRING "The Windows zip's name after the version")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quorvel-${PROJECT_VERSION}-${QUORVEL_WIN32_EDITION})
else()
  set(CPACK_GENERATOR TGZ DEB)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" platform)
  set(CPACK_PACKAGE_FILE_NAME quorvel-${PROJECT_VERSION}-${platform})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVEL_DEB_REVISION})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVEL_DEB_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The binary is static: it depends on nothing.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  # The long description; cpack puts the summary line before it.
  string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "quorvel OrgLink [CreateLink] makes CreateLink a second name of the"
    "existing file OrgLink or, without CreateLink, the first free name"
    "base_HardLinkN.ext beside it. It reads Windows-form names the way Wine"
    "does (the root is drive Z:) and ends with an exit status for each outcome.")
endif()
include(CPack)
