# The product around the tool (packaging/tool.cmake): install rules and the
# release packages (CPack). Included at the end of the top
# CMakeLists.txt; packaging/release.sh drives it.

# The Debian package's Maintainer is QUORVEL_MAINTAINER (cmake/options.cmake).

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

# Install rules, in components that the packages pick from:
#   tool  the executable            man  the man page (POSIX)
#   doc   README, LICENSE, CHANGELOG  deb  the Debian files (only in the .deb)
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/copyright.cmake)
if(WIN32)
  # A Windows user unpacks a folder and puts it on PATH: quorvel.exe and the
  # texts at its top, the copyright file of what the executable carries
  # among them.
  quorvel_write_copyright(${CMAKE_CURRENT_BINARY_DIR}/COPYRIGHT.txt quorvel.exe)
  install(TARGETS quorvel RUNTIME DESTINATION . COMPONENT tool)
  install(FILES README.md LICENSE CHANGELOG.md ${CMAKE_CURRENT_BINARY_DIR}/COPYRIGHT.txt
          DESTINATION . COMPONENT doc)
else()
  install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  # The compiler's version notes (.comment) are no use in a release, and
  # Debian's own packages drop them.
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvel\"
    COMMAND_ERROR_IS_FATAL ANY)" COMPONENT tool)
  # The copyright file of what the binary carries (packaging/copyright.cmake),
  # the tarball's and the .deb's.
  set(copyright ${CMAKE_CURRENT_BINARY_DIR}/copyright)
  quorvel_write_copyright(${copyright} usr/bin/quorvel bin/quorvel)
  install(FILES README.md LICENSE CHANGELOG.md ${copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT doc)

  set(man ${CMAKE_CURRENT_BINARY_DIR}/quorvel.1)
  configure_file(packaging/quorvel.1.in ${man} @ONLY)
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT man)

  # The Debian files: the man page and both changelogs compressed as
  # Debian's tools do (gzip -9n: no name, no time), the copyright file, and
  # the lintian override for the static binary.
  if(QUORVEL_MAINTAINER STREQUAL "")
    set(QUORVEL_DEB_MAINTAINER "${QUORVEL_AUTHORS}")
    # A changelog entry's trailer must have an address to parse at all.
    set(QUORVEL_DEB_CHANGED_BY "${QUORVEL_AUTHORS} <maintainer-not-set@quorvel.invalid>")
  else()
    set(QUORVEL_DEB_MAINTAINER "${QUORVEL_MAINTAINER}")
    set(QUORVEL_DEB_CHANGED_BY "${QUORVEL_MAINTAINER}")
  endif()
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
  set(deb_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel)
  install(FILES ${deb_dir}/quorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES README.md ${copyright} ${deb_dir}/changelog.gz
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
# The package's name is its edition's (packaging/tool.cmake).
set(CPACK_PACKAGE_FILE_NAME ${QUORVEL_PACKAGE_NAME})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUORVEL_DEB_ARCH})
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
