#!/usr/bin/env python3
"""Write the benchmark corpora: Shift-JIS text with LF line ends.

    make_corpora.py [DIR] [--mib N] [--seed S] [--pages DIR] [--stats]
    make_corpora.py --stamp [--mib N] [--seed S] [--pages DIR]

DIR defaults to bench/data. Each corpus is about N MiB (default 64), cut at a
line end:

  ascii.sjis      log and prose lines in ASCII, 40-120 characters, with a
                  Japanese line about once in 20;
  prose.sjis      Japanese prose lines of 30-80 characters: hiragana, kanji,
                  full-width katakana and punctuation, and about 20% (by
                  character) half-width katakana;
  hankaku.sjis    lines that are mostly half-width katakana with some spaces
                  and ASCII, so that the filter's output is about 7 times the
                  input;
  mixed.sjis      ASCII lines of logs, HTML, source code and CSV, most of
                  them with a few Japanese words (kanji and kana, all
                  double-byte: no half-width katakana);
  manpages.sjis   the Japanese manual pages of Debian's manpages-ja
                  (--pages, default /usr/share/man/ja), made Shift-JIS by
                  `nkf -W -s -x`, which keeps every character's width;
  manpages-hankaku.sjis
                  the same pages through `nkf -W -s -Z4`, which also makes
                  full-width katakana half-width.

Every 0x1A byte is removed from all of them: it ends the filter's input, so
a corpus holding one would be only partly converted while its peers read it
all. (One manual page, as(1), ends in one.)

The generated corpora depend only on N and the seed: each is a few MiB of
distinct lines, drawn again and again in a seeded order up to the size. The
manual pages are read in the order of their sorted paths, whatever order the
file system lists them in, skipping symbolic links (they repeat other
pages), and their text is repeated whole up to the size. --stamp prints a
digest of all that the corpora are made from: N, the seed, this program,
the pages and nkf's version; run.sh remakes the corpora when it changes.
"""
import argparse
import gzip
import hashlib
import os
import random
import re
import subprocess
import sys

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
ENCODING = "cp932"
POOL_BYTES = 4 << 20  # distinct text per corpus before lines repeat
PAGES_DIR = "/usr/share/man/ja"
END_OF_INPUT = b"\x1a"  # Ctrl+Z: ends the filter's input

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


# Japanese words of the kind that logs, web pages and programs carry:
# messages, labels and names, in kanji, hiragana and full-width katakana.
JA_NOUNS = ("設定 ファイル ユーザー 接続 エラー 処理 更新 削除 追加 保存 読み込み "
            "書き込み 確認 警告 情報 データベース サーバー クライアント ネットワーク "
            "タイムアウト 再試行 認証 パスワード ログイン 画面 入力 出力 検索 結果 "
            "一覧 詳細 名前 住所 電話番号 会社 注文 商品 価格 在庫 配送 お問い合わせ "
            "ホーム ニュース メニュー 日本語 文字 変換 記事 日付 時刻 要求 応答 "
            "権限 管理者 顧客 請求書 送信 受信 添付 表示 非表示 初期化 バックアップ").split()
JA_VERBS = ("しました できません に失敗しました が完了しました を開始します "
            "が見つかりません してください されていません は無効です を確認してください "
            "中です").split()
JA_JOINS = ["の", "を", "と", "に", "が", "は", "、"]
JA_NAMES = ("山田 佐藤 鈴木 高橋 田中 伊藤 渡辺 中村 小林 加藤 太郎 花子 一郎 "
            "恵子 健太 美咲").split()
PLACES = ("東京都 大阪府 北海道 京都府 神奈川県 愛知県 福岡県 沖縄県 札幌市 "
          "横浜市 名古屋市 神戸市").split()
TAGS = ["p", "li", "td", "span", "h2", "dt", "dd", "option", "label", "div"]
CODE_LINES = [
    '    printf("%%s: %s\\n", name);',
    '    raise ValueError("%s: %%r" %% value)',
    '    throw new IllegalStateException("%s");',
    '    // %s',
    '# %s',
    '    msg = _("%s")',
    '    log.warn("%s id={}", id);',
    '    return errors.New("%s")',
    '    alert("%s");',
    '/* %s */',
    '    {"key": "message.%d", "text": "%s"},',
]


def ja_word(rng):
    """A Japanese word: a common one, or now and then two random kanji."""
    if rng.random() < 0.2:
        return rng.choice(KANJI) + rng.choice(KANJI)
    return rng.choice(JA_NOUNS)


def ja_phrase(rng):
    """A few Japanese words joined as in a short message."""
    words = [ja_word(rng)]
    for _ in range(rng.randint(0, 2)):
        words += [rng.choice(JA_JOINS), ja_word(rng)]
    if rng.random() < 0.6:
        words.append(rng.choice(JA_VERBS))
    return "".join(words)


def mixed_line(rng):
    """A line of a log, a web page, a program or a CSV file, mostly ASCII;
    about 85 in 100 carry some Japanese."""
    r = rng.random()
    if r < 0.15:
        return ascii_line(rng)
    if r < 0.50:
        line = "2024-%02d-%02d %02d:%02d:%02d.%03d %-5s [%s] %s %s" % (
            rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23),
            rng.randint(0, 59), rng.randint(0, 59), rng.randint(0, 999),
            rng.choice(LEVELS), rng.choice(WORDS), rng.choice(WORDS),
            ja_phrase(rng))
        if rng.random() < 0.7:
            line += " %s=%d" % (rng.choice(WORDS), rng.randint(0, 99999))
        return line
    if r < 0.70:
        indent = " " * rng.choice([2, 4, 6, 8])
        k = rng.random()
        if k < 0.4:
            return '%s<li><a href="/%s/%s-%d.html">%s</a></li>' % (
                indent, rng.choice(WORDS), rng.choice(WORDS),
                rng.randint(1, 999), ja_phrase(rng))
        if k < 0.8:
            tag = rng.choice(TAGS)
            return '%s<%s class="%s">%s。%s</%s>' % (
                indent, tag, rng.choice(WORDS), ja_phrase(rng),
                ja_phrase(rng), tag)
        return '%s<input type="text" name="%s" placeholder="%s">' % (
            indent, rng.choice(WORDS), ja_word(rng))
    if r < 0.95:
        template = rng.choice(CODE_LINES)
        if "%d" in template:
            return template % (rng.randint(1, 9999), ja_phrase(rng))
        return template % ja_phrase(rng)
    return "%d,%s %s,%s,2024-%02d-%02d,%d,%s" % (
        rng.randint(1, 99999), rng.choice(JA_NAMES), rng.choice(JA_NAMES),
        rng.choice(PLACES), rng.randint(1, 12), rng.randint(1, 28),
        rng.randint(100, 99999), rng.choice(["OK", "NG", "pending"]))


# Generated corpora: line maker and the seed's offset. The offsets of the
# first three stay as they were, so that those corpora do not change.
GENERATED = {
    "ascii.sjis": (ascii_or_japanese_line, 0),
    "prose.sjis": (prose_line, 1),
    "hankaku.sjis": (hankaku_line, 2),
    "mixed.sjis": (mixed_line, 3),
}
# Corpora of the manual pages: the nkf options that make them Shift-JIS.
PAGES = {
    "manpages.sjis": ["-W", "-s", "-x"],
    "manpages-hankaku.sjis": ["-W", "-s", "-Z4"],
}


def make_pool(line_fn, rng):
    pool, size = [], 0
    while size < POOL_BYTES:
        line = (line_fn(rng) + "\n").encode(ENCODING)
        pool.append(line)
        size += len(line)
    return pool


def write_corpus(path, line_fn, seed, size):
    """Writes about `size` bytes of lines drawn from a seeded pool to `path`;
    returns the number written."""
    rng = random.Random(seed)
    pool = [line.replace(END_OF_INPUT, b"") for line in make_pool(line_fn, rng)]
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


def page_paths(pages_dir):
    """Returns the manual pages under `pages_dir` as sorted relative paths,
    symbolic links left out; exits with a message when there are none."""
    paths = []
    for folder, _, files in os.walk(pages_dir):
        for name in files:
            full = os.path.join(folder, name)
            if os.path.isfile(full) and not os.path.islink(full):
                paths.append(os.path.relpath(full, pages_dir))
    if not paths:
        sys.exit("make_corpora.py: no manual pages in %s (install manpages-ja)"
                 % pages_dir)
    return sorted(paths)


def read_page(pages_dir, rel):
    """Returns the text of one page, uncompressed."""
    full = os.path.join(pages_dir, rel)
    opener = gzip.open if rel.endswith(".gz") else open
    with opener(full, "rb") as f:
        return f.read()


def pages_text(pages_dir):
    """Returns all pages' text, one after another in path order, each ending
    in a line end."""
    parts = []
    for rel in page_paths(pages_dir):
        page = read_page(pages_dir, rel)
        parts.append(page if page.endswith(b"\n") else page + b"\n")
    return b"".join(parts)


def to_shift_jis(text, nkf_options):
    """Returns `text` (UTF-8) made Shift-JIS by nkf with the options given."""
    return subprocess.run(["nkf"] + nkf_options, input=text, check=True,
                          stdout=subprocess.PIPE).stdout


def write_repeated(path, text, size):
    """Writes `text` over and over to `path`, cut at the last line end at or
    before `size` bytes; returns the number written."""
    text = text.replace(END_OF_INPUT, b"")
    data = text * (size // len(text) + 1)
    data = data[:data.rfind(b"\n", 0, size + 1) + 1]
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return len(data)


def stamp(args):
    """Returns a line that changes whenever the corpora would: the size, the
    seed, this program, the pages and nkf's version."""
    digest = hashlib.sha256()
    with open(os.path.abspath(__file__), "rb") as f:
        digest.update(f.read())
    for rel in page_paths(args.pages):
        digest.update(rel.encode() + b"\0")
        digest.update(hashlib.sha256(read_page(args.pages, rel)).digest())
    nkf = subprocess.run(["nkf", "--version"], check=True,
                         stdout=subprocess.PIPE).stdout
    digest.update(nkf.splitlines()[0] if nkf else b"")
    return "mib=%g seed=%d inputs=%s" % (args.mib, args.seed,
                                         digest.hexdigest()[:32])


def describe(path):
    """Returns a line on the corpus at `path`: its size, its lines, its shares
    of bytes in double-byte characters and of half-width katakana bytes, and
    the filter's output over its input, all counted by the filter's rules (a
    pair's trail byte is no katakana)."""
    with open(path, "rb") as f:
        data = f.read()
    single = re.sub(rb"[\x81-\xA0\xE0-\xFF][\x00-\xFF]", b"", data)
    kana = len(single) - len(single.translate(None, bytes(range(0xA1, 0xE0))))
    lines = data.count(b"\n")
    out_size = len(data) + 7 * kana + lines
    share = lambda n: 100.0 * n / max(1, len(data))
    return ("%-21s %9d bytes %8d lines  double-byte %5.1f%%, half-width "
            "katakana %5.1f%% of bytes; output %.2fx input" % (
                os.path.basename(path), len(data), lines,
                share(len(data) - len(single)), share(kana),
                out_size / max(1, len(data))))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("dir", nargs="?", default=os.path.join(BENCH_DIR, "data"))
    ap.add_argument("--mib", type=float, default=64,
                    help="size of each corpus in MiB (default 64)")
    ap.add_argument("--seed", type=int, default=20240611)
    ap.add_argument("--pages", default=PAGES_DIR,
                    help="folder of the Japanese manual pages (default %s)" % PAGES_DIR)
    ap.add_argument("--stats", action="store_true",
                    help="print the make-up of each corpus after writing it")
    ap.add_argument("--stamp", action="store_true",
                    help="print the digest of the corpora's inputs and stop")
    args = ap.parse_args()
    if args.stamp:
        print(stamp(args))
        return 0

    os.makedirs(args.dir, exist_ok=True)
    size = int(args.mib * (1 << 20))
    paths = []
    for name, (line_fn, offset) in GENERATED.items():
        paths.append(os.path.join(args.dir, name))
        write_corpus(paths[-1], line_fn, args.seed + offset, size)
    text = pages_text(args.pages)
    for name, nkf_options in PAGES.items():
        paths.append(os.path.join(args.dir, name))
        write_repeated(paths[-1], to_shift_jis(text, nkf_options), size)
    for path in paths:
        print(describe(path) if args.stats else path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
