#!/usr/bin/env python3
"""Runs the README's usage examples as they are written, in a scratch folder
with the program first on PATH, and checks what each one made. The host
that an example reaches over ssh is an sshd of the test's own on the
loopback address, with the program on its PATH.

Usage: readme_test.py PROGRAM README [WRAPPER...]

WRAPPER, when given, runs the program, as qemu-user runs a cross build: the
`hwkref` on PATH is then a script that runs it so.
"""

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


def notes():
    """Returns the console blocks that follow a "note" marker, each as the
    command after its prompt and what it writes on standard error."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    return [(command, output) for command, output in re.findall(
        r"<!-- note -->\n```console\n\$ (.*?)\n(.*?)```", text, re.S)]


def tools(script):
    """Returns the tools that the example `script` needs beyond a POSIX
    system, each as (command, name)."""
    needed = []
    if "parallel " in script:
        needed.append(("parallel", "GNU parallel"))
    if " -S " in script:
        needed += [(tool, tool) for tool in loopback_sshd.TOOLS]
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
        self.files = {
            # A URL and a Windows path: CP932 keeps their ~ and \.
            "page.sjis": self.sample + b"http://example.jp/~user/ C:\\dir\n",
            "page.utf8": b"\xef\xbb\xbf" + sample_utf8,
            "old-mac.sjis": self.sample.replace(b"\n", b"\r"),
            "site/index.html": b"<p>\xb1\xb2\xb3</p>\n",
            "site/odd name's/x\ny.html": self.sample,
            "site/notes.txt": b"\xb1 stays\n",
        }
        # Pages that others may not read, which must stay so.
        self.modes = {"site/index.html": 0o640, "site/odd name's/x\ny.html": 0o600}
        for name, data in self.files.items():
            path = os.path.join(self.dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, self.modes.get(name, 0o644))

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
        # The pages that live on otherhost, in its home folder.
        self.remote_home = os.path.join(self.dir, "otherhost-home")
        for name in self.modes:
            path = os.path.join(self.remote_home, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(self.files[name])
            os.chmod(path, self.modes[name])
        host = loopback_sshd.SecondHost("otherhost",
                                        remote_bin + ":/usr/bin:/bin",
                                        self.remote_home)
        self.addCleanup(host.close)
        return dict(self.env, PARALLEL_SSH="ssh -F " + host.ssh_config)

    def check_site(self, root):
        """Checks that each page of the site under `root` was converted in
        place, keeping its mode (converting it again changes nothing), that
        the other files were left alone, and that nothing was left beside
        them."""
        for name, mode in self.modes.items():
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), convert(self.files[name]), name)
            self.assertEqual(oct(os.stat(path).st_mode & 0o7777),
                             oct(mode), name)
        if root == self.dir:
            self.assertEqual(self.read("site/notes.txt"),
                             self.files["site/notes.txt"])
        names = sorted(os.listdir(os.path.join(root, "site")))
        self.assertEqual([n for n in names if n != "notes.txt"],
                         ["index.html", "odd name's"])
        self.assertEqual(os.listdir(os.path.join(root, "site", "odd name's")),
                         ["x\ny.html"])

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_examples(self):
        blocks = examples()
        self.assertEqual(len(blocks), 7, "examples in the README")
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
        blocks = notes()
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
            # it was with nothing left beside it, and the others are done.
            utf8_page = os.path.join(self.dir, "site", "utf8.html")
            page = "<p>ｶﾀｶﾅ café</p>\n".encode("utf-8")
            with open(utf8_page, "wb") as f:
                f.write(page)
            got = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script],
                                 cwd=self.dir, env=self.env,
                                 capture_output=True, timeout=300)
            self.assertNotEqual(got.returncode, 0)
            self.assertIn(b"the input looks like UTF-8", got.stderr)
            self.assertEqual(self.read("site/utf8.html"), page)
            os.unlink(utf8_page)
            self.check_site(self.dir)
        elif "--nonall" in script:
            self.check_site(self.remote_home)
            with open(self.remote_runs) as f:
                self.assertEqual(len(f.readlines()), len(self.modes),
                                 "pages converted on otherhost")
        elif "page.utf8" in script:
            self.assertEqual(self.read("page.ref"), convert(self.sample))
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
