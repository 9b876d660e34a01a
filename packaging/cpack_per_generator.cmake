# Read by cpack once for each package it makes: which install components go
# into it. The .deb gets the compressed man page and the Debian files; the
# archives get the plain man page (POSIX), README, LICENSE and CHANGELOG.
if(DEFINED CPACK_INSTALLED_DIRECTORIES)
  # Only CPackSourceConfig.cmake sets this: a source package would be the
  # working tree as it stands, build trees included. `git archive` makes
  # the source of a commit (CONTRIBUTING.md, "Making a release").
  message(FATAL_ERROR "quorvel has no CPack source package; use git archive")
endif()
set(dir "${CPACK_QUORVEL_BINARY_DIR}")
if(CPACK_GENERATOR STREQUAL "DEB")
  set(components tool deb)
else()
  set(components tool man doc)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(component IN LISTS components)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${dir}" quorvel ${component} /)
endforeach()
