#!/usr/bin/env python3
"""Writes judge/text_model.cpp: the model of text that the judgement
scores each reading of the input with, learnt from real text, and the
Shift-JIS (Windows code page 932) table of double-byte characters, as
Python's cp932 codec maps them.

    make_text_model.py TEXT... > judge/text_model.cpp

Each TEXT is plain UTF-8 text, one line a line: the Japanese that Debian
ships, unpacked without installing anything, for example

    apt-get download manpages-ja && dpkg -x manpages-ja_*.deb pkg
    zcat pkg/usr/share/man/ja/man1/*.1.gz | groff -Tutf8 -man -P-cbou > man.txt
    msgunfmt /usr/share/locale/ja/LC_MESSAGES/apt.mo | sed -n 's/^msgstr "\\(.*\\)"$/\\1/p' > mo.txt

bench/japanese_text.py makes such text from manual pages, message
catalogs, an office suite's language pack, the SKK and EDICT
dictionaries and the Debian Reference, split into a part to learn from
and a part held out to measure on: only the first is given here. Western
text teaches the model the Latin letters of UTF-8 pages; judge/text_model.cpp
is learnt from a tenth of the lines of the French, German, Spanish,
Italian and Portuguese catalogs installed, made by

    import gettext, glob
    for lang in ["fr", "de", "es", "it", "pt"]:
        for f in sorted(glob.glob(f"/usr/share/locale/{lang}/LC_MESSAGES/*.mo")):
            try:
                catalog = gettext.GNUTranslations(open(f, "rb"))._catalog
            except Exception:
                continue
            for k, v in catalog.items():
                if isinstance(v, str) and v and k:
                    print(v.rstrip("\\n"))

with every tenth line of its output kept (`awk 'NR % 10 == 0'`),
and the model then from `train/*.txt western.txt`.

The model is a chain of character classes: each character costs what its
class costs after the class before it, and what the character costs among
its class, both -log2 of their share in the text, in eighths of a bit.
Japanese text from Debian has few half-width katakana, which is what
hwkref's input holds, so every other line with katakana is learnt with
its katakana made half-width as well.

Within kana the chain is finer: a hiragana or katakana after one costs
what it costs after that very kana, learnt from the text's pairs of kana
and leaning on the chain of classes for the pairs it seldom or never
holds. (Half-width katakana keep to the chain of classes: scored by
their pairs, ASCII words glued to short half-width katakana words that
the text lacks were taken for UTF-8.) Kana carry the grammar of
Japanese, so text holds few of their pairs often: a run of kana that no
text strings together, as a misreading makes, costs more than the classes
alone would say.

Kanji are too many for a table of their pairs, so a filter of bits holds
each pair of kanji the text strings together, hashed to one of
KANJI_PAIR_BITS bits. A kanji after a kanji whose pair is in the filter
costs less, and one whose pair is not costs more, by how much likelier
text's own pairs hit the filter than pairs of kanji drawn apart: measured
on half of the text with the filter of the other half. Misreadings string
kanji together at random.
"""
import math
import random
import sys
import unicodedata

# The classes, in the order of judge/text_model.h.
CLASSES = ["space", "digit", "letter", "punctuation", "latin", "symbol",
           "greek", "hiragana", "katakana", "halfwidth", "halfwidth_stop",
           "kanji", "fullwidth", "other", "control"]
C = {name: k for k, name in enumerate(CLASSES)}

UNIT = 8            # costs are in eighths of a bit
MOST = 255          # the most a cost in a table may be
CHAR_SMOOTHING = 0.5
PAIR_SMOOTHING = 0.1
KANA_SMOOTHING = 1  # how many pairs the chain of classes counts for
KANA = 0xC0  # hiragana and katakana, U+3040-U+30FF
KANA_PAIR_MOST = 1023  # the most a kana pair's cost may be
KANJI_PAIR_BITS = 20  # the filter of kanji pairs has 2 ** this many bits


def class_of(cp):
    """Returns the class of the code point `cp`."""
    if cp < 0x80:
        if cp in (0x09, 0x0A, 0x0C, 0x0D, 0x20):
            return C["space"]
        if cp < 0x20 and cp != 0x1B or cp == 0x7F:
            return C["control"]
        ch = chr(cp)
        if ch.isdigit():
            return C["digit"]
        if ch.isalpha():
            return C["letter"]
        return C["punctuation"]
    if cp < 0xA0:
        return C["control"]
    if cp < 0x100:
        return C["latin"] if unicodedata.category(chr(cp))[0] == "L" \
            else C["symbol"]
    if cp < 0x250 or 0x1E00 <= cp < 0x1F00:
        return C["latin"]
    if 0x370 <= cp < 0x500 or 0x1F00 <= cp < 0x2000:
        return C["greek"]
    if 0x2000 <= cp < 0x2C00 or 0x3200 <= cp < 0x3400:
        return C["symbol"]
    if 0x3000 <= cp < 0x3040:
        return C["fullwidth"]
    if 0x3040 <= cp < 0x30A0:
        return C["hiragana"]
    if 0x30A0 <= cp < 0x3100 or 0x31F0 <= cp < 0x3200:
        return C["katakana"]
    if 0x3400 <= cp < 0x4DC0 or 0x4E00 <= cp < 0xA000 or \
            0xF900 <= cp < 0xFB00 or 0x20000 <= cp < 0x40000:
        return C["kanji"]
    if 0xFF60 <= cp < 0xFF66:
        return C["halfwidth_stop"]
    if 0xFF66 <= cp < 0xFFA0:
        return C["halfwidth"]
    if 0xFF00 <= cp < 0xFF60 or 0xFFE0 <= cp < 0xFFF0:
        return C["fullwidth"]
    if 0x1F000 <= cp < 0x1FB00:
        return C["symbol"]
    return C["other"]


def kana_index(cp):
    """Returns the index of the kana `cp` in the table of kana pairs, or
    None where it is none."""
    return cp - 0x3040 if 0x3040 <= cp < 0x3100 else None


def is_kanji(cp):
    """Returns whether `cp` is a kanji of the Basic Multilingual Plane."""
    return cp < 0x10000 and class_of(cp) == C["kanji"]


def kanji_pair_bit(a, b):
    """Returns the bit of the filter that the kanji `a` then `b` hash to,
    as judge/text_model.h hashes them."""
    return ((a * 40503 + b) * 2654435761 & 0xFFFFFFFF) >> \
        (32 - KANJI_PAIR_BITS)


def block_class(block):
    """Returns the class of the 16 code points from `block` * 16, which
    class_of gives all of them past U+00FF but in U+FF60-U+FF6F, whose
    block is half-width katakana."""
    return class_of(block * 16 + 15)


def class_size(k):
    """Returns how many code points of the Basic Multilingual Plane are in
    class `k`: what an unseen character is one of."""
    return sum(1 for cp in range(0x10000) if class_of(cp) == k)


def halfwidth_table():
    """Returns full-width katakana, and voiced ones, to half-width."""
    table = {}
    for code in range(0xFF61, 0xFFA0):
        table.setdefault(unicodedata.normalize("NFKC", chr(code)), chr(code))
    for code in range(0x30A0, 0x3100):
        ch = chr(code)
        base = unicodedata.normalize("NFD", ch)
        if ch not in table and len(base) == 2 and base[0] in table:
            mark = "\uFF9E" if base[1] == "\u3099" else "\uFF9F"
            table[ch] = table[base[0]] + mark
    return table


def learn(paths):
    """Returns the counts of characters, of class pairs and of kana pairs
    in the text, and for each half of its lines the filter bits of its
    kanji pairs and a sample of those pairs."""
    chars = {}
    pairs = [[0] * len(CLASSES) for _ in CLASSES]
    kana = [[0] * KANA for _ in range(KANA)]
    kanji = [set(), set()]  # the bits of the pairs of each half of lines
    kanji_pairs = [[], []]  # a sample of each half's pairs
    lines = 0
    half = halfwidth_table()
    with_katakana = 0
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if any(0x30A0 <= ord(ch) < 0x3100 for ch in line):
                    with_katakana += 1
                    if with_katakana % 2 == 0:
                        line = "".join(half.get(ch, ch) for ch in line)
                lines += 1
                half_of = lines % 2
                before = C["space"]
                previous = None
                for ch in line:
                    cp = ord(ch)
                    chars[cp] = chars.get(cp, 0) + 1
                    k = class_of(cp)
                    pairs[before][k] += 1
                    before = k
                    if previous is not None:
                        a, b = kana_index(previous), kana_index(cp)
                        if a is not None and b is not None:
                            kana[a][b] += 1
                        if is_kanji(previous) and is_kanji(cp):
                            kanji[half_of].add(kanji_pair_bit(previous, cp))
                            if len(kanji_pairs[half_of]) < 200000:
                                kanji_pairs[half_of].append((previous, cp))
                    previous = cp
    return chars, pairs, kana, kanji, kanji_pairs


def cost(share, most=MOST):
    """Returns -log2 of `share` in eighths of a bit, at most `most`."""
    return min(most, round(-math.log2(share) * UNIT))


def shift_jis_table():
    """Returns the characters of each lead byte and trail byte of cp932,
    0 where there is none."""
    table = []
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                ch = bytes([lead, trail]).decode("cp932")
                table.append(ord(ch) if len(ch) == 1 else 0)
            except UnicodeDecodeError:
                table.append(0)
    return table


def kanji_pair_costs(chars, kanji, kanji_pairs):
    """Returns what a kanji after a kanji costs more when their pair is in
    the filter and when it is not, in eighths of a bit (the first below
    0): -log2 of how much likelier text's pairs are to hit the filter, or
    to miss it, than kanji drawn apart, each half's pairs against the
    other half's filter."""
    rng = random.Random(1)
    kanji_chars = [cp for cp in chars if is_kanji(cp)]
    weights = [chars[cp] for cp in kanji_chars]
    hits = tries = chance = draws = 0
    for half in (0, 1):
        other = kanji[1 - half]
        hits += sum(kanji_pair_bit(a, b) in other
                    for a, b in kanji_pairs[half])
        tries += len(kanji_pairs[half])
        firsts = rng.choices(kanji_chars, weights, k=100000)
        seconds = rng.choices(kanji_chars, weights, k=100000)
        chance += sum(kanji_pair_bit(a, b) in other
                      for a, b in zip(firsts, seconds))
        draws += 100000
    hit, by_chance = hits / tries, chance / draws
    return (round(-math.log2(hit / by_chance) * UNIT),
            round(-math.log2((1 - hit) / (1 - by_chance)) * UNIT))


def rows(values, width, form):
    for k in range(0, len(values), width):
        print("    " + " ".join(form % v for v in values[k:k + width]))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    chars, pairs, kana, kanji, kanji_pairs = learn(sys.argv[1:])
    sizes = [class_size(k) for k in range(len(CLASSES))]
    totals = [0] * len(CLASSES)
    for cp, n in chars.items():
        totals[class_of(cp)] += n
    unseen = [cost(CHAR_SMOOTHING / (totals[k] + CHAR_SMOOTHING * sizes[k]))
              for k in range(len(CLASSES))]
    char_cost = []
    for cp in range(0x10000):
        k = class_of(cp)
        char_cost.append(cost((chars.get(cp, 0) + CHAR_SMOOTHING) /
                              (totals[k] + CHAR_SMOOTHING * sizes[k])))
    # The text's lines end in LF; hwkref's input ends them in CR LF as often,
    # and a CR costs what a LF does.
    char_cost[0x0D] = char_cost[0x0A]
    pair_cost = []
    for k in range(len(CLASSES)):
        after = sum(pairs[k])
        pair_cost.append([cost((pairs[k][j] + PAIR_SMOOTHING) /
                               (after + PAIR_SMOOTHING * len(CLASSES)))
                          for j in range(len(CLASSES))])
    # A kana after a kana: its share among the pairs that start with the
    # first, where the chain of classes' share counts for KANA_SMOOTHING
    # pairs, with the costs as the tables hold them.
    kana_cost = []
    for a in range(KANA):
        first = 0x3040 + a
        after = sum(kana[a])
        for b in range(KANA):
            second = 0x3040 + b
            k = class_of(second)
            chain = 2 ** (-(pair_cost[class_of(first)][k] +
                             char_cost[second]) / UNIT)
            kana_cost.append(cost((kana[a][b] + KANA_SMOOTHING * chain) /
                                  (after + KANA_SMOOTHING), KANA_PAIR_MOST))
    kanji_seen, kanji_unseen = kanji_pair_costs(chars, kanji, kanji_pairs)
    filter_bits = kanji[0] | kanji[1]
    words = [0] * (2 ** KANJI_PAIR_BITS // 64)
    for bit in filter_bits:
        words[bit // 64] |= 1 << bit % 64
    low = [class_of(cp) for cp in range(0x100)]
    blocks = [block_class(b) for b in range(0x1000)]
    sjis = shift_jis_table()

    print("// Made by tools/make_text_model.py: do not edit.")
    print("// Learnt from %d characters of text." % sum(totals))
    print('#include "judge/text_model.h"')
    print()
    print("namespace hwkref::model {")
    print()
    print("const std::uint8_t LOW_CLASS[256] = {")
    rows(low, 16, "%d,")
    print("};")
    print()
    print("const std::uint8_t BLOCK_CLASS[4096] = {")
    rows(blocks, 16, "%d,")
    print("};")
    print()
    print("const std::uint8_t PAIR_COST[CLASSES][CLASSES] = {")
    for k in range(len(CLASSES)):
        print("    {" + " ".join("%d," % c for c in pair_cost[k]) + "}, // "
              + CLASSES[k])
    print("};")
    print()
    print("const std::uint8_t UNSEEN_COST[CLASSES] = {")
    rows(unseen, 16, "%d,")
    print("};")
    print()
    print("const std::uint8_t CHAR_COST[65536] = {")
    rows(char_cost, 16, "%d,")
    print("};")
    print()
    print("const std::uint16_t KANA_PAIR_COST[KANA * KANA] = {")
    rows(kana_cost, 16, "%d,")
    print("};")
    print()
    print("const int KANJI_PAIR_SEEN_COST = %d;" % kanji_seen)
    print("const int KANJI_PAIR_UNSEEN_COST = %d;" % kanji_unseen)
    print()
    print("const std::uint64_t KANJI_PAIRS[KANJI_PAIR_WORDS] = {")
    rows(words, 4, "0x%016X,")
    print("};")
    print()
    print("const std::uint16_t SHIFT_JIS[SHIFT_JIS_LEADS * SHIFT_JIS_TRAILS] = {")
    rows(sjis, 12, "0x%04X,")
    print("};")
    print()
    print("} // namespace hwkref::model")


if __name__ == "__main__":
    main()
