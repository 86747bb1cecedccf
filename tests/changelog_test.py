#!/usr/bin/env python3
"""Checks that CHANGELOG.md, the project's version, the manuals' title lines
and the Debian changelog made from CHANGELOG.md are in step: the newest
release is the version being built, each manual bears its version and date,
and the Debian changelog has every release, newest first, with its date and
its items.

Usage: changelog_test.py VERSION CHANGELOG.md DEBIAN-CHANGELOG MANUAL
                         [TRANSLATED-MANUAL...]
"""

import email.utils
import re
import sys
import unittest

VERSION = MARKDOWN = DEBIAN = MANUAL = None
TRANSLATED_MANUALS = []


def words(text):
    """Returns `text` as a list of words, without Markdown's backquotes."""
    return text.replace("`", "").split()


def markdown_releases():
    """Returns CHANGELOG.md's releases: (version, date, [item words])."""
    releases = []
    with open(MARKDOWN, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"## (\S+) - (\d{4}-\d\d-\d\d)$", line)
            if m:
                releases.append((m[1], m[2], []))
            elif releases and line.startswith("- "):
                releases[-1][2].append(words(line[2:]))
            elif releases and line.startswith("  ") and releases[-1][2]:
                releases[-1][2][-1] += words(line)
    return releases


def debian_releases():
    """Returns the Debian changelog's releases: (version, date, [item
    words])."""
    releases = []
    with open(DEBIAN, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"hwkref \((\S+)\) unstable; urgency=medium$", line)
            if m:
                releases.append([m[1], None, []])
            elif line.startswith("  * "):
                releases[-1][2].append(words(line[4:]))
            elif line.startswith("    "):
                releases[-1][2][-1] += words(line)
            elif line.startswith(" -- "):
                when = email.utils.parsedate_to_datetime(line.split("  ")[-1])
                releases[-1][1] = when.strftime("%Y-%m-%d")
    return [tuple(r) for r in releases]


def debian_times():
    """Returns the times of the Debian changelog's releases, in order."""
    with open(DEBIAN, encoding="utf-8") as f:
        return [email.utils.parsedate_to_datetime(line.split("  ")[-1])
                for line in f if line.startswith(" -- ")]


class Changelog(unittest.TestCase):
    def test_newest_release_is_this_version(self):
        self.assertEqual(markdown_releases()[0][0], VERSION,
                         "CHANGELOG.md's newest release")

    def test_manual_bears_this_version_and_its_date(self):
        # `man` shows the title line's version and date in its footer; a
        # translated manual names its section in its own language.
        _, date, _ = markdown_releases()[0]
        title = '.TH HWKREF 1 %s "hwkref %s" ' % (date, VERSION)
        for manual in [MANUAL, *TRANSLATED_MANUALS]:
            with open(manual, encoding="utf-8") as f:
                line = next(l for l in f if l.startswith(".TH "))
            with self.subTest(manual):
                if manual == MANUAL:
                    self.assertEqual(line, title + '"User Commands"\n')
                else:
                    self.assertTrue(line.startswith(title), line)

    def test_debian_changelog_holds_every_release(self):
        self.assertEqual(debian_releases(), markdown_releases())

    def test_each_release_is_dated_after_the_one_before(self):
        # Releases of one day too: Debian's tools reject a changelog whose
        # newest entry is not dated after the one before it.
        times = debian_times()
        self.assertEqual(times, sorted(set(times), reverse=True))


if __name__ == "__main__":
    VERSION, MARKDOWN, DEBIAN, MANUAL, *TRANSLATED_MANUALS = sys.argv[1:]
    del sys.argv[1:]
    unittest.main(verbosity=2)
