#!/usr/bin/env python3
"""Writes a ZIP again in a fixed form, so that the same files make the same
bytes on any machine: the files in the order of their names, without
entries for folders (unzipping makes those), each dated SOURCE_DATE_EPOCH,
readable by all and executable where it was, with no owner and no extra
fields.

Usage: fixed_zip.py ZIP    (SOURCE_DATE_EPOCH in the environment)
"""

import os
import sys
import time
import zipfile

# A ZIP cannot date a file before 1980.
EARLIEST = 315532800  # 1980-01-01 00:00:00 UTC


def rewrite(path, epoch):
    """Rewrites the ZIP at `path` in the fixed form, its files dated
    `epoch` (seconds since 1970, written as UTC)."""
    date = time.gmtime(max(epoch, EARLIEST))[:6]
    with zipfile.ZipFile(path) as old:
        files = [(info, old.read(info)) for info in old.infolist()
                 if not info.is_dir()]
    files.sort(key=lambda item: item[0].filename)
    fixed_path = path + ".fixed"
    with zipfile.ZipFile(fixed_path, "w") as new:
        for info, data in files:
            fixed = zipfile.ZipInfo(info.filename, date)
            fixed.create_system = 3  # Unix, whose mode bits follow
            executable = (info.external_attr >> 16) & 0o111
            fixed.external_attr = (0o100755 if executable else 0o100644) << 16
            new.writestr(fixed, data, zipfile.ZIP_DEFLATED, 9)
    os.replace(fixed_path, path)


if __name__ == "__main__":
    rewrite(sys.argv[1], int(os.environ["SOURCE_DATE_EPOCH"]))
