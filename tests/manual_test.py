#!/usr/bin/env python3
"""Checks that the Japanese manual is in step with the English one: the
same sections and subsections, in the same order; the same examples; the
same exit statuses; and every message and note that the English manual
lists, in the words that po/ja.po gives the program under a Japanese
locale. And that it reads as Japanese does, as man shows it: no space
after a full stop or a comma, nor between two Japanese characters.

Usage: manual_test.py ENGLISH-MANUAL JAPANESE-MANUAL JAPANESE-PO
"""

import os
import re
import subprocess
import sys
import unittest

import po
import skips

ENGLISH = JAPANESE = PO = None

# The headings of the Japanese manual, by those of the English one.
HEADINGS = {
    "NAME": "名前", "SYNOPSIS": "書式", "DESCRIPTION": "説明",
    "Characters": "文字", "Line ends and end of input": "行末と入力の終わり",
    "Interactive use": "対話的な使い方", "EXIT STATUS": "終了ステータス",
    "DIAGNOSTICS": "診断", "EXAMPLES": "例", "NOTES": "注意",
    "SEE ALSO": "関連項目",
}
# The roff escapes the manuals use in text that a program writes.
ESCAPES = {r"\-": "-", r"\(aq": "'", r"\e": "\\", r"\:": "", r"\ ": " ",
           r"\(lq": "\u201c", r"\(rq": "\u201d", r"\(en": "\u2013",
           r"\(dq": "\""}


def text(roff):
    """Returns `roff`, a line's text, with its escapes undone."""
    return re.sub(r"\\\(..|\\.", lambda m: ESCAPES.get(m[0], m[0]), roff)


def arguments(line):
    """Returns the arguments of the macro `line`, as roff splits them."""
    return [text(a[1:-1] if a.startswith('"') else a)
            for a in re.findall(r'"[^"]*"|\S+', line)[1:]]


def read(path):
    """Returns the manual `path` as its lines, with its sections: each a
    heading (.SH or .SS) and the lines under it."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    sections = []
    for line in lines:
        if line.startswith((".SH ", ".SS ")):
            sections.append((" ".join(arguments(line)), []))
        elif sections:
            sections[-1][1].append(line)
    return lines, sections


def examples(lines):
    """Returns the manual's examples, each the lines between .EX and .EE."""
    found, example = [], None
    for line in lines:
        if line == ".EX":
            example = []
        elif line == ".EE":
            found.append(example)
            example = None
        elif example is not None:
            example.append(line)
    return found


def section(sections, heading):
    """Returns the lines under `heading`."""
    return next(body for name, body in sections if name == heading)


def statuses(body):
    """Returns the tags of the .TP paragraphs in `body`."""
    return [text(body[i + 1]) for i, line in enumerate(body)
            if line == ".TP"]


def messages(body):
    """Returns the messages that `body` lists in bold: whole, each italic
    word that stands for a value (a reason, a version) as %s."""
    found = []
    for line in body:
        if line.startswith(('.B "hwkref:', '.BI "hwkref:', '.BI "hwkref " ')):
            parts = arguments(line)
            if line.startswith(".BI "):
                parts = [p if i % 2 == 0 else "%s"
                         for i, p in enumerate(parts)]
            found.append("".join(parts))
    return found


class JapaneseManual(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.english, cls.english_sections = read(ENGLISH)
        cls.japanese, cls.japanese_sections = read(JAPANESE)

    def test_same_sections(self):
        self.assertEqual([name for name, _ in self.japanese_sections],
                         [HEADINGS[name] for name, _ in self.english_sections])

    def test_same_examples(self):
        self.assertEqual(examples(self.japanese), examples(self.english))

    def test_same_statuses(self):
        self.assertEqual(
            statuses(section(self.japanese_sections, "終了ステータス")),
            statuses(section(self.english_sections, "EXIT STATUS")))

    def test_every_message_and_note(self):
        translated = po.translations(PO)
        listed = messages(section(self.japanese_sections, "診断"))
        english = messages(section(self.english_sections, "DIAGNOSTICS"))
        self.assertGreaterEqual(len(english), 10)
        for message in english:
            with self.subTest(message):
                self.assertIn(po.translate(message, translated), listed)
        self.assertEqual(len(listed), len(english))


# Japanese characters: kana, kanji, and the full-width forms and
# punctuation of CJK text.
JAPANESE_CHARACTER = "[\u3001-\u30ff\u4e00-\u9fff\uff00-\uffef]"


class RenderedJapaneseManual(unittest.TestCase):
    def test_no_space_between_japanese_characters(self):
        """The formatter puts a space where it joins two source lines, and
        Japanese has none between its words: at a full stop or a comma, or
        between two Japanese characters, one is a fault, whatever the
        width of the terminal."""
        skips.need("man", "man-db")
        skips.need("groff")
        skips.need_locale("ja_JP.UTF-8")
        stray = re.compile("[。、] | (?=[。、])|(?<=%s) (?=%s)"
                           % (JAPANESE_CHARACTER, JAPANESE_CHARACTER))
        for width in (80, 60):
            with self.subTest(width=width):
                shown = subprocess.run(
                    ["man", "-l", JAPANESE], capture_output=True, check=True,
                    env=dict(os.environ, LANG="ja_JP.UTF-8",
                             MANWIDTH=str(width))).stdout.decode()
                # Bold and underline, as overstrikes.
                shown = re.sub(".\b", "", shown)
                self.assertIn("数値文字参照", shown)
                faults = [line.strip() for line in shown.splitlines()
                          if stray.search(line.strip())]
                self.assertEqual(faults, [])


if __name__ == "__main__":
    ENGLISH, JAPANESE, PO = sys.argv[1:4]
    del sys.argv[1:4]
    skips.run(unittest.defaultTestLoader.loadTestsFromModule(
        sys.modules[__name__]))
