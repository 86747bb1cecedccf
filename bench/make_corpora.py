#!/usr/bin/env python3
"""Write the benchmark corpora: Shift-JIS text with LF line ends.

    make_corpora.py [DIR] [--mib N] [--seed S]

DIR defaults to bench/data. Each corpus is about N MiB (default 64), cut at a
line end:

  ascii.sjis    log and prose lines in ASCII, 40-120 characters, with a
                Japanese line about once in 20;
  prose.sjis    Japanese prose lines of 30-80 characters: hiragana, kanji,
                full-width katakana and punctuation, and about 20% (by
                character) half-width katakana;
  hankaku.sjis  lines that are mostly half-width katakana with some spaces
                and ASCII, so that the filter's output is about 7 times the
                input.

The output depends only on N and the seed. Each corpus is a few MiB of
distinct lines, drawn again and again in a seeded order up to the size.
"""
import argparse
import os
import random
import sys

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
ENCODING = "cp932"
POOL_BYTES = 4 << 20  # distinct text per corpus before lines repeat

HIRAGANA = [chr(c) for c in range(0x3041, 0x3094)]
KATAKANA = [chr(c) for c in range(0x30A1, 0x30F7)]
HANKAKU = [chr(c) for c in range(0xFF61, 0xFFA0)]
HANKAKU_LETTERS = [chr(c) for c in range(0xFF66, 0xFF9E)]  # ｦ..ﾝ
HANKAKU_MARKS = ["\uFF9E", "\uFF9F", "\uFF70"]  # ﾞ ﾟ ｰ
HANKAKU_PUNCT = ["\uFF61", "\uFF64", "\uFF62", "\uFF63", "\uFF65"]  # ｡ ､ ｢ ｣ ･
FULL_PUNCT_MID = ["、", "・", "ー", "…", "「", "」", "（", "）", "『", "』"]
FULL_PUNCT_END = ["。", "！", "？", "。", "。"]
# Common particles and endings, so the hiragana runs read like prose.
PARTICLES = ["の", "に", "は", "を", "が", "と", "で", "も", "から", "まで",
             "より", "へ", "や", "など", "について", "として"]
ENDINGS = ["です", "ます", "でした", "ました", "である", "だった", "ません",
           "でしょう", "ている", "ていた", "される", "した"]

WORDS = ("the of and to in is was for on that with as by at from this it be are "
         "request response server client error warning info debug value table "
         "index record buffer stream file line page queue cache thread timeout "
         "user session module config update delete insert select commit retry "
         "open close read write start stop ready failed done pending accepted "
         "system network memory storage report daily output input status code "
         "quick brown fox jumps over lazy dog while every morning river bank "
         "after before during between through under above without within").split()
LEVELS = ["INFO", "WARN", "DEBUG", "ERROR", "TRACE"]


def jis_level1_kanji():
    """All first-level JIS kanji (Shift-JIS 0x889F-0x9872) that cp932 decodes."""
    kanji = []
    for lead in range(0x88, 0x99):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                ch = bytes([lead, trail]).decode(ENCODING)
            except UnicodeDecodeError:
                continue
            if 0x4E00 <= ord(ch) <= 0x9FFF:
                kanji.append(ch)
    return kanji


KANJI = jis_level1_kanji()


def hankaku_word(rng):
    """A half-width katakana word of 2-7 characters, with sound marks."""
    out = []
    for _ in range(rng.randint(2, 7)):
        out.append(rng.choice(HANKAKU_LETTERS))
        if rng.random() < 0.15:
            out.append(rng.choice(HANKAKU_MARKS))
    return "".join(out)


def prose_token(rng):
    """One piece of a Japanese sentence, chosen so that about a fifth of the
    characters come out half-width."""
    r = rng.random()
    if r < 0.30:
        return "".join(rng.choice(KANJI) for _ in range(rng.randint(1, 3)))
    if r < 0.50:
        return rng.choice(PARTICLES)
    if r < 0.64:
        return "".join(rng.choice(HIRAGANA) for _ in range(rng.randint(1, 4)))
    if r < 0.74:
        return "".join(rng.choice(KATAKANA) for _ in range(rng.randint(2, 6)))
    if r < 0.82:
        return rng.choice(ENDINGS)
    if r < 0.89:
        return rng.choice(FULL_PUNCT_MID)
    if r < 0.99:
        return hankaku_word(rng)
    return rng.choice(HANKAKU_PUNCT)


def prose_line(rng):
    target = rng.randint(30, 80)
    parts, length = [], 0
    while length < target:
        if length and rng.random() < 0.06:
            tok = rng.choice(FULL_PUNCT_END)
        else:
            tok = prose_token(rng)
        parts.append(tok)
        length += len(tok)
    return "".join(parts)[:target]


def ascii_line(rng):
    target = rng.randint(40, 120)
    if rng.random() < 0.5:
        head = "2024-%02d-%02d %02d:%02d:%02d.%03d %-5s [%s] " % (
            rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23),
            rng.randint(0, 59), rng.randint(0, 59), rng.randint(0, 999),
            rng.choice(LEVELS), rng.choice(WORDS))
    else:
        head = rng.choice(WORDS).capitalize() + " "
    words = [head]
    length = len(head)
    while length < target:
        w = rng.choice(WORDS)
        if rng.random() < 0.08:
            w = "%s=%d" % (w, rng.randint(0, 99999))
        elif rng.random() < 0.05:
            w += rng.choice(",.;:")
        words.append(w + " ")
        length += len(w) + 1
    return "".join(words)[:target].rstrip() + "."


def ascii_or_japanese_line(rng):
    return prose_line(rng) if rng.random() < 0.05 else ascii_line(rng)


def hankaku_line(rng):
    target = rng.randint(40, 80)
    parts, length = [], 0
    while length < target:
        r = rng.random()
        if r < 0.64:
            tok = hankaku_word(rng)
        elif r < 0.68:
            tok = rng.choice(HANKAKU_PUNCT)
        elif r < 0.86:
            tok = " "
        else:
            tok = rng.choice(["ID", "No.", "%d" % rng.randint(0, 999), "A", "OK"])
        parts.append(tok)
        length += len(tok)
    return "".join(parts)[:target]


CORPORA = {
    "ascii.sjis": ascii_or_japanese_line,
    "prose.sjis": prose_line,
    "hankaku.sjis": hankaku_line,
}


def make_pool(line_fn, rng):
    pool, size = [], 0
    while size < POOL_BYTES:
        line = (line_fn(rng) + "\n").encode(ENCODING)
        pool.append(line)
        size += len(line)
    return pool


def write_corpus(path, line_fn, seed, size):
    rng = random.Random(seed)
    pool = make_pool(line_fn, rng)
    avg = sum(map(len, pool)) / len(pool)
    written = 0
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        while written < size:
            count = max(1, min(len(pool), int((size - written) / avg)))
            chunk = b"".join(rng.choices(pool, k=count))
            if written + len(chunk) > size:
                # Trim to the last line end at or before the target.
                cut = chunk.rfind(b"\n", 0, size - written) + 1
                if cut == 0:
                    break
                chunk = chunk[:cut]
            f.write(chunk)
            written += len(chunk)
    os.replace(tmp, path)
    return written


def describe(path):
    data = open(path, "rb").read()
    chars = data.decode(ENCODING)
    kana = sum(1 for c in chars if "\uFF61" <= c <= "\uFF9F")
    lines = data.count(b"\n")
    out_size = len(data) + 7 * kana + lines
    return ("%-13s %10d bytes %8d lines  half-width kana %5.1f%% of chars, "
            "%5.1f%% of bytes; output %.2fx input" % (
                os.path.basename(path), len(data), lines,
                100.0 * kana / max(1, len(chars)),
                100.0 * kana / max(1, len(data)),
                out_size / max(1, len(data))))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("dir", nargs="?", default=os.path.join(BENCH_DIR, "data"))
    ap.add_argument("--mib", type=float, default=64,
                    help="size of each corpus in MiB (default 64)")
    ap.add_argument("--seed", type=int, default=20240611)
    ap.add_argument("--stats", action="store_true",
                    help="print the make-up of each corpus after writing it")
    args = ap.parse_args()

    os.makedirs(args.dir, exist_ok=True)
    size = int(args.mib * (1 << 20))
    for i, (name, line_fn) in enumerate(CORPORA.items()):
        path = os.path.join(args.dir, name)
        write_corpus(path, line_fn, args.seed + i, size)
        if args.stats:
            print(describe(path))
        else:
            print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
