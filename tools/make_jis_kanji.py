#!/usr/bin/env python3
"""Writes filter/jis_kanji.cpp: which CJK ideographs of U+4E00-U+9FFF are
kanji of the first level of JIS X 0208, the 2,965 in everyday use, as
Python's cp932 codec maps them (Shift-JIS 0x889F-0x9872).

    make_jis_kanji.py > filter/jis_kanji.cpp
"""

FIRST, LAST = 0x4E00, 0x9FFF


def level_1():
    found = set()
    for lead in range(0x88, 0x99):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            code = lead << 8 | trail
            if code < 0x889F or code > 0x9872:
                continue
            try:
                found.add(ord(bytes([lead, trail]).decode("cp932")))
            except UnicodeDecodeError:
                pass
    return found


def main():
    kanji = level_1()
    words = [0] * ((LAST - FIRST + 1 + 31) // 32)
    for c in kanji:
        words[(c - FIRST) // 32] |= 1 << ((c - FIRST) % 32)
    print("// Made by tools/make_jis_kanji.py: do not edit.")
    print("#include \"filter/jis_kanji.h\"")
    print()
    print("#include <cstdint>")
    print()
    print("namespace hwkref {")
    print("namespace {")
    print()
    print("// Bit n of word n / 32 is set for U+4E00 + n, %d kanji in all."
          % len(kanji))
    print("constexpr std::uint32_t LEVEL_1[%d] = {" % len(words))
    for k in range(0, len(words), 6):
        print("    " + " ".join("0x%08X," % w for w in words[k:k + 6]))
    print("};")
    print()
    print("} // namespace")
    print()
    print("bool is_jis_level_1_kanji(char32_t c) {")
    print("  if (c < 0x%X || c > 0x%X)" % (FIRST, LAST))
    print("    return false;")
    print("  const char32_t n = c - 0x%X;" % FIRST)
    print("  return (LEVEL_1[n / 32] >> (n % 32) & 1) != 0;")
    print("}")
    print()
    print("} // namespace hwkref")


if __name__ == "__main__":
    main()
