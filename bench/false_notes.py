#!/usr/bin/env python3
"""How often the program would take text for another encoding.

    false_notes.py PROGRAM_DIR [CORPUS...]

PROGRAM_DIR is a build folder configured with -DHWKREF_BUILD_BENCHMARKS=ON,
which holds bench/hwkref_false_notes; the CORPUS files (default: the
corpora in bench/data) are Shift-JIS. Each line of each, and each run of
three lines, is judged as if it were the whole input: in Shift-JIS, where
every note would be false, and in UTF-8 (through Python's cp932 codec),
where a note is right. Generated Shift-JIS lines go with them: random
strings of kanji, kana, half-width katakana and ASCII, the kinds of text
most likely to pass for UTF-8 by chance, as they lack hiragana, whose lead
byte 0x82 cannot start a UTF-8 sequence.
"""
import glob
import os
import random
import subprocess
import sys
import tempfile

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))


def generated(seed=1, count=200000):
    """Returns lines of random Shift-JIS characters of the kinds named
    above, 1 to 16 characters each."""
    rng = random.Random(seed)
    kanji = [chr(c) for c in range(0x4E00, 0x9FA0)
             if len(chr(c).encode("cp932", "ignore")) == 2]
    hankaku = [chr(c) for c in range(0xFF61, 0xFFA0)]
    katakana = [chr(c) for c in range(0x30A1, 0x30F7)]
    ascii_ = [chr(c) for c in range(0x20, 0x7F)]
    pools = [kanji, kanji + hankaku, kanji + hankaku + ascii_,
             kanji + katakana + hankaku + ascii_]
    lines = []
    for i in range(count):
        pool = pools[i % len(pools)]
        lines.append("".join(rng.choice(pool)
                             for _ in range(rng.randint(1, 16))))
    return ("\n".join(lines) + "\n").encode("cp932")


def main():
    build = sys.argv[1]
    corpora = sys.argv[2:] or sorted(
        glob.glob(os.path.join(BENCH_DIR, "data", "*.sjis")))
    tool = os.path.join(build, "bench", "hwkref_false_notes")
    with tempfile.TemporaryDirectory() as folder:
        files = []
        path = os.path.join(folder, "generated.sjis")
        with open(path, "wb") as f:
            f.write(generated())
        for corpus in corpora + [path]:
            files.append(corpus)
            with open(corpus, "rb") as f:
                text = f.read().decode("cp932")
            utf8 = os.path.join(
                folder, os.path.basename(corpus).replace(".sjis", ".utf8"))
            with open(utf8, "wb") as f:
                f.write(text.encode("utf-8"))
            files.append(utf8)
        subprocess.run([tool, *files], check=True)


if __name__ == "__main__":
    main()
