#!/usr/bin/env python3
"""Checks that the translations in po/ are in step with the sources: each
po/LANG.po passes msgfmt's checks with every message translated, none
fuzzy; and it, like po/hwkref.pot, holds exactly the messages that xgettext
extracts from the sources now, none missing and none stale.

Usage: catalog_test.py SOURCE-DIR
"""

import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

import po
import skips

SOURCE = None
# The sources that messages are marked in, as cmake/translations.cmake
# globs them for its target update-po.
MESSAGE_SOURCES = ("filter/*.cpp", "textstream/*.cpp", "platform/*.cpp",
                   "platform/*/*.cpp")


def entries(path):
    """Returns the entries of the .po or .pot file `path`: each message's
    English text, with its flags and whether it is obsolete (#~), the
    header aside."""
    found = {}
    with open(path, encoding="utf-8") as f:
        for block in f.read().split("\n\n"):
            lines = block.strip().splitlines()
            obsolete = any(line.startswith("#~") for line in lines)
            lines = [re.sub(r"^#~ ?", "", line) for line in lines]
            flags = {flag.strip() for line in lines if line.startswith("#,")
                     for flag in line[2:].split(",")}
            text, in_msgid = "", False
            for line in lines:
                if line.startswith("msgid "):
                    in_msgid = True
                    line = line[len("msgid "):]
                elif not line.startswith('"'):
                    in_msgid = False
                if in_msgid:
                    text += line.strip()[1:-1]
            if text:
                found[text] = (flags, obsolete)
    return found


def languages():
    """Returns the languages that po/ has a translation for."""
    return sorted(os.path.basename(p)[:-3]
                  for p in glob.glob(os.path.join(SOURCE, "po", "*.po")))


def extracted():
    """Returns the entries that xgettext extracts from the sources now."""
    skips.need("xgettext", "gettext")
    sources = sorted(os.path.relpath(p, SOURCE) for pattern in MESSAGE_SOURCES
                     for p in glob.glob(os.path.join(SOURCE, pattern)))
    with tempfile.TemporaryDirectory() as folder:
        pot = os.path.join(folder, "hwkref.pot")
        subprocess.run(["xgettext", "--language=C++", "--keyword",
                        "--keyword=N_", "--from-code=UTF-8", "-o", pot,
                        *sources], cwd=SOURCE, check=True)
        return entries(pot)


class Catalogs(unittest.TestCase):
    def test_every_message_translated_none_fuzzy(self):
        skips.need("msgfmt", "gettext")
        self.assertTrue(languages())
        for language in languages():
            with self.subTest(language):
                got = subprocess.run(
                    ["msgfmt", "--check", "--statistics", "-o", os.devnull,
                     os.path.join(SOURCE, "po", language + ".po")],
                    capture_output=True, text=True,
                    env=dict(os.environ, LC_ALL="C"))
                self.assertEqual(got.returncode, 0, got.stderr)
                self.assertRegex(got.stderr, r"^\d+ translated messages?\.\n$")

    def test_same_messages_as_the_sources(self):
        """The template and each translation hold the messages that the
        program can write now: a message missing from one has not been
        translated, and one left over no longer exists."""
        want = extracted()
        for name in ["hwkref.pot"] + [l + ".po" for l in languages()]:
            with self.subTest(name):
                got = entries(os.path.join(SOURCE, "po", name))
                stale = sorted(text for text, (_, obsolete) in got.items()
                               if obsolete or text not in want)
                missing = sorted(set(want) - set(got))
                self.assertEqual((missing, stale), ([], []),
                                 "missing, then stale: run the target "
                                 "update-po, then translate")
                for text, (flags, _) in got.items():
                    self.assertNotIn("fuzzy", flags, text)
                    # A format's "%s" must stay one in its translation,
                    # which msgfmt --check holds it to.
                    self.assertEqual("c-format" in flags,
                                     "c-format" in want[text][0], text)

    def test_japanese_in_every_japanese_codeset(self):
        """The program writes Japanese in any codeset that holds JIS X
        0208, EUC-JP and Shift_JIS among them: a character beyond it would
        come out as a question mark there."""
        for english, japanese in po.translations(
                os.path.join(SOURCE, "po", "ja.po")).items():
            for codeset in ("euc_jp", "shift_jis", "cp932"):
                with self.subTest(english, codeset=codeset):
                    japanese.encode(codeset)


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    skips.run(unittest.defaultTestLoader.loadTestsFromTestCase(Catalogs))
