#!/usr/bin/env python3
"""How often the program's verdict on its input is wrong, both ways.

    false_notes.py [--markdown FILE] [--text DIR] PROGRAM_DIR [CORPUS...]

PROGRAM_DIR is a build folder configured with -DHWKREF_BUILD_BENCHMARKS=ON,
which holds bench/hwkref_false_notes. Each input below is weighed by the
program's own judgement as if it were the whole input, in text mode, and
`hwkref_false_notes --each` tells, for each, its verdict, the foreign
reading that scored best and by what margin it beat the Shift-JIS one.

Each class of input that a verdict has been wrong on has a generator of
its own, named by the class, which makes varied texts of its kind. No
verdict is right on:
  - an ASCII word glued to a half-width katakana word, as a label with no
    line end, a line, a line of a table or a list;
  - answer-choice lists of single half-width kana between ､ or ･, lettered
    in order (ｱｲｳ..., ｲﾛﾊ...) and drawn at random;
  - pages that declare Shift_JIS, Windows-31J or CP932;
  - NUL-separated records of ASCII text with spaces or line ends, as
    `git log -z` writes them and `xargs -0` reads them;
  - binary data holding CRs and 0x1A bytes;
  - Shift-JIS text longer than the judged start whose judged part ends in
    the CR of a CR LF, or in the first byte of a double-byte character;
  - menus of half-width katakana, kanji and particles, those whose bytes are
    well-formed UTF-8, random lines, random bytes, records of names and
    `find -print0`; and each line and run of three of the CORPUS files
    (default: the corpora in bench/data), REAL_SAMPLE of each.
A verdict is right, of the encoding the set's name gives, on texts of two
lines or more:
  - UTF-16 whose first characters hold a 0x1A byte (会 通 多 脚 ： ...);
  - UTF-8 of everyday Japanese holding one character outside it: U+FFFD,
    U+FEFF inside, private use, a Kangxi radical, a variation selector, a
    Latin ligature;
  - labels of kanji alone or nearly, in EUC-JP and UTF-8;
  - pages that declare UTF-8 or EUC-JP and hold little outside ASCII;
  - the menus and the corpora in UTF-8, EUC-JP, UTF-16LE and UTF-16BE; and
    short lines of Western text in UTF-8 (one line, too).

Real text: each source in DIR (default bench/data/japanese/heldout, the
held-out part that `bench/japanese_text.py bench/data/japanese` writes) gives
REAL_SAMPLE of its lines and of its runs of 2 to 6 lines, drawn at random,
in Shift-JIS (as they are, and with their katakana half-width) for no
verdict, and in each foreign encoding for its own.

It prints each set's wrong verdicts as it goes, then the section of
bench/RESULTS.md that bench/report.py takes from bench/verdicts.md, which
--markdown also writes to FILE: each class's false verdicts and misses, the
real text by source, and the margin's curve, counted again with each margin
in place of the program's. KEEP=DIR in the environment keeps the sets'
files there, each input a 4-byte little-endian length and its bytes.
"""
import glob
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import unicodedata

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))

KATAKANA_WORDS = """ファイル リスト メール ホスト サーバ データ ユーザ パスワード
ログイン メニュー ヘルプ ツール オプション ウィンドウ テスト システム
ネットワーク プリンタ フォルダ ドライブ キー ボタン ページ リンク タグ
コード モード レポート グループ アカウント ソフト ハード ディスク メモリ
カード ゲーム ニュース ショップ カート ポイント サイズ カラー タイプ
スタート ストップ リセット コピー ペースト カット ライン テキスト
イベント ブログ サイト ホーム トップ マップ エラー ログ ジョブ キュー
ポート プロセス スレッド タスク バックアップ アップデート""".split()
PARTICLES = "の を に は が で と へ も や から まで より".split()
KANJI_WORDS = """作成 削除 取得 一覧 設定 表示 変更 追加 保存 検索 確認 登録
編集 送信 受信 印刷 開始 終了 管理 情報 更新 選択 実行 接続 切断 入力
出力 移動 複写 名前 日付 時刻 状態 詳細 履歴 画面 機能 操作 利用 案内
会員 商品 注文 価格 在庫 配送 支払 完了 中止 再開 準備 一時 全体 個別""".split()
WESTERN_WORDS = [w for w in """Café naïve résumé Straße Zürich São Paulo Crème brûlée
El Niño Français Österreich smörgåsbord jalapeño piñata Gödel Müller
déjà vu façade fiancée garçon Ångström coöperate Málaga Ibérica señor
Québec Genève Düsseldorf Malmö Kraków Łódź Dvořák Bjørn Æsir""".split()
                 if not w.isascii()]
PLAIN_WORDS = """the menu price home page about contact welcome shop open
today news from with copyright 2024 all rights reserved order""".split()


def halfwidth(text):
    """Returns `text` with its full-width katakana made half-width."""
    table = {}
    for code in range(0xFF61, 0xFFA0):
        table.setdefault(unicodedata.normalize("NFKC", chr(code)), chr(code))
    out = []
    for ch in text:
        if ch in table:
            out.append(table[ch])
        else:
            base = unicodedata.normalize("NFD", ch)
            if len(base) == 2 and base[0] in table:
                mark = "\uFF9E" if base[1] == "\u3099" else "\uFF9F"
                out.append(table[base[0]] + mark)
            else:
                out.append(ch)
    return "".join(out)


def cp932_kanji():
    return [chr(c) for c in range(0x4E00, 0x9FA0)
            if len(chr(c).encode("cp932", "ignore")) == 2]


def menu_lines(rng, kanji, count):
    """Returns `count` lines: a half-width katakana word, a particle and a
    kanji word, of the vocabulary or at random."""
    lines = []
    for _ in range(count):
        if rng.random() < 0.5:
            word = halfwidth(rng.choice(KATAKANA_WORDS))
        else:
            word = "".join(chr(rng.randint(0xFF66, 0xFF9D))
                           for _ in range(rng.randint(1, 8)))
        if rng.random() < 0.5:
            noun = rng.choice(KANJI_WORDS)
        else:
            noun = "".join(rng.choice(kanji) for _ in range(rng.randint(1, 3)))
        lines.append(word + rng.choice(PARTICLES) + noun + "\n")
    return lines


def utf8_like_lines(rng, kanji, wanted):
    """Returns `wanted` menu lines whose Shift-JIS bytes, LF included, are
    well-formed UTF-8, searched out among random ones."""
    found = []
    while len(found) < wanted:
        line = menu_lines(rng, kanji, 1)[0]
        try:
            line.encode("cp932").decode("utf-8")
        except UnicodeDecodeError:
            continue
        found.append(line)
    return found


def generated_lines(rng, kanji, count):
    """Returns lines of random kanji, katakana, half-width katakana and
    ASCII, 1 to 16 characters each."""
    hankaku = [chr(c) for c in range(0xFF61, 0xFFA0)]
    katakana = [chr(c) for c in range(0x30A1, 0x30F7)]
    ascii_ = [chr(c) for c in range(0x20, 0x7F)]
    pools = [kanji, kanji + hankaku, kanji + hankaku + ascii_,
             kanji + katakana + hankaku + ascii_]
    return ["".join(rng.choice(pools[i % 4])
                    for _ in range(rng.randint(1, 16))) + "\n"
            for i in range(count)]


def western_lines(rng, count):
    """Returns short lines of Western text, each with an accented word."""
    lines = []
    for _ in range(count):
        words = [rng.choice(PLAIN_WORDS) for _ in range(rng.randint(0, 4))]
        words.insert(rng.randint(0, len(words)), rng.choice(WESTERN_WORDS))
        lines.append(" ".join(words) + "\n")
    return lines


def groups(lines, size):
    """Returns each run of `size` lines, joined."""
    return ["".join(lines[k:k + size]) for k in range(len(lines) - size + 1)]


def write_inputs(path, inputs):
    with open(path, "wb") as f:
        for data in inputs:
            f.write(struct.pack("<I", len(data)) + data)


def encoded(texts, codec):
    """Returns the texts that hold more than ASCII, in `codec`, leaving out
    those it cannot encode."""
    out = []
    for text in texts:
        if text.isascii():
            continue
        try:
            out.append(text.encode(codec))
        except UnicodeEncodeError:
            pass
    return out


def file_name(label):
    """Returns the name of the file that holds the set `label`, which the
    table heads its row with."""
    return label.replace(" ", "_").replace("/", "_").replace(",", "")


# ---- the classes of Shift-JIS and data on which no verdict is right

ASCII_WORDS = """TV ETC OK NG PC CD DVD USB LAN PDF ID URL HTML CPU GPS LED AC
DC SNS QR IC HDD SSD BS CS FM AM DJ OS PHP SQL Web WiFi LibreOffice Windows
Excel Word Linux Debian Google iPhone Android PowerPoint Firefox Chrome Mac
Office Java Python Blu-ray Bluetooth NHK JR SONY Canon mail web file data
log test 100V 3D 2F 4K A4 B5 No.1 24h x2""".split()
KATAKANA_SUFFIXES = """ナシ アリ モード タイプ テーマ ケーブル セット ケース
カバー アダプタ チューナー データ ファイル カード ボタン メニュー サイズ
ソフト ケース デッキ リモコン ドライバ ライト マウス ペン ボード パック
キット ツール ページ コード メール""".split()


def ascii_word(rng):
    """Returns an ASCII word: of the vocabulary, an acronym, or a name."""
    pick = rng.random()
    if pick < 0.6:
        return rng.choice(ASCII_WORDS)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    if pick < 0.8:
        return "".join(rng.choice(letters) for _ in range(rng.randint(1, 5)))
    return rng.choice(letters) + "".join(
        rng.choice(letters.lower()) for _ in range(rng.randint(2, 9)))


def hankaku_word(rng):
    """Returns a half-width katakana word, of the vocabulary or at random."""
    if rng.random() < 0.6:
        return halfwidth(rng.choice(KATAKANA_SUFFIXES + KATAKANA_WORDS))
    return "".join(chr(rng.randint(0xFF66, 0xFF9D))
                   for _ in range(rng.randint(1, 6)))


def glued_words(rng, count):
    """Returns labels of an ASCII word glued to a half-width katakana word,
    as a label alone with no line end, a line, a line of a table or a list
    of such lines."""
    out = []
    for k in range(count):
        def label():
            return ascii_word(rng) + hankaku_word(rng)
        shape = k % 5
        if shape == 0:
            out.append(label())
        elif shape == 1:
            out.append(label() + "\n")
        elif shape == 2:
            out.append("%s: %s\n" % (rng.choice(KANJI_WORDS), label()))
        elif shape == 3:
            out.append("%d,%s,%d\n" % (rng.randint(1, 999), label(),
                                       rng.randint(100, 99999)))
        else:
            out.append("".join(label() + "\n"
                               for _ in range(rng.randint(2, 5))))
    return out


# The half-width kana that take a voicing mark: ｳ, ｶ to ﾄ, ﾊ to ﾎ.
VOICED = "\uFF73" + "".join(chr(c) for c in range(0xFF76, 0xFF85)) + \
    "".join(chr(c) for c in range(0xFF8A, 0xFF8F))


# The orders answer choices are lettered in, half-width: the syllabary's
# and iroha's, its ヰ and ヱ, which have no half-width form, as ｲ and ｴ.
CHOICE_ORDERS = [halfwidth(order) for order in [
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨ"
    "ラリルレロワヲン",
    "イロハニホヘトチリヌルヲワカヨタレソツネナラムウイノオクヤマケフコエテアサキ"
    "ユメミシエヒモセスン",
]]


def choice_lists(rng, count, ordered):
    """Returns answer-choice lists: single half-width kana between ､ or ･,
    with or without a stop, a question and a line end. The kana are drawn
    at random, some voiced, or, where `ordered`, lettered in the order of
    CHOICE_ORDERS, as a question's choices are, or some of them in that
    order, as the answers chosen."""
    def choices():
        n = rng.randint(2, 8)
        if ordered:
            order = rng.choice(CHOICE_ORDERS)
            if rng.random() < 0.5:
                start = rng.randint(0, len(order) - n) \
                    if rng.random() < 0.3 else 0
                kana = list(order[start:start + n])
            else:
                kana = [order[i] for i in
                        sorted(rng.sample(range(10), n))]
        else:
            kana = []
            for _ in range(n):
                letter = chr(rng.randint(0xFF71, 0xFF9D))
                if rng.random() < 0.15 and letter in VOICED:
                    letter += "\uFF9E"
                kana.append(letter)
        line = rng.choice("\uFF64\uFF65").join(kana)
        line += rng.choice(["\uFF61", "", ""])
        if rng.random() < 0.3:
            line = rng.choice(["問%d " % rng.randint(1, 50), "(%d) " %
                               rng.randint(1, 9), "答え:", "選択肢 "]) + line
        return line
    out = []
    for k in range(count):
        if k % 4 == 0:  # several questions
            out.append("".join(choices() + "\n"
                               for _ in range(rng.randint(2, 4))))
        else:
            out.append(choices() + rng.choice(["\n", ""]))
    return out


ENGLISH_WORDS = """fix typo add menu update readme remove unused code merge
branch into main release version bump test case build script for windows
clean up docs move files rename option handle error when input is empty
support new format in parser refactor loop make it faster revert change
my documents report final draft photos holiday music video backup old new
notes project budget meeting minutes invoice letter copy of scan""".split()


def nul_records(rng, count):
    """Returns lists of NUL-separated records of ASCII text with spaces or
    line ends: commit messages as `git log -z` writes them, and names with
    spaces as `xargs -0` reads them."""
    def words(low, high):
        return " ".join(rng.choice(ENGLISH_WORDS) if rng.random() < 0.7 else
                        "".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                                for _ in range(rng.randint(2, 10)))
                        for _ in range(rng.randint(low, high)))
    out = []
    for k in range(count):
        records = []
        for _ in range(rng.randint(1, 30)):
            if k % 2 == 0:  # commit messages: a subject, perhaps a body
                record = words(2, 8).capitalize() + "\n"
                if rng.random() < 0.3:
                    record += "\n" + words(4, 12) + "\n"
                records.append(record)
            else:  # names
                records.append("/".join(words(1, 3) for _ in range(
                    rng.randint(1, 3))) + rng.choice(["", ".txt", ".pdf",
                                                      ".jpg", "\n"]))
        out.append("\0".join(records) + rng.choice(["\0", ""]))
    return [r.encode() for r in out]


def binary_with_crs(rng, count):
    """Returns binary data holding CRs and 0x1A bytes: random bytes with no
    LF, and records of little numbers and names, as data files hold."""
    out = []
    for k in range(count):
        if k % 2 == 0:
            data = bytearray(rng.randrange(256) for _ in range(
                rng.randint(8, 2048)))
            data = bytearray(b for b in data if b != 0x0A)
            for byte in b"\r" * rng.randint(2, 6) + b"\x1a" * rng.randint(
                    1, 3):
                data.insert(rng.randint(0, len(data)), byte)
        else:
            data = bytearray()
            for _ in range(rng.randint(1, 40)):
                name = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                               for _ in range(rng.randint(2, 8)))
                data += struct.pack("<HI", rng.choice([0x0D, 0x1A, 0x0D1A,
                                                      rng.randrange(65536)]),
                                    rng.randrange(1 << rng.randint(1, 32)))
                data += name.encode().ljust(12, b"\0")
        out.append(bytes(data))
    return out


def at_judged_limit(rng, count, judged_size):
    """Returns inputs longer than the judged start, of Shift-JIS text whose
    judged part is one long line after a line ended by a CR alone (a
    progress line), so that one line end more would make it lines ended by
    CR alone: in half of them the limit falls inside the CR LF
    that ends the long line, the CR judged and its LF not; in the others
    it cuts a double-byte character in two."""
    kanji = cp932_kanji()
    out = []
    for k in range(count):
        body = (menu_lines(rng, kanji, 1)[0].rstrip("\n") + "\r").encode(
            "cp932")
        if k % 4 < 2:
            filler = " ".join(rng.choice(ENGLISH_WORDS)
                              for _ in range(judged_size // 4)).encode()
        else:
            filler = "".join(japanese_lines(rng, kanji, judged_size // 8)
                             ).replace("\n", "\u3000").encode("cp932")
        body = (body + filler)[:judged_size - 1 - 64]
        while body.decode("cp932", "ignore").encode("cp932") != body:
            body = body[:-1]  # the cut split a character
        body += b"x" * (judged_size - 1 - len(body))
        body += b"\r\n" if k % 2 == 0 else "漢字\r\n".encode("cp932")
        body += "".join(generated_lines(rng, kanji, 20)).replace(
            "\n", "\r\n").encode("cp932")
        out.append(body)
    return out


DECLARATIONS = {
    "meta": '<meta charset="%s">',
    "meta'": "<meta charset='%s'>",
    "meta bare": "<meta charset=%s>",
    "http-equiv": '<meta http-equiv="Content-Type" '
                  'content="text/html; charset=%s">',
    "xml": '<?xml version="1.0" encoding="%s"?>',
}


def page(rng, charset, body_lines):
    """Returns an HTML page (or an XHTML one, with an XML declaration)
    declaring `charset` in one of the ways a page may, around
    `body_lines`."""
    way = rng.choice(sorted(DECLARATIONS))
    head = ["<!DOCTYPE html>", "<html>", "<head>"]
    if way == "xml":
        head = [DECLARATIONS[way] % charset,
                '<html xmlns="http://www.w3.org/1999/xhtml">', "<head>"]
    else:
        head.append(DECLARATIONS[way] % charset)
    head.append("<title>%s</title>" % " ".join(
        rng.choice(PLAIN_WORDS) for _ in range(rng.randint(1, 4))))
    nav = ['<li><a href="/%s.html">%s</a></li>' % (w, w.capitalize())
           for w in rng.sample(PLAIN_WORDS, rng.randint(0, 6))]
    lines = (head + ["</head>", "<body>", "<ul>"] + nav + ["</ul>"] +
             ["<p>%s</p>" % l for l in body_lines] + ["</body>", "</html>"])
    return "".join(l + "\n" for l in lines)


def shift_jis_pages(rng, count):
    """Returns pages declaring Shift_JIS, Windows-31J or CP932, whose text
    is a little or a lot of Japanese with half-width katakana and ASCII
    words glued to it."""
    kanji = cp932_kanji()
    out = []
    for k in range(count):
        body = [l.rstrip("\n") for l in menu_lines(rng, kanji, k % 6 + 1)]
        if k % 3 == 0:
            body = [ascii_word(rng) + hankaku_word(rng)]
        charset = rng.choice(["Shift_JIS", "shift_jis", "Windows-31J",
                              "windows-31j", "CP932", "x-sjis"])
        out.append(page(rng, charset, body).encode("cp932"))
    return out


# ---- the classes of foreign text of two lines or more

def japanese_lines(rng, kanji, count):
    """Returns `count` lines of everyday Japanese: menu lines, and phrases
    of katakana and kanji words with particles."""
    out = []
    for line in menu_lines(rng, kanji, count):
        if rng.random() < 0.5:
            line = "".join(rng.choice(KATAKANA_WORDS + KANJI_WORDS) +
                           rng.choice(PARTICLES)
                           for _ in range(rng.randint(1, 4))) + "\n"
        out.append(line)
    return out


def sub1a_characters():
    """Returns the characters Shift-JIS text holds whose UTF-16 code unit
    holds a 0x1A byte: 会 通 多 脚 ： and others."""
    return [chr(c) for c in range(0x3000, 0x10000)
            if (c & 0xFF == 0x1A or c >> 8 == 0x1A) and
            len(chr(c).encode("cp932", "ignore")) == 2]


def utf16_with_1a(rng, count):
    """Returns texts of two to six lines whose first few characters hold
    one whose UTF-16 code unit holds a 0x1A byte."""
    kanji = cp932_kanji()
    marked = sub1a_characters()
    out = []
    for _ in range(count):
        first = "".join(rng.choice(kanji) for _ in range(rng.randint(0, 2)))
        first += rng.choice(marked) + rng.choice(KANJI_WORDS + [""])
        lines = [first + japanese_lines(rng, kanji, 1)[0]]
        out.append("".join(lines + japanese_lines(rng, kanji,
                                                  rng.randint(1, 5))))
    return out


RARE_CHARACTERS = {
    "U+FFFD": lambda rng: "\uFFFD",
    "U+FEFF inside": lambda rng: "\uFEFF",
    "private use": lambda rng: chr(rng.choice([0xF06C, 0xF0A7, 0xF0D8,
                                               rng.randint(0xE000, 0xF8FF)])),
    "Kangxi radical": lambda rng: chr(rng.randint(0x2F00, 0x2FD5)),
    "variation selector": lambda rng: chr(rng.choice(
        [rng.randint(0xFE00, 0xFE0F), rng.randint(0xE0100, 0xE01EF)])),
    "Latin ligature": lambda rng: chr(rng.randint(0xFB00, 0xFB06)),
}


def utf8_one_rare(rng, count, kind):
    """Returns texts of two to six lines of everyday Japanese holding one
    character of the kind `kind` (a key of RARE_CHARACTERS): where a line
    starts, for a mark of joined files; in a word, for a ligature; after a
    kanji, for a variation selector; or else anywhere but first."""
    kanji = cp932_kanji()
    out = []
    for _ in range(count):
        lines = japanese_lines(rng, kanji, rng.randint(2, 6))
        ch = RARE_CHARACTERS[kind](rng)
        if kind == "U+FEFF inside":
            at = rng.randint(1, len(lines) - 1)
            lines[at] = ch + lines[at]
        elif kind == "Latin ligature":
            at = rng.randrange(len(lines))
            lines[at] = "o" + ch + "ce " + lines[at]
        else:
            at = rng.randrange(len(lines))
            places = range(1, len(lines[at]))
            if kind == "variation selector":  # it follows a kanji
                places = [k + 1 for k, c in enumerate(lines[at])
                          if "\u4e00" <= c <= "\u9fff"] or places
            pos = rng.choice(places)
            lines[at] = lines[at][:pos] + ch + lines[at][pos:]
        out.append("".join(lines))
    return out


def kanji_labels(rng, count):
    """Returns lists of two to six labels of kanji alone or nearly: a kanji
    or a word, a kana or two after it, a number."""
    common = [chr(c) for c in range(0x4E00, 0x9FA0)
              if 0x889F <= int.from_bytes(chr(c).encode("cp932", "ignore")
                                          or b"\0", "big") <= 0x9872]
    out = []
    for _ in range(count):
        lines = []
        for _ in range(rng.randint(2, 6)):
            shape = rng.random()
            if shape < 0.3:
                label = rng.choice(common)
            elif shape < 0.6:
                label = rng.choice(KANJI_WORDS)
            else:
                label = "".join(rng.choice(common)
                                for _ in range(rng.randint(1, 4)))
            pick = rng.random()
            if pick < 0.2:
                label += rng.choice("へをにしるす")
            elif pick < 0.35:
                label += " %d" % rng.randint(1, 12)
            lines.append(label + "\n")
        out.append("".join(lines))
    return out


LITTLE_NON_ASCII = ["Copyright \u00a9 %d" % y for y in (1999, 2004, 2024)] + [
    "\u00a51,000", "\u00a5%d" % 12800, "20\u00b0C", "More\u2026",
    "Read more \u2026", "\u00ae", "Caf\u00e9", "\u201cquoted\u201d",
    "10\u201320", "\u4f1a\u793e\u6982\u8981", "\u304a\u554f\u3044\u5408"
    "\u308f\u305b", "\u30db\u30fc\u30e0", "\u65e5\u672c\u8a9e"]


def declared_pages(rng, count, charset):
    """Returns pages declaring `charset` whose only text outside ASCII is a
    sign, a word or a short Japanese title, in that encoding; those that
    hold nothing outside ASCII in it are left out."""
    codec = {"UTF-8": "utf-8", "EUC-JP": "euc_jp"}[charset]
    labels = {"UTF-8": ["utf-8", "UTF-8", "utf8"],
              "EUC-JP": ["euc-jp", "EUC-JP", "x-euc-jp"]}[charset]
    out = []
    while len(out) < count:
        body = [" ".join(rng.choice(PLAIN_WORDS) for _ in range(
            rng.randint(3, 10))) for _ in range(rng.randint(1, 8))]
        body.insert(rng.randint(0, len(body)), rng.choice(LITTLE_NON_ASCII))
        try:
            data = page(rng, rng.choice(labels), body).encode(codec)
        except UnicodeEncodeError:
            continue
        if not data.isascii():
            out.append(data)
    return out


# ---- real text that Debian ships, held out from the model's tables

REAL_SAMPLE = 20000  # inputs of each kind drawn from each source, at most


def real_text_sets(rng, text_dir):
    """Yields the sets of each source in `text_dir` (made by
    japanese_text.py): its lines and its runs of 2 to 6 lines holding more
    than ASCII, drawn at random where there are more; in Shift-JIS, as they
    are and with their katakana made half-width, where CP932 encodes them,
    and in each foreign encoding."""
    for path in sorted(glob.glob(os.path.join(text_dir, "*.txt"))):
        source = os.path.basename(path)[:-len(".txt")]
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines(keepends=True)
        single = sampled(rng, [l for l in lines if not l.isascii()],
                         REAL_SAMPLE)
        runs = []
        for _ in range(REAL_SAMPLE * 3):
            if len(runs) == REAL_SAMPLE or len(lines) < 6:
                break
            at = rng.randrange(len(lines) - 5)
            run = "".join(lines[at:at + rng.randint(2, 6)])
            if not run.isascii():
                runs.append(run)
        yield (source, "Shift-JIS lines"), None, encoded(single, "cp932")
        yield (source, "Shift-JIS 2-6 lines"), None, encoded(runs, "cp932")
        yield ((source, "Shift-JIS 2-6 lines, half-width katakana"), None,
               encoded([halfwidth(r) for r in runs], "cp932"))
        for codec, label in FOREIGN_CODECS:
            yield (source, label + " 2-6 lines"), label, encoded(runs, codec)


FOREIGN_CODECS = (("utf-8", "UTF-8"), ("euc_jp", "EUC-JP"),
                  ("utf-16-le", "UTF-16LE"), ("utf-16-be", "UTF-16BE"))


def class_sets(rng, judged_size):
    """Yields the generated sets, each named by its class, its right
    verdict (None for none) and its inputs."""
    kanji = cp932_kanji()
    sjis = lambda texts: [t.encode("cp932") for t in texts]
    yield ("Shift-JIS ASCII word glued to half-width katakana", None,
           sjis(glued_words(rng, 20000)))
    yield ("Shift-JIS answer choices between \uFF64 or \uFF65, kana at random",
           None, sjis(choice_lists(rng, 20000, False)))
    yield "Shift-JIS pages declaring Shift_JIS", None, shift_jis_pages(
        rng, 5000)
    yield "NUL-separated records of text", None, nul_records(rng, 20000)
    yield "binary with CRs and 0x1A", None, binary_with_crs(rng, 10000)
    yield ("Shift-JIS CR LF or character across the judged limit", None,
           at_judged_limit(rng, 40, judged_size))
    with1a = utf16_with_1a(rng, 10000)
    yield "UTF-16LE with 0x1A in its first characters", "UTF-16LE", [
        t.encode("utf-16-le") for t in with1a]
    yield "UTF-16BE with 0x1A in its first characters", "UTF-16BE", [
        t.encode("utf-16-be") for t in with1a]
    for kind in RARE_CHARACTERS:
        yield ("UTF-8 with one %s" % kind, "UTF-8",
               [t.encode() for t in utf8_one_rare(rng, 5000, kind)])
    labels = kanji_labels(rng, 20000)
    yield "EUC-JP labels of kanji", "EUC-JP", encoded(labels, "euc_jp")
    yield "UTF-8 labels of kanji", "UTF-8", encoded(labels, "utf-8")
    for charset in ("UTF-8", "EUC-JP"):
        yield ("%s pages declaring it, little non-ASCII" % charset, charset,
               declared_pages(rng, 5000, charset))
    # A generator of its own, so that the sets above draw what they drew.
    yield ("Shift-JIS answer choices between \uFF64 or \uFF65, kana in order",
           None, sjis(choice_lists(random.Random(2), 20000, True)))


def sampled(rng, items, most):
    """Returns `most` of `items` drawn at random, in their order, or all of
    them when there are no more."""
    if len(items) <= most:
        return items
    return [items[k] for k in sorted(rng.sample(range(len(items)), most))]


def older_sets(rng, corpora):
    """Yields the sets that came before the classes above: the benchmark's
    corpora (REAL_SAMPLE of each set's inputs), menus, generated lines,
    binary data and records of names, in Shift-JIS, and the corpora and
    menus in each foreign encoding."""
    kanji = cp932_kanji()
    foreign = {}
    for corpus in corpora:
        name = os.path.basename(corpus)[:-len(".sjis")]
        with open(corpus, "rb") as f:
            lines = f.read().decode("cp932").splitlines(keepends=True)
        yield "Shift-JIS %s lines" % name, None, [
            l.encode("cp932") for l in sampled(rng, lines, REAL_SAMPLE)]
        yield "Shift-JIS %s 3 lines" % name, None, [
            t.encode("cp932") for t in sampled(rng, groups(lines, 3),
                                               REAL_SAMPLE)]
        foreign[name] = sampled(rng, groups(lines, 2) + groups(lines, 3),
                                REAL_SAMPLE)
    menus = []
    for size in range(1, 7):
        menus += ["".join(menu_lines(rng, kanji, size)) for _ in range(20000)]
    yield "Shift-JIS menus 1-6 lines", None, [m.encode("cp932") for m in menus]
    foreign["menus"] = [m for m in menus if m.count("\n") >= 2]
    like = utf8_like_lines(rng, kanji, 3000)
    yield "Shift-JIS menus well-formed as UTF-8", None, [
        "".join(rng.sample(like, size)).encode("cp932")
        for size in range(1, 7) for _ in range(3000)]
    yield "Shift-JIS generated lines", None, [
        l.encode("cp932") for l in generated_lines(rng, kanji, 200000)]
    yield "binary", None, [
        bytes(rng.randrange(256) for _ in range(rng.randint(1, 4096)))
        for _ in range(5000)] + [bytes(range(256)) * 64]
    names = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789._-/")
                     for _ in range(rng.randint(1, 24)))
             for _ in range(20000)]
    yield "NUL-separated records of names", None, [
        "".join(n + "\0" for n in rng.sample(names, rng.randint(1, 40)))
        .encode() for _ in range(20000)]
    found = subprocess.run(["find", "/usr/share/doc", "-print0"],
                           capture_output=True).stdout
    paths = [p + b"\0" for p in found.split(b"\0") if p]
    yield "find -print0", None, [
        b"".join(paths[k:k + 40]) for k in range(0, len(paths), 7)]
    for codec, label in FOREIGN_CODECS:
        for name, texts in foreign.items():
            yield "%s %s 2-3 lines" % (label, name), label, encoded(
                texts, codec)
    western = western_lines(rng, 20000)
    yield "UTF-8 Western lines", "UTF-8", [l.encode() for l in western]
    yield "UTF-8 Western 1 line no LF", "UTF-8", [
        l.rstrip("\n").encode() for l in western]


def input_sets(corpora, judged_size=128 * 1024):
    """Yields the generated sets and those of `corpora`, each as the name of
    its file and its inputs."""
    rng = random.Random(1)
    for sets in (class_sets(rng, judged_size), older_sets(rng, corpora)):
        for label, _, inputs in sets:
            yield file_name(label), inputs


def default_corpora():
    return sorted(glob.glob(os.path.join(BENCH_DIR, "data", "*.sjis")))


def judgement_constants(build):
    """Returns the judged start's size, the margin, and how many times the
    margin data needs (among controls), as the source that `build` was
    made from sets them."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        source = re.search(r"^hwkref_SOURCE_DIR:STATIC=(.*)$", f.read(),
                           re.M).group(1)
    with open(os.path.join(source, "judge", "verdict.h")) as f:
        header = f.read()
    size = re.search(r"JUDGED_SIZE = (\d+) \* (\d+);", header)
    margin = re.search(r"\bMARGIN = ([-\d.]+);", header)
    data = re.search(r"\bDATA_MARGIN = (\d+) \* MARGIN;", header)
    return (int(size.group(1)) * int(size.group(2)), float(margin.group(1)),
            int(data.group(1)) if data else 1)


# Bytes that the model counts as controls: an input whose judged start holds
# one, but for 0x1A, is data, which needs a larger margin.
CONTROLS = re.compile(rb"[\x00-\x08\x0b\x0e-\x19\x1c-\x1f\x7f]")


def weigh(tool, path, inputs, judged_size, data_times):
    """Returns how the program weighed each input in `path`, which holds
    `inputs`: its verdict, the best foreign reading, that reading's margin
    over Shift-JIS, and how many times the margin it needs."""
    out = subprocess.run([tool, "--each", path], check=True,
                         capture_output=True, text=True).stdout
    return [(v, c, float(m),
             data_times if CONTROLS.search(data[:judged_size]) else 1)
            for (v, c, m), data in zip((line.split()
                                        for line in out.splitlines()),
                                       inputs)]


def verdict_at(weighed, margin, at):
    """Returns the verdict the input `weighed` would get with the margin
    `at` in place of `margin`: the margin decides it where the verdict is
    its best reading judged or nothing over a reading that competed, with
    the margin as many times over as the input needs; a declared charset,
    a mark and CR line ends stand as they are."""
    verdict, candidate, by, times = weighed
    if candidate != "none" and (
            (verdict == candidate and by > margin * times) or
            (verdict == "none" and by <= margin * times)):
        return candidate if by > at * times else "none"
    return verdict


def is_right(verdict, want):
    return verdict == ("none" if want is None else want) or (
        want is not None and verdict == "declared-" + want)


def count(weighed, want):
    """Returns how many inputs got the wrong verdict, and which they got."""
    wrong = {}
    for verdict, *_ in weighed:
        if not is_right(verdict, want):
            wrong[verdict] = wrong.get(verdict, 0) + 1
    return sum(wrong.values()), wrong


def which(wrong):
    return ", ".join("%s %s" % (v, format(n, ","))
                     for v, n in sorted(wrong.items(), key=lambda i: -i[1]))


def cell(wrong, total):
    return "%s / %s" % (format(wrong, ","), format(total, ",")) \
        if total else ""


BY_SET = (0, 2, 4, 6, 8, 12, 16, 24, 32)
CURVE = (-8, -4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 24, 32, 48, 64)


def markdown(results, margin, data_times):
    """Returns the section of RESULTS.md from `results`, a list of (group,
    label, right verdict, weighings): each class's false verdicts and
    misses, the real text by source, and the margin's curve."""
    md = ["## Verdicts on the input", "",
          "The program's own judgement on each input as if it were the "
          "whole input, in text mode (`bench/false_notes.py`). The first "
          "table holds Shift-JIS text and data, on which no verdict is "
          "right; the second, text in another encoding, on which the "
          "verdict its name gives is right (or the same drawn from the "
          "page's declared charset); the third, real text that Debian "
          "ships, held out from the text the model's tables were made from "
          "(`bench/japanese_text.py`); the last, how the false verdicts and "
          "the misses move with the margin by which a foreign reading must "
          "beat the Shift-JIS one (now %g)." % margin, "",
          "| Shift-JIS and data | count | false verdicts | which |",
          "|---|---:|---:|---|"]
    for group, label, want, weighed in results:
        if group == "class" and want is None:
            wrong, kinds = count(weighed, want)
            md.append("| %s | %s | %s | %s |" % (
                label, format(len(weighed), ","), format(wrong, ","),
                which(kinds)))
    md += ["", "| foreign text | count | right | misses | another |",
           "|---|---:|---:|---:|---:|"]
    for group, label, want, weighed in results:
        if group == "class" and want is not None:
            wrong, kinds = count(weighed, want)
            missed = kinds.pop("none", 0)
            md.append("| %s | %s | %s (%.2f%%) | %s | %s |" % (
                label, format(len(weighed), ","),
                format(len(weighed) - wrong, ","),
                100 * (len(weighed) - wrong) / max(len(weighed), 1),
                format(missed, ","), which(kinds) or "0"))
    columns = []
    for group, label, _, _ in results:
        if group != "class" and label[1] not in columns:
            columns.append(label[1])
    sources = sorted({label[0] for group, label, _, _ in results
                      if group != "class"})
    if sources:
        md += ["", "Real text, held out: false verdicts on Shift-JIS, "
               "misses on the others (wrong / inputs).", "",
               "| source | " + " | ".join(columns) + " |",
               "|---|" + "---:|" * len(columns)]
        cells = {(label[0], label[1]): cell(count(weighed, want)[0],
                                            len(weighed))
                 for group, label, want, weighed in results
                 if group != "class"}
        for source in sources:
            md.append("| %s | %s |" % (source, " | ".join(
                cells.get((source, c), "") for c in columns)))
    md += ["", "The curve counts each input again with each margin in place "
           "of the program's, in its units (eighths of a bit for each byte "
           "of evidence; data, which holds controls, needs %d times it): a "
           "verdict drawn by a declared charset, a mark or CR line ends "
           "stands as it is; any other input whose verdict is its best "
           "foreign reading, or none where that reading fell short of the "
           "margin, is counted as if the margin alone drew it (so a page "
           "declaring Shift_JIS that the declaration keeps is counted by its "
           "bytes' margin below the program's)." % data_times,
           "", "| margin | false verdicts, generated | false verdicts, "
           "real text | misses, generated | misses, real text | misses, "
           "one line of Western text |", "|---:|---:|---:|---:|---:|---:|"]
    for at in sorted(set(CURVE) | {margin}):
        sums = [0] * 5
        for group, label, want, weighed in results:
            if want is None:
                k = 0 if group == "class" else 1
            elif group == "class":
                k = 4 if label.startswith("UTF-8 Western") else 2
            else:
                k = 3
            sums[k] += sum(not is_right(verdict_at(w, margin, at), want)
                           for w in weighed)
        md.append("| %s%g | %s |" % ("**now** " if at == margin else "", at,
                                     " | ".join(format(s, ",")
                                                for s in sums)))
    md += ["", "Where the false verdicts come from: each set of Shift-JIS or "
           "data that has one with the margin at 0, and how many it has with "
           "each margin.", "",
           "| inputs | " + " | ".join("%g" % at for at in BY_SET) + " |",
           "|---|" + "---:|" * len(BY_SET)]
    for group, label, want, weighed in results:
        if want is not None:
            continue
        row = [sum(verdict_at(w, margin, at) != "none" for w in weighed)
               for at in BY_SET]
        if row[0]:
            md.append("| %s | %s |" % (
                label if group == "class" else " ".join(label),
                " | ".join(format(n, ",") for n in row)))
    return "\n".join(md + [""])


def main():
    args = sys.argv[1:]
    out, text_dir = None, os.path.join(BENCH_DIR, "data", "japanese",
                                       "heldout")
    while args[:1] in (["--markdown"], ["--text"]):
        if args[0] == "--markdown":
            out = args[1]
        else:
            text_dir = args[1]
        args = args[2:]
    if not args:
        sys.exit(__doc__)
    build = args[0]
    corpora = args[1:] or default_corpora()
    tool = os.path.join(build, "bench", "hwkref_false_notes")
    size, margin, data_times = judgement_constants(build)
    if not glob.glob(os.path.join(text_dir, "*.txt")):
        print("no real text in %s: make it with bench/japanese_text.py"
              % text_dir, file=sys.stderr)
    rng = random.Random(1)
    sets = [("class",) + s for s in class_sets(rng, size)]
    sets += [("class",) + s for s in older_sets(rng, corpora)]
    sets += [("real",) + s for s in real_text_sets(rng, text_dir)]
    results = []
    with tempfile.TemporaryDirectory() as folder:
        folder = os.environ.get("KEEP", folder)
        for group, label, want, inputs in sets:
            name = label if group == "class" else " ".join(label)
            path = os.path.join(folder, file_name(name))
            write_inputs(path, inputs)
            weighed = weigh(tool, path, inputs, size, data_times)
            results.append((group, label, want, weighed))
            wrong, kinds = count(weighed, want)
            print("%-58s %8d %s %7d  %s" % (
                name, len(weighed), "false" if want is None else "wrong",
                wrong, which(kinds)), flush=True)
    text = markdown(results, margin, data_times)
    print(text)
    if out:
        with open(out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
