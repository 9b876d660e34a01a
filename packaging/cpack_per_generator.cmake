# Read by cpack once for each package it makes: which install components go
# into it. The .deb gets the compressed man page and the Debian copyright
# file; the archives get the plain man page (POSIX) and README and LICENSE.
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
