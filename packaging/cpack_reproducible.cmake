# Run by cpack after it staged a package's files, before it packs them:
# every staged file and directory gets the release's time, and cpack packs
# with SOURCE_DATE_EPOCH set (a gzip header without a time), so that a
# package does not carry the time it was built. The release's time is
# SOURCE_DATE_EPOCH when cpack runs with it (release.sh takes it from the
# last commit), else the one the build tree was configured with.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  set(epoch "${CPACK_QUORVEL_SOURCE_DATE_EPOCH}")
endif()
if(epoch STREQUAL "")
  message(WARNING "no SOURCE_DATE_EPOCH: the package carries the build's time")
  return()
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@${epoch}" {} +
                COMMAND_ERROR_IS_FATAL ANY)
