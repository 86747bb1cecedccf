"""Cases that need a tool or a locale this machine lacks (GNU parallel,
strace, GNU time, valgrind, sshd, ja_JP.UTF-8) are skipped, and the test program then ends with
status SKIP, which CTest reports as a skipped test: neither passed, since
those cases did not run, nor failed, since nothing was found wrong.
"""

import locale
import shutil
import sys
import unittest

SKIP = 77
NEEDS = "needs "


def need(tool, name=None):
    """Skips the running case, naming `name` (or `tool`), when `tool` is not
    on PATH."""
    if shutil.which(tool) is None:
        raise unittest.SkipTest(NEEDS + (name or tool) + ", not installed")


def need_locale(name):
    """Skips the running case, naming the locale `name` and how to make it,
    when the C library cannot set it."""
    saved = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, name)
    except locale.Error:
        language, _, codeset = name.partition(".")
        codeset = {"SJIS": "SHIFT_JIS", "eucJP": "EUC-JP"}.get(codeset,
                                                               codeset)
        raise unittest.SkipTest("%sthe locale %s (localedef -i %s -f %s %s), "
                                "not installed" % (NEEDS, name, language,
                                                   codeset, name))
    finally:
        locale.setlocale(locale.LC_ALL, saved)


def run(suite):
    """Runs `suite` and exits: 1 if a case failed, else SKIP if a case was
    skipped for a missing tool, else 0."""
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        sys.exit(1)
    missing = sorted({reason for _, reason in result.skipped
                      if reason.startswith(NEEDS)})
    if missing:
        print("skipped, as the machine lacks a tool: " + "; ".join(missing))
        sys.exit(SKIP)
    sys.exit(0)
