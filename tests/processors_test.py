#!/usr/bin/env python3
"""Runs the program on processors it was not built on, as qemu-x86_64
emulates them, one row of processor features each: the program must take
the widest converter path those features allow, and convert as it does
anywhere. A path taken without all its instructions dies with "Illegal
instruction".

Usage: processors_test.py PROGRAM WHICH_PATH MODEL [WIDEST_PATH]

WHICH_PATH is hwkref_which_path, which names the path the program takes;
MODEL is hwkref_model, the byte-at-a-time model of the rules; WIDEST_PATH
is the cap of a build held to a narrower path, if any. qemu's TCG has no
AVX-512, so no row expects that path.
"""

import subprocess
import sys
import unittest

import skips

PROGRAM = WHICH_PATH = MODEL = None
WIDEST_PATH = ""
PATHS = ["portable", "sse2", "avx2", "avx512"]

# The instruction sets that come with AVX2 on every processor that has it,
# which the compiler may use in code built for AVX2.
WITH_AVX2 = "+ssse3,+sse4.1,+sse4.2,+xsave,+avx,+avx2"

# -cpu, the path the program takes there, and why.
ROWS = [
    ("qemu64", "sse2", "the x86-64 baseline"),
    ("qemu64,+bmi1,+popcnt", "sse2", "BMI1 and POPCNT without AVX2"),
    ("qemu64," + WITH_AVX2 + ",+popcnt", "sse2", "AVX2 without BMI1"),
    ("qemu64," + WITH_AVX2 + ",+bmi1", "sse2", "AVX2 without POPCNT"),
    ("qemu64," + WITH_AVX2 + ",+bmi1,+popcnt", "avx2",
     "AVX2, BMI1 and POPCNT"),
    ("Haswell-noTSX", "avx2", "a processor that has AVX2 and no AVX-512"),
]

# The README's example, and lines of every kind, long enough for whole
# blocks of each kind: ASCII, double-byte text with a LF as a trail byte,
# runs of katakana, short katakana lines, and blocks of katakana alone.
README_INPUT = b"A\x82\xb1\xb1\r\n"
README_OUTPUT = bytes.fromhex("41 82 b1 26 23 36 35 33 39 33 3b 0d 0a")
LINES = (b"plain ASCII text, a line of it\n" * 8
         + b"\x82\xb1\x82\xf1\x82\xc9\xb1\xb2\xb3\x82\xbf\x82\xcd\x81\n" * 8
         + b"\xb1\n\xb2\xb3\n" * 40 + b"\xb1\xb2\xb3\xb4\xb5\xb6\xb7" * 40
         + b"\x80\xa0\xdf\xa1 \xe0\x41\xff\xb1\n" * 20)


def run(cpu, program, stdin=b""):
    """Runs `program` under qemu-x86_64 as processor `cpu`; returns its
    status and standard output. qemu's own warnings on standard error,
    for features its TCG lacks, are dropped."""
    done = subprocess.run(["qemu-x86_64", "-cpu", cpu, program], input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=60, check=False)
    return done.returncode, done.stdout


def narrowest(a, b):
    """Returns the narrower of paths `a` and `b`."""
    return min(a, b, key=PATHS.index)


class Processors(unittest.TestCase):
    def setUp(self):
        skips.need("qemu-x86_64", "qemu-x86_64 (Debian's qemu-user)")

    def test_each_takes_the_widest_path_it_has(self):
        lines_output = subprocess.run([MODEL], input=LINES, check=True,
                                      stdout=subprocess.PIPE).stdout
        for cpu, path, why in ROWS:
            with self.subTest(cpu=cpu, why=why):
                expected = narrowest(path, WIDEST_PATH or path)
                status, names = run(cpu, WHICH_PATH)
                self.assertEqual(status, 0)
                self.assertEqual(names.decode().split("\n")[0], expected)
                self.assertEqual(run(cpu, PROGRAM, README_INPUT),
                                 (0, README_OUTPUT))
                status, output = run(cpu, PROGRAM, LINES)
                self.assertEqual(status, 0)
                self.assertTrue(output == lines_output,
                                "the output differs from the model's")


if __name__ == "__main__":
    PROGRAM, WHICH_PATH, MODEL = sys.argv[1:4]
    if len(sys.argv) > 4:
        WIDEST_PATH = sys.argv[4]
    del sys.argv[1:]
    skips.run(unittest.defaultTestLoader.loadTestsFromTestCase(Processors))
