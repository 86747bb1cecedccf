#!/usr/bin/env python3
"""End-to-end tests of the built program.

Usage: e2e_test.py PROGRAM MODEL VERSION [WRAPPER...]

Each case runs from a file and through a pipe. A failure prints both
outputs as hex dumps. MODEL is the model of the rules built as a filter
(tests/model_tool.cpp), for the output of inputs the cases do not spell
out. VERSION is the one the program must give. WRAPPER, when given, runs
the program and the model, as Wine runs the Windows build and qemu-user a
Linux build for another processor; the system's error texts of a Windows
program are its own, and the tests that need a POSIX system under the
program are skipped for it.
"""

import array
import codecs
import errno
import fcntl
import functools
import html
import locale
import os
import pty
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty
import threading
import unittest

import locales
import notes
import po
import skips
from hexdump import hexdump

PROGRAM = VERSION = None
COMMAND = None  # the wrapper, if any, and the program
MODEL_COMMAND = None  # the wrapper, if any, and the model
WINDOWS = False  # whether the program is a Windows executable
EMULATED = False  # whether qemu-user runs a Linux program for another processor
LINE_END = b"\n"  # how the program's messages end: as the system's lines
READ_CALL = 0  # the number of read(2) on this machine, x86-64 Linux
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")


def run_from_file(data, args=()):
    """Runs the program with `data` in a file on standard input."""
    with tempfile.TemporaryFile() as f:
        f.write(data)
        f.seek(0)
        return subprocess.run([*COMMAND, *args], stdin=f,
                              capture_output=True, timeout=60)


def run_through_pipe(data, args=()):
    """Runs the program with `data` coming through a pipe."""
    return subprocess.run([*COMMAND, *args], input=data,
                          capture_output=True, timeout=60)


def run_errors_to_output(data, args=()):
    """Runs the program with `data` coming through a pipe and standard
    error where its output goes, as `2>&1` puts it, and parts what came
    there: each note on a line of its own, and a line end before it that
    is the program's own (an LF alone, not the CR LF of the output), go to
    the result's standard error, the rest to its output. A note glued to
    the output stays in the output."""
    got = subprocess.run([*COMMAND, *args], input=data,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         timeout=60)
    output, notes = b"", b""
    for line in got.stdout.splitlines(keepends=True):
        if line.startswith(b"hwkref: "):
            if output.endswith(b"\n") and not output.endswith(b"\r\n"):
                output = output[:-1]
            notes += line
        else:
            output += line
    return subprocess.CompletedProcess(got.args, got.returncode, output,
                                       notes)


def run_on_a_small_stack(data, args=()):
    """Runs the program with `data` coming through a pipe, its stack held
    to 64 KiB (ulimit -s), as a small system or a thread may hold it."""
    return subprocess.run(["sh", "-c", 'ulimit -s 64 && exec "$@"', "sh",
                           *COMMAND, *args], input=data,
                          capture_output=True, timeout=60)


@functools.cache
def model(data):
    """Returns what the model of the rules writes for `data`."""
    return subprocess.run(MODEL_COMMAND, input=data, capture_output=True,
                          check=True, timeout=60).stdout


# The rules themselves are held to the model through every way of cutting
# the reads by Filter.TextModeAndPieces; these cases are what only the real
# system shows: its reads and writes, of nothing and of each kind of byte,
# and a pipe's reads of the 64 KiB it holds, which may cut the pair after
# 65,535 bytes in two.
A = b"a"
CASES = [
    ("empty", b"", b""),
    ("letter, pair, katakana, CR LF", b"\x41\x82\xB1\xB1\x0D\x0A", b"\x41\x82\xB1&#65393;\r\n"),
    ("pair cut at a pipe's 64 KiB", A * 65535 + b"\x82\xB1\n",
     A * 65535 + b"\x82\xB1\r\n"),
]


NOTES = None  # each note's fact and advice, as the program writes them
ADVICE = None  # each note's commands, as the program writes them


def note(name):
    """Returns the note `name` as the program writes it on this system."""
    return notes.text(NOTES, name, LINE_END)


def run_byte_by_byte(data, args=()):
    """Runs the program with `data` coming through a pipe a byte at a time
    at first, then a few bytes at a time, with a pause after each write."""
    child = subprocess.Popen([*COMMAND, *args], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = []
    reader = threading.Thread(target=lambda: out.append(
        child.communicate(timeout=120)))
    at = 0
    try:
        while at < len(data):
            size = 1 if at < 64 else 97
            child.stdin.write(data[at:at + size])
            child.stdin.flush()
            at += size
            time.sleep(0.0005)
    except BrokenPipeError:
        pass  # the program has ended: its output tells why
    reader.start()
    reader.join()
    stdout, stderr = out[0]
    return subprocess.CompletedProcess(child.args, child.returncode, stdout,
                                       stderr)


# The Japanese of each English text of the program's, as po/ja.po gives
# it: a message missing there, or written without its mark for
# translation, comes out in English and fails the cases in Japanese.
JAPANESE = po.translations(os.path.join(HERE, "..", "po", "ja.po"))


class Conversion(unittest.TestCase):
    def check(self, how, data, want, notes=()):
        got = how(data)
        self.assertEqual(got.returncode, 0, got.stderr)
        self.assertEqual(got.stderr, b"".join(note(n) for n in notes))
        if got.stdout != want:
            self.fail("%s\ninput:\n%s\ngot:\n%s\nwant:\n%s" % (
                how.__name__, hexdump(data), hexdump(got.stdout),
                hexdump(want)))

    def test_cases(self):
        # An emulator needs more stack than the program does.
        small_stack = () if COMMAND[:-1] else (run_on_a_small_stack,)
        for name, data, want, *notes in CASES:
            for how in (run_from_file, run_through_pipe, *small_stack):
                with self.subTest(name, how=how.__name__):
                    self.check(how, data, want, *notes)

    def test_verdicts_however_the_bytes_arrive(self):
        """Input in another encoding or format gets its note and status 1,
        and text the notes on what text mode dropped, with status 1 too
        (padding of 0x1A bytes after the mark is no text), the same from a
        file, through a pipe at once and through a pipe a byte at a time;
        the output is as for any input. Text after a 0x1A is looked for in
        a file wherever it stands, but through a pipe only in the read that
        held the 0x1A, which is whatever the pipe had in hand."""
        with open(os.path.join(EXAMPLES, "sample.utf8.txt"), "rb") as f:
            utf8 = f.read()
        with open(os.path.join(EXAMPLES, "sample.sjis"), "rb") as f:
            sjis = f.read()
        text = utf8.decode("utf-8")
        menu = "ﾘｽﾄの作成\nﾘｽﾄの削除\nﾒｰﾙの取得\nﾎｽﾄの一覧\n"
        rows = [
            ("UTF-8 with a mark", b"\xEF\xBB\xBF" + utf8, ["utf8 mark"]),
            ("UTF-8, Western", "Copyright © 2024 Café\n".encode(), ["utf8"]),
            ("UTF-16 with a mark", text.encode("utf-16"), ["utf16 mark"]),
            ("UTF-16LE", text.encode("utf-16-le"), ["utf16le"]),
            ("UTF-16BE", text.encode("utf-16-be"), ["utf16be"]),
            ("EUC-JP", menu.encode("euc_jp"), ["euc-jp"]),
            ("old Mac lines",
             b"<script>\r// show menu\rshowMenu();\r</script>\r", ["mac"]),
            ("Shift-JIS, the sample", sjis, []),
            ("Shift-JIS, a menu", menu.encode("cp932"), []),
            ("NUL-separated records", b"./a\0./b\0./c\0./d\0", []),
            ("a CR inside a line", b"a\rb\nc\n", ["CR"]),
            ("text after 0x1A", b"line1\n\x1a\nline3 important\n",
             ["end mark"]),
            ("0x1A, CR LF and padding", b"a\r\n\x1a\r\n\x1a", []),
            ("both", b"a\rb\n\x1axyz", ["CR", "end mark"]),
            # A note comes where the output ends, on a line of its own.
            ("no line end at the end", b"a\rb", ["CR"]),
            ("UTF-8 past the bytes judged, no line end in the first read",
             ("Café" * 40000 + "\n").encode(), ["utf8"]),
            # Shift-JIS that a rule looking at one reading alone took for
            # another encoding, and data, which is never judged.
            ("an ASCII word glued to katakana", "TVﾅｼ\n".encode("cp932"), []),
            ("ETC and katakana", "ETCﾅｼ\nOKﾅｼ\nNGﾅｼ\n".encode("cp932"), []),
            ("a label without a line end", "LibreOfficeﾃｰﾏ".encode("cp932"),
             []),
            ("answer choices", "ｱ､ｲ､ｳ､ｴ､ｵ｡\n".encode("cp932"), []),
            ("records of text", b"fix typo\n\0add menu\n\0", []),
            ("binary with CRs", b"\x80\x81ab\rcd\r\x1a\0\x01\xfe\xff",
             ["CR", "end mark"]),
            ("a CR cut from its LF by the limit",
             b"a\r" + b"x" * 131069 + b"\r\nline two\r\n", ["CR"]),
            # Foreign text that held what a rule took for a veto, or too
            # little to judge, or a 0x1A early in its UTF-16.
            ("UTF-16LE, a 0x1A in its first character",
             "会社概要\n通知\n".encode("utf-16-le"), ["utf16le"]),
            ("UTF-16BE, a 0x1A in its first character",
             "：項目\n多い\n".encode("utf-16-be"), ["utf16be"]),
            ("UTF-8 with U+FFFD", "日本\n\ufffd\n".encode(), ["utf8"]),
            ("EUC-JP kanji labels", "日本語\n英語\n".encode("euc_jp"),
             ["euc-jp"]),
            ("EUC-JP headings", "見出し 7\n見出し 8\n".encode("euc_jp"),
             ["euc-jp"]),
            ("EUC-JP one kanji a line",
             "月\n土\n木\n火\n水\n".encode("euc_jp"), ["euc-jp"]),
            ("a page that declares UTF-8",
             b'<meta charset="utf-8">\n<p>Copyright \xc2\xa9 2004</p>\n',
             ["utf8 declared"]),
            ("a page that declares EUC-JP",
             b'<meta http-equiv="Content-Type" content="text/html; '
             b'charset=EUC-JP">\n<h1>' + "会社概要".encode("euc_jp") +
             b"</h1>\n", ["euc-jp declared"]),
        ]
        hows = [run_from_file, run_through_pipe, run_byte_by_byte]
        if not WINDOWS:
            # Windows cannot tell that two pipes are one.
            hows.append(run_errors_to_output)
        for name, data, names in rows:
            for how in hows:
                # What is in hand when a 0x1A ends the input depends on the
                # pipe: no read waits for the bytes after it. An input past
                # the bytes judged would take minutes a few bytes at a time,
                # and its output would fill the pipe, unread.
                if how is run_byte_by_byte and (
                        "end mark" in names or b"\x1a" in data or
                        len(data) > 65536):
                    continue
                with self.subTest(name, how=how.__name__):
                    got = how(data)
                    self.assertEqual(
                        (got.returncode, got.stderr),
                        (1 if names else 0,
                         b"".join(note(n) for n in names)))
                    self.assertEqual(got.stdout, model(data),
                                     hexdump(got.stdout[:256]))
        # In a file, text after a 0x1A is found past the first read too.
        late = b"a" * 131071 + b"\x1a" + b"text"
        self.assertEqual(run_from_file(late).stderr, note("end mark"))

    def test_real_text_decodes_back(self):
        """Japanese text made with iconv comes back whole when the output is
        decoded as CP932 and its references turned back into characters."""
        with open(os.path.join(EXAMPLES, "sample.utf8.txt"), "rb") as f:
            text = f.read().decode("utf-8")
        self.assertTrue(re.search("[\uff61-\uff9f]", text))
        sjis = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"],
                              input=text.encode("utf-8"), capture_output=True,
                              check=True).stdout
        for how in (run_from_file, run_through_pipe):
            got = how(sjis)
            self.assertEqual(got.returncode, 0)
            decoded = got.stdout.decode("cp932")
            self.assertNotRegex(decoded, "[\uff61-\uff9f]")
            self.assertEqual(html.unescape(decoded), text.replace("\n", "\r\n"))


class Advice(unittest.TestCase):
    # A page that gets each note, and what its advice must make of it
    # before hwkref converts it, by Python's codecs: the text in CP932,
    # its declared charset Shift_JIS; None where the advice must fail, as
    # for a character that CP932 lacks.
    MENU = "ﾘｽﾄの作成\nﾘｽﾄの削除\nﾒｰﾙの取得\n"
    ROWS = [
        ("utf8 mark", b"\xEF\xBB\xBF" + ("<meta charset='utf-8'>\n" + MENU)
         .encode(), ("<meta charset='Shift_JIS'>\n" + MENU).encode("cp932")),
        ("utf8", ('<?xml version="1.0" encoding="UTF-8"?>\n' + MENU)
         .encode(), ('<?xml version="1.0" encoding="Shift_JIS"?>\n' + MENU)
         .encode("cp932")),
        ("utf8", ("<meta charset=utf-8>\n© 2024 " + MENU).encode(), None),
        ("utf16 mark", ('<meta charset="UTF-16">\n' + MENU).encode("utf-16"),
         ('<meta charset="Shift_JIS">\n' + MENU).encode("cp932")),
        ("utf16le", ("<meta charset=utf-16le>\n" + MENU).encode("utf-16-le"),
         ("<meta charset=Shift_JIS>\n" + MENU).encode("cp932")),
        ("utf16be", ("<meta charset=utf-16be>\n" + MENU).encode("utf-16-be"),
         ("<meta charset=Shift_JIS>\n" + MENU).encode("cp932")),
        ("euc-jp", ('<meta http-equiv="Content-Type" content="text/html; '
                    'charset=EUC-JP">\n' + MENU).encode("euc_jp"),
         ('<meta http-equiv="Content-Type" content="text/html; '
          'charset=Shift_JIS">\n' + MENU).encode("cp932")),
        ("mac", b"<script>\r// \xD2\xC6\xAD\rshow();\r</script>\r",
         b"<script>\n// \xD2\xC6\xAD\nshow();\n</script>\n"),
        ("end mark", b"a\n\x1a\nb \xB1\n\x1a", b"a\n\nb \xB1\n"),
        ("CR", b"// \xD2\xC6\xAD\rvar menu = 1;\r\n\r\r\nend\r\n",
         b"// \xD2\xC6\xAD\nvar menu = 1;\n\nend\n"),
    ]

    def test_advice_as_pasted(self):
        """Each note's advice, taken from the program with the names filled
        in and run as it stands in sh, bash and zsh, converts its page, or
        fails with a status other than 0 and makes no page. The note is the
        program's own on the page first. On Windows, whose PowerShell the
        tests cannot run, each command names IN, OUT and PAGE in single
        quotes, with its brackets and quotes paired."""
        if WINDOWS:
            for name, (command, declaration) in ADVICE.items():
                for text in filter(None, (command, declaration)):
                    with self.subTest(name, text=text[:40]):
                        self.assertNotIn("$PWD", text)
                        self.assertNotIn("cmd /c", text)
                        unquoted = re.sub(r"'(?:[^']|'')*'", "", text)
                        self.assertEqual(unquoted.count('"') % 2, 0)
                        for pair in ("()", "{}", "[]"):
                            self.assertEqual(unquoted.count(pair[0]),
                                             unquoted.count(pair[1]))
                        for placeholder in ("IN", "OUT", "PAGE"):
                            if re.search(r"\b%s\b" % placeholder, text):
                                self.assertIn("'%s'" % placeholder, text)
                self.assertIn("'PAGE'", command)
            return
        with tempfile.TemporaryDirectory() as folder:
            bin_dir = os.path.join(folder, "bin")
            os.mkdir(bin_dir)
            with open(os.path.join(bin_dir, "hwkref"), "w") as f:
                f.write('#!/bin/sh\nexec %s "$@"\n' % shlex.join(COMMAND))
            os.chmod(os.path.join(bin_dir, "hwkref"), 0o755)
            env = dict(os.environ,
                       PATH=bin_dir + os.pathsep + os.environ["PATH"])
            for name, page, converted in self.ROWS:
                command, declaration = ADVICE[name]
                script = " && ".join(filter(None, (command, declaration)))
                script = re.sub(r"\bIN\b", "in.html", script)
                script = re.sub(r"\bOUT\b", "out.sjis", script)
                script = re.sub(r"\bPAGE\b", "page.html", script)
                # Each page declares its charset, so the note may say so.
                self.assertIn(run_through_pipe(page).stderr,
                              [note(n) for n in (name, name + " declared")
                               if n in NOTES])
                for shell in ("sh", "bash", "zsh"):
                    with self.subTest(name, shell=shell,
                                      fails=converted is None):
                        work = os.path.join(folder, "work")
                        shutil.rmtree(work, ignore_errors=True)
                        os.mkdir(work)
                        with open(os.path.join(work, "in.html"), "wb") as f:
                            f.write(page)
                        got = subprocess.run([shell, "-c", script], cwd=work,
                                             env=env, capture_output=True,
                                             timeout=60)
                        made = os.path.join(work, "page.html")
                        if converted is None:
                            self.assertNotEqual(got.returncode, 0)
                            self.assertFalse(os.path.exists(made))
                            continue
                        self.assertEqual((got.returncode, got.stderr),
                                         (0, b""), script)
                        with open(made, "rb") as f:
                            result = f.read()
                        self.assertEqual(result, model(converted),
                                         hexdump(result))


def argument_note():
    """Returns the line that any argument gets on standard error."""
    return (b"hwkref %s: it takes no arguments, and converts standard input "
            b"to standard output: hwkref < IN > OUT%s" % (VERSION.encode(),
                                                           LINE_END))


def run_on_terminal(args):
    """Runs the program with `args` and standard input a terminal, on which
    nothing is typed. Returns its status (None if it waited for input),
    output and standard error."""
    master, slave = pty.openpty()
    try:
        child = subprocess.Popen([*COMMAND, *args], stdin=slave,
                                 stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        try:
            out, err = child.communicate(timeout=10)
            return child.returncode, out, err
        except subprocess.TimeoutExpired:
            child.kill()
            out, err = child.communicate()
            return None, out, err
    finally:
        os.close(master)
        os.close(slave)


def run_from_null(data, args=()):
    """Runs the program with standard input /dev/null; `data` is unused."""
    with open(os.devnull, "rb") as null:
        return subprocess.run([*COMMAND, *args], stdin=null,
                              capture_output=True, timeout=60)


class Arguments(unittest.TestCase):
    # The program looks at how many arguments there are, not at what they
    # say: one stands for all. A file name, as a script passes it, shows
    # that the file is not read.
    ARGS = [os.path.join(EXAMPLES, "sample.sjis")]

    def test_usage_error(self):
        """An argument changes nothing in the output, but gets the note and
        status 2, or 1 after a failure. A file named as an argument is not
        read. At a terminal nothing is read at all."""
        rows = [
            (run_from_file, b"&#65393;x\r\n"),
            (run_through_pipe, b"&#65393;x\r\n"),
            (run_from_null, b""),
        ]
        for how, want in rows:
            with self.subTest(how=how.__name__):
                got = how(b"\xB1x\n", self.ARGS)
                self.assertEqual((got.returncode, got.stderr),
                                 (2, argument_note()))
                self.assertEqual(got.stdout, want, hexdump(got.stdout))
        if not WINDOWS:
            with self.subTest("at a terminal"):
                self.assertEqual(run_on_terminal(self.ARGS),
                                 (2, b"", argument_note()))
        with self.subTest("write error"):
            got = subprocess.run(["sh", "-c", '"$@" > /dev/full', "sh",
                                  *COMMAND, *self.ARGS], input=b"abc\n",
                                 capture_output=True, timeout=60)
            self.assertEqual(got.returncode, 1)
            self.assertTrue(got.stderr.startswith(argument_note()),
                            got.stderr)
            self.assertRegex(got.stderr[len(argument_note()):],
                             rb"\Ahwkref: write error: [^\r\n]+%s\Z"
                             % re.escape(LINE_END))
        with self.subTest("input in another encoding"):
            got = run_through_pipe(b"\xEF\xBB\xBFx\n", ["--help"])
            self.assertEqual((got.returncode, got.stderr),
                             (1, argument_note() + note("utf8 mark")))

    def test_in_place_recipe_with_a_file_name(self):
        """A loop that passes each file's name, as a newcomer writes it,
        stops at the status before it moves the output over the file:
        every file stays as it was."""
        if WINDOWS:
            self.skipTest("a POSIX shell's loop")
        with tempfile.TemporaryDirectory() as folder:
            files = {}
            for i in range(3):
                path = os.path.join(folder, "page%d.sjis" % i)
                files[path] = b"\xB1 page %d\r\n" % i
                with open(path, "wb") as f:
                    f.write(files[path])
            # The program on PATH as hwkref, run by its wrapper if any.
            bin_dir = os.path.join(folder, "bin")
            os.mkdir(bin_dir)
            with open(os.path.join(bin_dir, "hwkref"), "w") as f:
                f.write('#!/bin/sh\nexec %s "$@"\n' % shlex.join(COMMAND))
            os.chmod(os.path.join(bin_dir, "hwkref"), 0o755)
            script = ("find \"$1\" -name '*.sjis' -print0 | xargs -0 -n 1 "
                      "sh -c 'hwkref \"$1\" > \"$1.new\" && "
                      "mv \"$1.new\" \"$1\"' sh")
            got = subprocess.run(
                ["sh", "-c", script, "sh", folder], capture_output=True,
                env=dict(os.environ,
                         PATH=bin_dir + os.pathsep + os.environ["PATH"]),
                timeout=60)
            self.assertEqual(got.stderr, argument_note() * len(files))
            self.assertNotEqual(got.returncode, 0)
            for path, data in files.items():
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), data, path)

    def test_note_comes_before_the_first_read(self):
        """The note is on standard error while the program still waits for
        its first byte of input from a pipe."""
        child = subprocess.Popen([*COMMAND, "--help"], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        try:
            note = read_until(child.stderr.fileno(), b"\n")
            child.stdin.write(b"\xB1\n")
            child.stdin.close()
            self.assertEqual(child.stdout.read(), b"&#65393;\r\n")
            self.assertEqual(note + child.stderr.read(), argument_note())
            self.assertEqual(child.wait(timeout=60), 2)
        finally:
            child.kill()
            child.wait()
            child.stdout.close()
            child.stderr.close()


# An input that gets each note, which ends the run with status 1.
NOTE_INPUTS = {
    "utf8 mark": b"\xEF\xBB\xBFx\n",
    "utf8": "Copyright © 2024 Café\n".encode("utf-8"),
    "utf16 mark": "plain text\n".encode("utf-16"),
    "utf16le": "plain text\n".encode("utf-16-le"),
    "utf16be": "plain text\n".encode("utf-16-be"),
    "euc-jp": "ﾘｽﾄの作成\nﾘｽﾄの削除\nﾒｰﾙの取得\nﾎｽﾄの一覧\n".encode("euc_jp"),
    "mac": b"<script>\r// show menu\rshowMenu();\r</script>\r",
    "end mark": b"a\n\x1axyz",
    "CR": b"a\rb\n",
}


def english_argument_note():
    """Returns the argument note's English, the version as %s: the text it
    is translated by."""
    return argument_note().decode()[:-len(LINE_END)].replace(VERSION, "%s", 1)


def locale_codeset(name):
    """Returns the codeset of the locale `name` as Python names it, or skips
    the case at hand, naming the locale, when this machine lacks it."""
    skips.need_locale(name)
    saved = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, name)
        return codecs.lookup(locale.nl_langinfo(locale.CODESET)).name
    finally:
        locale.setlocale(locale.LC_ALL, saved)


def reason(name, error, japanese):
    """Returns the C library's text for `error` under the locale `name`, as
    a message in Japanese or English holds it: where the library lacks it in
    Japanese, its English set apart as the catalog sets it apart."""
    saved = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, name)
        text = os.strerror(error)
        locale.setlocale(locale.LC_ALL, "C")
        if japanese and text == os.strerror(error):
            return JAPANESE['"%s"'] % text
        return text
    finally:
        locale.setlocale(locale.LC_ALL, saved)


class Languages(unittest.TestCase):
    """Every message and note, in English under C, POSIX and an English
    locale, exactly as ever, and in Japanese under a Japanese one: in its
    codeset on a POSIX system, in the ANSI code page through a pipe on
    Windows (a process there without a console has no console code page),
    and as characters on a Windows console. Never in characters that the
    codeset lacks: English then, the whole message."""

    # The locale's variables, and whether the messages are Japanese on a
    # POSIX system and on Windows (None where the row is not run there).
    # Under Wine, LC_MESSAGES sets the interface language, and LC_CTYPE
    # (or LANG) the code pages.
    LOCALES = [
        ({"LANG": "C"}, False, False),
        ({"LANG": "POSIX"}, False, None),
        ({"LANG": "C.UTF-8"}, False, None),
        ({"LANG": "en_US.UTF-8"}, False, None),
        ({"LANG": "ja_JP.UTF-8"}, True, True),
        ({"LANG": "ja_JP.eucJP"}, True, None),
        ({"LANG": "ja_JP.SJIS"}, True, None),
        # Japanese words, and characters of C, which has none of them.
        ({"LC_MESSAGES": "ja_JP.UTF-8"}, False, None),
        # Japanese words, and the characters of an English locale: UTF-8
        # has them; code page 1252, Windows's for English, has not.
        ({"LANG": "en_US.UTF-8", "LC_MESSAGES": "ja_JP.UTF-8"}, True, False),
    ]

    def run_in(self, variables, script, data=b"", args=()):
        """Runs the program under sh with `script`'s redirections, `data` on
        standard input and the locale's `variables`, none of the others."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
        for name in variables.values():
            env.update(locales.environment(PROGRAM, name))
        return subprocess.run(["sh", "-c", script, "sh", *COMMAND, *args],
                              input=data, capture_output=True, timeout=60,
                              env=dict(env, **variables))

    def messages(self, japanese):
        """Returns the cases: a name, how the program runs, its status, and
        the message it writes, in English or Japanese, of which a reason of
        the system's, where it has one, is left for the case to fill in."""
        if japanese:
            n = lambda name: po.translate(
                note(name).decode()[:-len(LINE_END)], JAPANESE)
            error = lambda what: JAPANESE["hwkref: %s error: %s"] % (
                JAPANESE[what], "%s")
            arguments = JAPANESE[english_argument_note()] % VERSION
            same_file = JAPANESE["hwkref: input file is output file"]
        else:
            n = lambda name: note(name).decode()[:-len(LINE_END)]
            error = lambda what: "hwkref: %s error: %%s" % what
            arguments = argument_note().decode()[:-len(LINE_END)]
            same_file = "hwkref: input file is output file"
        cases = [("note: " + name, '"$@"', data, 1, n(name), None)
                 for name, data in NOTE_INPUTS.items()]
        cases += [
            ("arguments", '"$@" < /dev/null', b"", 2, arguments, None),
            ("write error", '"$@" > /dev/full', b"abc\n", 1,
             error("write"), errno.ENOSPC)]
        if WINDOWS:
            cases.append(("read error", '"$@" <&-', b"", 1, error("read"),
                          errno.EBADF))
        else:
            cases += [
                ("read error", '"$@" < /', b"", 1, error("read"),
                 errno.EISDIR),
                # A reader that has gone, with SIGPIPE ignored: the C
                # library of Debian 12 has "Broken pipe" in English alone.
                ("write error, no reader", 'd=$(mktemp -d) && '
                 'mkfifo "$d/f" && trap "" PIPE && '
                 '{ read x < "$d/f"; echo abc; } | '
                 '{ "$@"; echo $? > "$d/s"; } | '
                 '{ exec <&-; echo > "$d/f"; }; '
                 's=$(cat "$d/s"); rm -r "$d"; exit $s', b"", 1,
                 error("write"), errno.EPIPE),
                ("input file is output file",
                 'f=$(mktemp) && echo x > "$f" && "$@" < "$f" >> "$f"; '
                 's=$?; rm -f "$f"; exit $s', b"", 1, same_file, None)]
        return cases

    def test_every_message(self):
        for variables, on_posix, on_windows in self.LOCALES:
            japanese = on_windows if WINDOWS else on_posix
            if japanese is None:
                continue
            # The locale whose characters the program writes in, and the
            # one whose words it says.
            ctype = variables.get("LANG") or "C"
            words = variables.get("LC_MESSAGES", ctype)
            with self.subTest(" ".join("%s=%s" % v for v in variables.items())):
                skips.need_locale(words)
                codeset = "cp932" if WINDOWS and japanese else \
                    locale_codeset(ctype)
                if EMULATED and codeset not in ("ascii", "utf-8"):
                    self.skipTest("gettext converts into %s with the gconv "
                                  "modules of the emulated C library, which "
                                  "its cross package lacks: the native build "
                                  "tests it" % codeset)
                for case, script, data, status, message, error in \
                        self.messages(japanese):
                    with self.subTest(case):
                        got = self.run_in(variables, script, data,
                                          ["x"] if case == "arguments"
                                          else [])
                        self.assertEqual(got.returncode, status, got.stderr)
                        text = got.stderr.decode(codeset)
                        self.assertTrue(text.endswith(LINE_END.decode()),
                                        text)
                        text = text[:-len(LINE_END)]
                        if error is None:
                            self.assertEqual(text, message)
                        elif WINDOWS:
                            # The system's reason, in the same language.
                            head = message[:-len("%s")]
                            self.assertTrue(text.startswith(head), text)
                            self.assertEqual(text[len(head):].isascii(),
                                             not japanese, text)
                        else:
                            self.assertEqual(text, message % reason(
                                words if japanese else "C", error, japanese))
                            self.assertEqual(text.isascii(), not japanese)

    def test_to_a_windows_console(self):
        """Written to a console, a message goes as characters, which Wine
        shows on a Unix terminal in UTF-8."""
        if not WINDOWS:
            self.skipTest("a Windows program only")
        locale_codeset("ja_JP.UTF-8")
        for name, japanese in (("C", False), ("ja_JP.UTF-8", True)):
            with self.subTest(name):
                master, slave = pty.openpty()
                # Wide enough that Wine's console breaks no line.
                fcntl.ioctl(slave, termios.TIOCSWINSZ,
                            struct.pack("HHHH", 24, 500, 0, 0))
                try:
                    child = subprocess.Popen(
                        [*COMMAND, "x"], stdin=subprocess.DEVNULL,
                        stdout=subprocess.DEVNULL, stderr=slave,
                        env=dict(os.environ, LANG=name))
                    os.close(slave)
                    shown = b""
                    while True:
                        try:
                            chunk = os.read(master, 4096)
                        except OSError:
                            break  # the terminal's last user has gone
                        if not chunk:
                            break
                        shown += chunk
                    self.assertEqual(child.wait(timeout=60), 2)
                finally:
                    os.close(master)
                # Wine's console moves the cursor and hides it, and ends
                # lines in CR LF, which the terminal makes CR CR LF.
                shown = re.sub(rb"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07]*\x07)",
                               b"", shown).replace(b"\r", b"")
                want = argument_note().decode()[:-len(LINE_END)]
                if japanese:
                    want = JAPANESE[english_argument_note()] % VERSION
                self.assertEqual(shown.decode("utf-8"), want + "\n")


class Failures(unittest.TestCase):
    def run_shell(self, script, data=b"abc\n" * 100):
        """Runs the program under sh with the given redirections."""
        return subprocess.run(["sh", "-c", script, "sh", *COMMAND],
                              input=data, capture_output=True, timeout=60)

    def check_failure(self, got, what, reason):
        """Checks for status 1, no output, and the one-line report of a
        failed `what` ("read" or "write"). A Windows program gives the
        system's own text for its error code, whatever `reason` says."""
        self.assertEqual(got.returncode, 1)
        self.assertFalse(got.stdout)  # nothing written, or nothing captured
        if WINDOWS:
            self.assertRegex(got.stderr, rb"\Ahwkref: %s error: [^\r\n]+\r\n\Z"
                             % what.encode())
        else:
            self.assertEqual(got.stderr, b"hwkref: %s error: %s\n"
                             % (what.encode(), reason.encode()))

    def test_failures(self):
        # The last column: whether a Windows program can meet the case. A
        # full disk and a missing handle it can; a directory as standard
        # input it cannot.
        rows = [
            ("disk full", '"$@" > /dev/full', "write",
             "No space left on device", True),
            ("output closed", '"$@" >&-', "write", "Bad file descriptor",
             True),
            ("input closed", '"$@" <&-', "read", "Bad file descriptor", True),
            ("input is a directory", '"$@" < /', "read", "Is a directory",
             False),
        ]
        for name, script, what, reason, on_windows in rows:
            if WINDOWS and not on_windows:
                continue
            with self.subTest(name):
                self.check_failure(self.run_shell(script), what, reason)

    def test_input_file_is_output_file(self):
        """Standard input and output on one file, however it was opened:
        where input is left to read, the program refuses, writes nothing and
        leaves the file as it was; where the output was opened anew, or the
        input is at its end, nothing is left to read."""
        if WINDOWS:
            # Wine cannot say which file a Unix shell's redirection opened;
            # the Windows launcher's cases hand it Windows handles instead.
            self.skipTest("Wine cannot identify a Unix shell's files")
        data = b"\xB1abc\n" * 5000
        SAME = None  # output on standard input's own descriptor
        rows = [
            # name, (file, flags) of input, then of output, refused
            ("appended, < f >> f", ("f", os.O_RDONLY),
             ("f", os.O_WRONLY | os.O_APPEND), True),
            ("read and written, < f 1<> f", ("f", os.O_RDONLY),
             ("f", os.O_RDWR), True),
            ("one descriptor, <> f >&0", ("f", os.O_RDWR), SAME, True),
            ("one descriptor appending, as fopen's a+", 
             ("f", os.O_RDWR | os.O_APPEND), SAME, True),
            ("input opened to append", ("f", os.O_RDONLY | os.O_APPEND),
             ("f", os.O_WRONLY | os.O_APPEND), True),
            ("a hard link", ("f", os.O_RDONLY),
             ("link", os.O_WRONLY | os.O_APPEND), True),
            ("emptied by the shell, < f > f", ("f", os.O_RDONLY),
             ("f", os.O_WRONLY | os.O_TRUNC), True),
            ("input at its end", ("f", os.O_RDONLY, os.SEEK_END),
             ("f", os.O_WRONLY | os.O_APPEND), True),
            ("another file", ("f", os.O_RDONLY),
             ("g", os.O_WRONLY | os.O_APPEND), False),
        ]
        with tempfile.TemporaryDirectory() as folder:
            def open_as(name, flags, whence=os.SEEK_SET):
                fd = os.open(os.path.join(folder, name), flags)
                os.lseek(fd, 0, whence)
                return fd
            for name, given_input, given_output, refused in rows:
                with self.subTest(name):
                    for file in ("f", "g"):
                        with open(os.path.join(folder, file), "wb") as f:
                            f.write(data)
                    link = os.path.join(folder, "link")
                    if os.path.exists(link):
                        os.unlink(link)
                    os.link(os.path.join(folder, "f"), link)
                    fd_in = open_as(*given_input)
                    fd_out = fd_in if given_output is SAME else \
                        open_as(*given_output)
                    try:
                        got = subprocess.run(COMMAND, stdin=fd_in,
                                             stdout=fd_out,
                                             stderr=subprocess.PIPE,
                                             timeout=60)
                    finally:
                        os.close(fd_in)
                        if fd_out != fd_in:
                            os.close(fd_out)
                    with open(os.path.join(folder, "f"), "rb") as f:
                        after = f.read()
                    if refused:
                        self.assertEqual(
                            (got.returncode, got.stderr),
                            (1, b"hwkref: input file is output file"
                             + LINE_END))
                        # What the shell emptied stays empty: the status
                        # stops a loop over many files at the first.
                        emptied = given_output is not SAME and \
                            given_output[1] & os.O_TRUNC
                        self.assertEqual(after, b"" if emptied else data)
                    else:
                        self.assertEqual((got.returncode, got.stderr),
                                         (0, b""))

    def test_reader_gone(self):
        """A pipe whose reader has gone fails the write on Windows; a POSIX
        program is ended by SIGPIPE instead."""
        if not WINDOWS:
            self.skipTest("a Windows program only")
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            got = subprocess.run(COMMAND, input=b"abc\n" * 100,
                                 stdout=write_end, stderr=subprocess.PIPE,
                                 timeout=60)
        finally:
            os.close(write_end)
        self.check_failure(got, "write", None)


def read_until(fd, want, seconds=10):
    """Reads from `fd` until `want` has arrived or time runs out."""
    got = b""
    deadline = time.monotonic() + seconds
    while want not in got and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
    return got


def unread(fd):
    """Returns the count of bytes written into the pipe `fd` (either end)
    that its reader has not taken yet."""
    count = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, count)
    return count[0]


def bytes_read(pid):
    """Returns how many bytes process `pid` has read so far."""
    with open("/proc/%d/io" % pid) as f:
        return next(int(line.split()[1]) for line in f
                    if line.startswith("rchar:"))


def bytes_read_once_waiting(pid, seconds=10):
    """Waits until process `pid` waits in a read of its standard input, as
    it does once started, and returns how many bytes it has read by then."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/syscall" % pid) as f:
                call = f.read().split()
        except OSError:
            break
        if call[:2] == [str(READ_CALL), "0x0"]:
            break
        time.sleep(0.01)
    return bytes_read(pid)


def start_on_pipe():
    """Starts the program reading a pipe. Returns it, and the pipe's write
    end, for the caller to close."""
    read_end, write_end = os.pipe()
    try:
        child = subprocess.Popen(COMMAND, stdin=read_end,
                                 stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
    finally:
        os.close(read_end)
    return child, write_end


class Terminal(unittest.TestCase):
    def test_carriage_returns_through_a_pipe(self):
        """A read of nothing but CRs ends the input on a terminal, but not on
        a pipe: CR, CR and "abc" LF written one at a time, each once the
        program has taken the one before, give "abc" CR LF."""
        child, write_end = start_on_pipe()
        try:
            for part in (b"\r", b"\r", b"abc\n"):
                os.write(write_end, part)
                deadline = time.monotonic() + 10
                while unread(write_end) and child.poll() is None \
                        and time.monotonic() < deadline:
                    time.sleep(0.01)
        except BrokenPipeError:
            pass  # the program has ended: its output tells why
        finally:
            os.close(write_end)
        out, err = child.communicate(timeout=60)
        self.assertEqual((child.returncode, err), (1, note("CR")))
        self.assertEqual(out, b"abc\r\n", hexdump(out))

    def test_carriage_returns_on_a_raw_terminal(self):
        """On a terminal in raw mode, which passes CRs as typed, a read of
        CRs alone ends the input: CR, CR, then "x" LF, each typed once the
        program has read the one before, give no output, and "x" is never
        read."""
        if WINDOWS:
            self.skipTest("a POSIX terminal only")
        master, slave = pty.openpty()
        tty.setraw(slave)
        try:
            child = subprocess.Popen(COMMAND, stdin=slave,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
            try:
                read = bytes_read_once_waiting(child.pid)
                for part in (b"\r", b"\r", b"x\n"):
                    os.write(master, part)
                    read += len(part)
                    deadline = time.monotonic() + 10
                    while child.poll() is None and \
                            bytes_read(child.pid) < read and \
                            time.monotonic() < deadline:
                        time.sleep(0.01)
                out, err = child.communicate(timeout=10)
            finally:
                child.kill()
                child.communicate()
            self.assertEqual((child.returncode, err, out), (0, b"", b""))
            # What the terminal was last given reaches its queue a moment
            # after the write.
            deadline = time.monotonic() + 2
            while unread(slave) < 2 and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertEqual(unread(slave), 2, "the program read past the "
                             "end of its input")
        finally:
            os.close(master)
            os.close(slave)

    def test_output_does_not_wait_behind_a_carriage_return(self):
        """A read from a pipe that ends in CR is written out before the next
        read: "abc" CR comes out as "abc" while the program waits for more,
        not once the byte after the CR has come."""
        child, write_end = start_on_pipe()
        try:
            os.write(write_end, b"abc\r")
            early = read_until(child.stdout.fileno(), b"abc")
            os.write(write_end, b"x\n")
        finally:
            os.close(write_end)
        out, err = child.communicate(timeout=60)
        self.assertEqual((child.returncode, err), (1, note("CR")))
        self.assertEqual(early, b"abc", hexdump(early))
        self.assertEqual(out, b"x\r\n", hexdump(out))

    def test_lines_come_back_as_typed(self):
        if WINDOWS:
            # Wine's console on a Unix terminal recodes the typed bytes by
            # the terminal's locale and echoes in its own way: it is not
            # the Windows console this would test.
            self.skipTest("a POSIX terminal only")
        pid, fd = pty.fork()
        if pid == 0:
            os.execvp(COMMAND[0], COMMAND)
        try:
            for line, echo in ((b"\xB1a", b"&#65393;a"), (b"xyz", b"xyz")):
                os.write(fd, line + b"\n")
                # The terminal echoes the line and may turn the filter's
                # CR LF into CR CR LF.
                got = read_until(fd, echo + b"\r")
                self.assertRegex(got, re.escape(echo) + b"\r\r?\n?",
                                 hexdump(got))
            os.write(fd, b"\x04")
            _, status = os.waitpid(pid, 0)
            self.assertTrue(os.WIFEXITED(status))
            self.assertEqual(os.WEXITSTATUS(status), 0)
        finally:
            try:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
            os.close(fd)


if __name__ == "__main__":
    # Messages are in English unless a case asks for a language itself.
    for variable in ("LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE"):
        os.environ.pop(variable, None)
    os.environ["LANG"] = "C"
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    MODEL = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    COMMAND = [*sys.argv[1:], PROGRAM]
    NOTES = notes.load(sys.argv[1:])
    ADVICE = notes.advice(sys.argv[1:])
    MODEL_COMMAND = [*sys.argv[1:], MODEL]
    del sys.argv[1:]
    with open(PROGRAM, "rb") as f:
        WINDOWS = f.read(2) == b"MZ"
    EMULATED = len(COMMAND) > 1 and not WINDOWS
    if WINDOWS:
        LINE_END = b"\r\n"
    skips.run(unittest.defaultTestLoader.loadTestsFromModule(
        sys.modules[__name__]))
