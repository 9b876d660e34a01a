#!/usr/bin/env python3
"""Packs a folder into a zip that holds nothing but its files' names, modes
and contents, and one given time:

    reproducible_zip.py PARENT TOP OUT.zip EPOCH

packs PARENT/TOP/... as TOP/..., names sorted, every entry dated EPOCH (UTC),
with no owner or time extra fields. cpack's zip carries the builder's uid and
gid and local times, so two builds would differ."""
import os
import sys
import time
import zipfile


def main():
    parent, top, out, epoch = sys.argv[1:]
    # A zip's date is DOS time: two-second steps, from 1980.
    date_time = time.gmtime(max(int(epoch), 315532800))[:6]
    files = []
    for dirpath, _, filenames in os.walk(os.path.join(parent, top)):
        for filename in filenames:
            path = os.path.join(dirpath, filename)
            files.append((os.path.relpath(path, parent).replace(os.sep, "/"), path))
    with zipfile.ZipFile(out + ".tmp", "w") as archive:
        for name, path in sorted(files):
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3  # Unix, so that the mode below counts
            info.external_attr = (0o100755 if os.access(path, os.X_OK) else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
