#!/usr/bin/env python3
"""quorvel.exe carries its identity: resources_test.py EXE VERSION ARCH [CODE_PAGE]

Reads the executable as Windows would (python3-pefile): the version
resource must give VERSION (CMake's project version) in both its numbers
and its strings, with every field Explorer shows filled in; the manifest
must ask for the caller's rights and list Windows Vista to 11, and must not
carry the settings that would change what the tool does (longPathAware,
and activeCodePage unless CODE_PAGE is given). With CODE_PAGE (UTF-8, the
UTF-8 edition) its activeCodePage must be exactly that, once, where Windows
reads it: application/windowsSettings, in the 2019 namespace. The machine
in its header and the manifest's processorArchitecture are ARCH's (the
edition's processor, as CMake names it: i686, x86_64, aarch64); a comment
of the manifest that says "No activeCodePage" must be true.
"""
import sys
import xml.etree.ElementTree as ET

import pefile

RT_VERSION, RT_MANIFEST = 16, 24
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}
# Manifest elements that change the process: the ANSI code page, and
# names past MAX_PATH.
FORBIDDEN = {"activeCodePage", "longPathAware"}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
SETTINGS_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"
# ARCH => (the PE header's Machine, the manifest's processorArchitecture).
MACHINES = {"i686": (0x14C, "x86"), "x86_64": (0x8664, "amd64"), "aarch64": (0xAA64, "arm64")}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def version_failures(pe, version):
    failures = []
    numbers = [int(n) for n in version.split(".")] + [0]
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        return ["no version resource"]
    fixed = pe.VS_FIXEDFILEINFO[0]
    for what, ms, ls in (("FileVersion", fixed.FileVersionMS, fixed.FileVersionLS),
                         ("ProductVersion", fixed.ProductVersionMS, fixed.ProductVersionLS)):
        got = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
        if got != numbers[:4]:
            failures.append(f"fixed {what} {got}, expected {numbers[:4]}")
    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    expected = {
        "FileVersion": version,
        "ProductVersion": version,
        "CompanyName": "the quorvel authors",
        "ProductName": "quorvel",
        "OriginalFilename": "quorvel.exe",
        "InternalName": "quorvel",
    }
    for key, value in expected.items():
        if strings.get(key) != value:
            failures.append(f"{key} is {strings.get(key)!r}, expected {value!r}")
    for key in ("FileDescription", "LegalCopyright"):
        if not strings.get(key):
            failures.append(f"{key} is empty")
    if "the quorvel authors" not in strings.get("LegalCopyright", ""):
        failures.append("LegalCopyright does not name the quorvel authors")
    return failures


def code_page_failures(root, code_page):
    """The activeCodePage settings: none, or exactly CODE_PAGE where Windows reads it."""
    found = [e for e in root.iter() if local(e.tag) == "activeCodePage"]
    if code_page is None:
        return ["manifest sets activeCodePage"] if found else []
    path = f"{ASM_V3}application/{ASM_V3}windowsSettings/{SETTINGS_2019}activeCodePage"
    placed = root.findall(path)
    if len(found) != 1 or len(placed) != 1 or (placed[0].text or "").strip() != code_page:
        return [f"activeCodePage {[(e.tag, e.text) for e in found]}, expected one {code_page!r} "
                f"at {path}"]
    return []


def machine_failures(pe, root, arch):
    machine, name = MACHINES[arch]
    failures = []
    if pe.FILE_HEADER.Machine != machine:
        failures.append(f"machine {pe.FILE_HEADER.Machine:#x}, expected {machine:#x} ({arch})")
    found = [e.get("processorArchitecture") for e in root.iter() if local(e.tag) == "assemblyIdentity"]
    if found != [name]:
        failures.append(f"processorArchitecture {found}, expected [{name!r}]")
    return failures


def comment_failures(text, code_page):
    """The manifest's own words about its code page."""
    says_none = b"No activeCodePage" in text
    if code_page is not None and says_none:
        return [f"manifest comment says 'No activeCodePage', but the edition's is {code_page}"]
    if code_page is None and not says_none:
        return ["manifest comment does not say 'No activeCodePage'"]
    return []


def manifest_failures(pe, code_page, arch):
    manifests = []
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in directory.entries if directory else []:
        if kind.id != RT_MANIFEST:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                manifests.append((name.id, pe.get_data(data.OffsetToData, data.Size)))
    # Resource 1 is the one the loader reads for a program; a second one
    # would be ignored or would make the loader fail.
    if [i for i, _ in manifests] != [1]:
        return [f"manifest resources {[i for i, _ in manifests]}, expected exactly [1]"]
    root = ET.fromstring(manifests[0][1])
    failures = machine_failures(pe, root, arch) + comment_failures(manifests[0][1], code_page)
    levels = [e.get("level") for e in root.iter() if local(e.tag) == "requestedExecutionLevel"]
    if levels != ["asInvoker"]:
        failures.append(f"requestedExecutionLevel {levels}, expected ['asInvoker']")
    ids = {e.get("Id").lower() for e in root.iter() if local(e.tag) == "supportedOS"}
    if ids != SUPPORTED_OS:
        failures.append(f"supportedOS missing {sorted(SUPPORTED_OS - ids)}, "
                        f"unexpected {sorted(ids - SUPPORTED_OS)}")
    if root.tag != ASM_V1 + "assembly":
        failures.append(f"manifest root {root.tag}")
    for e in root.iter():
        if local(e.tag) in FORBIDDEN - {"activeCodePage"}:
            failures.append(f"manifest sets {local(e.tag)}")
    return failures + code_page_failures(root, code_page)


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[3] not in MACHINES:
        sys.exit("usage: resources_test.py EXE VERSION ARCH [CODE_PAGE]   (ARCH: "
                 + ", ".join(MACHINES) + ")")
    exe, version, arch = sys.argv[1:4]
    code_page = sys.argv[4] if len(sys.argv) == 5 else None
    pe = pefile.PE(exe)
    failures = version_failures(pe, version) + manifest_failures(pe, code_page, arch)
    for failure in failures:
        print(f"{exe}: {failure}")
    if not failures:
        print(f"{exe}: version {version}, manifest asInvoker, Vista to 11, "
              f"activeCodePage {code_page or 'none'}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
