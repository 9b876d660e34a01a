# Run by cpack after it made the packages: packs the tarball and the zip
# again from the staged files, so that they hold only names, modes, contents
# and the release's time (cpack's carry the builder's uid and gid, the order
# the directories were read in and, in the zip, local times). The .deb is
# cpack's own: it sorts its members and makes them root's.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")  # set by packaging/cpack_reproducible.cmake
if(epoch STREQUAL "")
  return()
endif()
set(parent "${CPACK_TEMPORARY_DIRECTORY}/..")
set(top "${CPACK_PACKAGE_FILE_NAME}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    execute_process(
      COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@${epoch}
              --mode=u+rwX,go+rX,go-w --format=gnu -C ${parent} -cf - ${top}
      COMMAND gzip -9n
      OUTPUT_FILE ${package}
      COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.zip$")
    execute_process(
      COMMAND python3 ${CPACK_QUORVEL_SOURCE_DIR}/packaging/reproducible_zip.py ${parent} ${top} ${package} ${epoch}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
