# The product around the tool: the Windows executable's identity, install
# rules and the release packages (CPack). Included at the end of the top
# CMakeLists.txt; packaging/release.sh drives it.

set(QUORVEL_AUTHORS "the quorvel authors")
set(QUORVEL_COPYRIGHT "Copyright (c) 2026 ${QUORVEL_AUTHORS}")
set(QUORVEL_SUMMARY "Gives an existing file a second name (a hard link)")
set(QUORVEL_RELEASE_DATE "2026-12-18")

# The version resource and the manifest, compiled into quorvel.exe by windres.
if(WIN32)
  enable_language(RC)
  set(QUORVEL_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/quorvel.exe.manifest)
  configure_file(packaging/quorvel.exe.manifest.in ${QUORVEL_MANIFEST} @ONLY)
  configure_file(packaging/quorvel.rc.in quorvel.rc @ONLY)
  target_sources(quorvel PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc)
  # windres reads the manifest itself; the build does not see that.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc PROPERTIES
    OBJECT_DEPENDS ${QUORVEL_MANIFEST})
endif()

# Install rules, in components that the packages pick from:
#   tool  the executable            man  the man page (POSIX)
#   doc   README, LICENSE           deb  the Debian files (only in the .deb)
include(GNUInstallDirs)
install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
if(WIN32)
  # A Windows user unpacks a folder: the texts go at its top, beside bin\.
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION . COMPONENT doc)
else()
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)

  set(man ${CMAKE_CURRENT_BINARY_DIR}/quorvel.1)
  configure_file(packaging/quorvel.1.in ${man} @ONLY)
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT man)

  # Debian ships man pages compressed, and the licence as its copyright file.
  set(deb_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
  file(MAKE_DIRECTORY ${deb_dir})
  execute_process(COMMAND gzip -9 -n -c ${man} OUTPUT_FILE ${deb_dir}/quorvel.1.gz
                  RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip of the man page failed: ${gzip_status}")
  endif()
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
  install(FILES ${deb_dir}/quorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${deb_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()

# The packages: a zip from the Windows build; a tarball and a .deb from the
# native one. packaging/cpack_per_generator.cmake picks each one's components.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "${QUORVEL_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUORVEL_SUMMARY}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_QUORVEL_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/cpack_per_generator.cmake)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quorvel-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR TGZ DEB)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" platform)
  set(CPACK_PACKAGE_FILE_NAME quorvel-${PROJECT_VERSION}-${platform})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVEL_AUTHORS}")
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
