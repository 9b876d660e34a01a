# Run by cpack after it made the packages: packs the tarball and the zip
# again from the staged files, so that they hold only names, modes, contents
# and the release's time (cpack's carry the builder's uid and gid, the order
# the directories were read in and, in the zip, local times). The .deb is
# made again by dpkg-deb from cpack's, with dpkg's own Installed-Size:
# cpack's sums the staged entries' sizes as the builder's file system gives
# them (a directory is 4096 bytes on one, 60 on another).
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
  elseif(package MATCHES "\\.deb$")
    set(raw "${parent}/deb-repack")
    file(REMOVE_RECURSE "${raw}")
    execute_process(COMMAND dpkg-deb -R ${package} ${raw} COMMAND_ERROR_IS_FATAL ANY)
    # As dpkg-gencontrol counts: each file in KiB, rounded up; each
    # directory and link one.
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${raw}/*")
    set(kib 0)
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^${raw}/DEBIAN(/|$)")
        continue()
      elseif(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
        math(EXPR kib "${kib} + 1")
      else()
        file(SIZE "${entry}" size)
        math(EXPR kib "${kib} + (${size} + 1023) / 1024")
      endif()
    endforeach()
    file(READ "${raw}/DEBIAN/control" control)
    string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}" control "${control}")
    file(WRITE "${raw}/DEBIAN/control" "${control}")
    execute_process(
      COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build ${raw} ${package}
      OUTPUT_QUIET
      COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${raw}")
  elseif(package MATCHES "\\.zip$")
    execute_process(
      COMMAND python3 ${CPACK_QUORVEL_SOURCE_DIR}/packaging/reproducible_zip.py ${parent} ${top} ${package} ${epoch}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
