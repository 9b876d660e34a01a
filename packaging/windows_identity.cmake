# quorvel_windows_identity(TARGET CODE_PAGE DIR): a Windows executable's
# version resource and manifest, configured into DIR and compiled into
# TARGET by windres. CODE_PAGE is the manifest's activeCodePage: empty for
# the system's ANSI code page (the default edition), or UTF-8 (the UTF-8
# edition, which Windows 10 1903 and later honour and older ones ignore).
function(quorvel_windows_identity target code_page dir)
  if(code_page STREQUAL "")
    # Nothing at all: the default edition runs in the system's ANSI code page.
    set(QUORVEL_MANIFEST_WINDOWS_SETTINGS "")
  elseif(code_page STREQUAL "UTF-8")
    string(JOIN "\n" QUORVEL_MANIFEST_WINDOWS_SETTINGS
      ""
      "  <!-- The UTF-8 edition: the ANSI calls take and give UTF-8 (Windows 10 1903"
      "       and later; earlier ones ignore it and run in the system's code page). -->"
      "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">"
      "    <windowsSettings>"
      "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>"
      "    </windowsSettings>"
      "  </application>")
  else()
    message(FATAL_ERROR "activeCodePage '${code_page}': only empty or UTF-8")
  endif()
  set(QUORVEL_MANIFEST ${dir}/quorvel.exe.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/quorvel.exe.manifest.in ${QUORVEL_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/quorvel.rc.in ${dir}/quorvel.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/quorvel.rc)
  # windres reads the manifest itself; the build does not see that.
  set_source_files_properties(${dir}/quorvel.rc PROPERTIES OBJECT_DEPENDS ${QUORVEL_MANIFEST})
  # The PE header's time stamp would be the link's time.
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
endfunction()
