# The editions of the release, one line each, declared here once:
#
#   quorvel_edition(NAME KIND PRESET ARCH [CODE_PAGE UTF-8] [DEB_ARCH A])
#
#   NAME       the package's name after quorvel-VERSION-: a zip
#              quorvel-VERSION-NAME.zip (windows), or a tarball
#              quorvel-VERSION-NAME.tar.gz and a .deb (linux)
#   KIND       windows: quorvel.exe with the texts; linux: the static binary
#   PRESET     the build tree that makes the package (CMakePresets.json)
#   ARCH       the processor, as CMAKE_SYSTEM_PROCESSOR names it
#   CODE_PAGE  a Windows edition's activeCodePage; without it the system's
#              ANSI code page
#   DEB_ARCH   a Linux edition's Debian architecture
#
# Every build tree reads it (packaging/package.cmake) and writes the whole
# list into editions.txt in the tree, a line an edition:
#
#   NAME KIND PRESET ARCH CODE_PAGE PACKAGE...      (CODE_PAGE "-" for none)
#   win32-utf8 windows release-win32-utf8 i686 UTF-8 quorvel-1.2.0-win32-utf8.zip
#
# packaging/release.sh builds every PRESET and copies the list into dist/;
# the release check, the Windows tests and the workflow read it. Another
# edition is a line here, a preset (and a toolchain file for a new ARCH).
include(${CMAKE_CURRENT_LIST_DIR}/edition.cmake)

quorvel_edition(win32 windows release-win32 i686)
quorvel_edition(win32-utf8 windows release-win32-utf8 i686 CODE_PAGE UTF-8)
quorvel_edition(win64 windows release-win64 x86_64)
quorvel_edition(win64-utf8 windows release-win64-utf8 x86_64 CODE_PAGE UTF-8)
quorvel_edition(linux-x86_64 linux release x86_64 DEB_ARCH amd64)
quorvel_edition(linux-aarch64 linux release-aarch64 aarch64 DEB_ARCH arm64)
