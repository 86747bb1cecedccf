#!/usr/bin/env python3
"""Runs the README's usage examples as they are written, in a scratch folder
with the program first on PATH, and checks what each one made. The files
the README gives to be saved under a name (a Makefile) are saved there
first. The host
that an example reaches over ssh is an sshd of the test's own on the
loopback address, with the program on its PATH.

Usage: readme_test.py PROGRAM README [WRAPPER...]

WRAPPER, when given, runs the program, as qemu-user runs a cross build: the
`hwkref` on PATH is then a script that runs it so.
"""

import contextlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import locales
import loopback_sshd
import notes
import skips

PROGRAM = README = None
COMMAND = None  # the wrapper, if any, and the program
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                        "examples")


def examples():
    """Returns the shell blocks that follow an "example" marker."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    return re.findall(r"<!-- example -->\n```sh\n(.*?)```", text, re.S)


def japanese_notes():
    """Returns the console blocks that follow a "note" marker, each as the
    command after its prompt and what it writes on standard error."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    return [(command, output) for command, output in re.findall(
        r"<!-- note -->\n```console\n\$ (.*?)\n(.*?)```", text, re.S)]


def saved_files():
    """Returns the files that the README gives to be saved, each as (name,
    text): the block that follows a "file: NAME" marker."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    return re.findall(r"<!-- file: (\S+) -->\n```\w*\n(.*?)```", text, re.S)


def tools(script):
    """Returns the tools that the example `script` needs beyond a POSIX
    system, each as (command, name)."""
    needed = []
    if "parallel " in script:
        needed.append(("parallel", "GNU parallel"))
    if " -S " in script:
        needed += [(tool, tool) for tool in loopback_sshd.TOOLS]
    if script.startswith("make "):
        needed.append(("make", "make"))
    return needed


def convert(data):
    """Returns what the program makes of `data`."""
    return subprocess.run(COMMAND, input=data, capture_output=True,
                          check=True).stdout


class ReadmeExamples(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        hwkref = os.path.join(bin_dir, "hwkref")
        if COMMAND == [PROGRAM]:
            os.symlink(PROGRAM, hwkref)
        else:
            with open(hwkref, "w") as f:
                f.write('#!/bin/sh\nexec %s "$@"\n' % shlex.join(COMMAND))
            os.chmod(hwkref, 0o755)
        self.env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        with open(os.path.join(EXAMPLES, "sample.sjis"), "rb") as f:
            self.sample = f.read()
        with open(os.path.join(EXAMPLES, "sample.utf8.txt"), "rb") as f:
            sample_utf8 = f.read()
        sample_euc_jp = self.sample.decode("cp932").encode("euc_jp")
        self.files = {
            # A URL and a Windows path: CP932 keeps their ~ and \.
            "page.sjis": self.sample + b"http://example.jp/~user/ C:\\dir\n",
            "page.utf8.html": b'\xef\xbb\xbf<meta charset="utf-8">\n' + sample_utf8,
            "page.eucjp.html": b'<meta charset="EUC-JP">\n' + sample_euc_jp,
            "old-mac.sjis": self.sample.replace(b"\n", b"\r"),
            "site/index.html": b"<p>\xb1\xb2\xb3</p>\n",
            "site/menu/list.html": b"<li>\xd8\xbd\xc4</li>\n",
            "site/odd name's/x\ny.html": self.sample,
            "site/notes.txt": b"\xb1 stays\n",
            # A file of the user's own, by the name a recipe might take.
            "site/index.html.new": b"\xb1 stays too\n",
        }
        # Pages that others may not read, which must stay so.
        self.modes = {"site/index.html": 0o640, "site/menu/list.html": 0o644,
                      "site/odd name's/x\ny.html": 0o600}
        for name, data in self.files.items():
            path = os.path.join(self.dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, self.modes.get(name, 0o644))
        for name, text in saved_files():
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def second_host(self):
        """Starts the host that the examples call otherhost, with the
        program installed there under a wrapper that counts the runs.
        Returns the environment that has GNU parallel reach it: its ssh
        command with the test's configuration file, where a user would have
        otherhost in ~/.ssh/config."""
        remote_bin = os.path.join(self.dir, "otherhost-bin")
        os.mkdir(remote_bin)
        self.remote_runs = os.path.join(self.dir, "otherhost-runs")
        wrapper = os.path.join(remote_bin, "hwkref")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\necho run >> %s\nexec %s "$@"\n'
                    % (shlex.quote(self.remote_runs), shlex.join(COMMAND)))
        os.chmod(wrapper, 0o755)
        # The pages that live on otherhost, in its home folder, and a file
        # of its user's own.
        self.remote_home = os.path.join(self.dir, "otherhost-home")
        for name in [*self.modes, "site/index.html.new"]:
            path = os.path.join(self.remote_home, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(self.files[name])
            os.chmod(path, self.modes.get(name, 0o644))
        host = loopback_sshd.SecondHost("otherhost",
                                        remote_bin + ":/usr/bin:/bin",
                                        self.remote_home)
        self.addCleanup(host.close)
        return dict(self.env, PARALLEL_SSH="ssh -F " + host.ssh_config)

    def check_pages(self, root, folder, pages):
        """Checks that each of `pages` under `root` is in `folder` there
        converted, keeping its mode (converting it again changes
        nothing)."""
        for name in pages:
            path = os.path.join(root, folder, name)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), convert(self.files["site/" + name]),
                                 name)
            self.assertEqual(oct(os.stat(path).st_mode & 0o7777),
                             oct(self.modes["site/" + name]), name)

    def check_site(self, root, more=()):
        """Checks that each page of the site under `root` was converted in
        place, that the other files were left alone, and that nothing was
        left beside them but the files named in `more`."""
        self.check_pages(root, "site", [n[len("site/"):] for n in self.modes])
        for name in ["site/notes.txt", "site/index.html.new"]:
            if os.path.exists(os.path.join(root, name)):
                with open(os.path.join(root, name), "rb") as f:
                    self.assertEqual(f.read(), self.files[name], name)
        names = sorted(os.listdir(os.path.join(root, "site")))
        self.assertEqual([n for n in names if n != "notes.txt"],
                         sorted(["index.html", "index.html.new", "menu",
                                 "odd name's", *more]))
        self.assertEqual(os.listdir(os.path.join(root, "site", "odd name's")),
                         ["x\ny.html"])

    @contextlib.contextmanager
    def utf8_page(self, script):
        """Runs `script` again with a page in UTF-8 added to the site, and
        gives what it wrote on standard error, having checked that it
        failed and left that page as it was; the page is removed after."""
        page = "<p>ｶﾀｶﾅ café</p>\n".encode("utf-8")
        path = os.path.join(self.dir, "site", "utf8.html")
        with open(path, "wb") as f:
            f.write(page)
        try:
            got = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script],
                                 cwd=self.dir, env=self.env,
                                 capture_output=True, timeout=300)
            self.assertNotEqual(got.returncode, 0)
            self.assertEqual(self.read("site/utf8.html"), page)
            yield got.stderr
        finally:
            os.unlink(path)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_examples(self):
        blocks = examples()
        self.assertEqual(len(blocks), 9, "examples in the README")
        self.assertEqual(sum("find site" in b for b in blocks), 2)
        for script in blocks:
            with self.subTest(script=script):
                for command, name in tools(script):
                    skips.need(command, name)
                env = self.second_host() if " -S " in script else self.env
                got = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script],
                                     cwd=self.dir, env=env,
                                     capture_output=True, timeout=300)
                self.assertEqual(got.returncode, 0, got.stderr)
                self.check(script, got.stdout)

    def test_note_in_japanese(self):
        """The README's note in Japanese is the program's, word for word."""
        blocks = japanese_notes()
        self.assertEqual(len(blocks), 1, "notes in the README")
        for command, output in blocks:
            with self.subTest(command=command):
                name = re.search(r"LANG=(\S+)", command)[1]
                skips.need_locale(name)
                got = subprocess.run(
                    ["bash", "-c", command], cwd=self.dir,
                    env=dict(self.env, **locales.environment(PROGRAM, name)),
                    capture_output=True, timeout=60)
                self.assertEqual(got.stderr.decode(), output)

    def test_notes_as_the_program_writes_them(self):
        """The README's table holds each note in the words the program
        writes it on a POSIX system."""
        with open(README, "rb") as f:
            readme = f.read().replace(b"\\|", b"|")
        for name, text in notes.load(COMMAND[:-1]).items():
            with self.subTest(name):
                self.assertTrue(b"`" + text + b"`" in readme, text)

    def check(self, script, stdout):
        """Checks what the example `script` made."""
        if "ISO-2022-JP" in script:
            text = self.read("page.jis").decode("iso2022_jp")
            self.assertIn("&#65402;&#65437;", text)
            self.assertIn("半角カナ", text)
            self.assertIn("http://example.jp/~user/ C:\\dir", text)
        elif "find site" in script:
            self.check_site(self.dir)
            # A page in UTF-8 among them: the run fails, that page stays as
            # it was with nothing left beside it, its note names it, and the
            # others are done.
            with self.utf8_page(script) as stderr:
                self.assertIn(b"site/utf8.html: hwkref: the input looks like UTF-8",
                              stderr)
                self.check_site(self.dir, more=["utf8.html"])
        elif script.startswith("make "):
            # The pages in subfolders too, but for those with a space in
            # their names.
            made = ["index.html", "menu/list.html"]
            self.check_pages(self.dir, "public", made)
            self.assertEqual(sorted(os.listdir(os.path.join(self.dir,
                                                            "public"))),
                             ["index.html", "menu"])
            # A page in UTF-8: the run fails, and leaves no copy of it,
            # but the pages after it are made all the same.
            shutil.rmtree(os.path.join(self.dir, "public"))
            with self.utf8_page(script) as stderr:
                self.assertIn(b"hwkref: the input looks like UTF-8", stderr)
            self.assertEqual(sorted(os.listdir(os.path.join(self.dir,
                                                            "public"))),
                             ["index.html", "menu"])
            self.check_pages(self.dir, "public", made)
        elif "--nonall" in script:
            self.check_site(self.remote_home)
            with open(self.remote_runs) as f:
                self.assertEqual(len(f.readlines()), len(self.modes),
                                 "pages converted on otherhost")
        elif "page.utf8" in script or "page.eucjp" in script:
            # The page declares Shift_JIS now.
            self.assertEqual(self.read("page.html"),
                             convert(b'<meta charset="Shift_JIS">\n' + self.sample))
        elif "old-mac" in script:
            self.assertEqual(self.read("old-mac.ref"), convert(self.sample))
        elif "od -An" in script:
            self.assertEqual(stdout.split(),
                             b"41 82 b1 26 23 36 35 33 39 33 3b 0d 0a".split())
        else:
            self.fail("no check for this example")


if __name__ == "__main__":
    # Messages are in English unless an example asks for a language itself.
    for variable in ("LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE"):
        os.environ.pop(variable, None)
    os.environ["LANG"] = "C"
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    README = os.path.abspath(sys.argv.pop(1))
    COMMAND = [*sys.argv[1:], PROGRAM]
    del sys.argv[1:]
    skips.run(unittest.defaultTestLoader.loadTestsFromTestCase(
        ReadmeExamples))
