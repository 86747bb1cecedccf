"""The locales that messages are tested in, as the program under test can
read them. A program of this machine's byte order reads the machine's
own; one of the other order, run under qemu-user (s390x, big-endian, on
x86-64), cannot read their binary files, and gets the same locales made
for its order by localedef, in a folder that LOCPATH names.
"""

import atexit
import shutil
import subprocess
import sys
import tempfile

import skips

# The codeset that localedef takes for each locale's name.
CODESETS = {"UTF-8": "UTF-8", "eucJP": "EUC-JP", "SJIS": "SHIFT_JIS"}
_made = {}  # the folder made for each byte order, and its locales


def _byte_order(program):
    """Returns "little" or "big" for an ELF `program`, else None."""
    with open(program, "rb") as f:
        header = f.read(6)
    if header[:4] != b"\x7fELF":
        return None
    return {1: "little", 2: "big"}.get(header[5])


def environment(program, name):
    """Returns what the environment of `program` needs, beside LANG, for it
    to read the locale `name`, which this machine has: nothing, or a
    LOCPATH where the locale is made for the program's byte order."""
    order = _byte_order(program)
    if order is None or order == sys.byteorder or "." not in name:
        return {}
    skips.need("localedef")
    if order not in _made:
        folder = tempfile.mkdtemp()
        atexit.register(shutil.rmtree, folder, True)
        _made[order] = (folder, set())
    folder, names = _made[order]
    if name not in names:
        language, codeset = name.split(".")
        # localedef warns that Shift_JIS is not ASCII, status 1, and makes
        # the locale all the same.
        subprocess.run(["localedef", "--" + order + "-endian", "-i", language,
                        "-f", CODESETS.get(codeset, codeset),
                        "%s/%s" % (folder, name)], capture_output=True)
        names.add(name)
    return {"LOCPATH": folder}
