#!/usr/bin/env python3
"""How often the program's verdict on its input is wrong, both ways.

    false_notes.py [--markdown FILE] PROGRAM_DIR [CORPUS...]

PROGRAM_DIR is a build folder configured with -DHWKREF_BUILD_BENCHMARKS=ON,
which holds bench/hwkref_false_notes; the CORPUS files (default: the
corpora in bench/data) are Shift-JIS. Each input below is judged by the
program's own judgement as if it were the whole input, in text mode.

No verdict is right on:
  - each line, and each run of three lines, of each corpus, in Shift-JIS;
  - generated menus and lists of 1 to 6 lines, each line a half-width
    katakana word, a hiragana particle and a kanji word; and the same made
    only of such phrases whose Shift-JIS bytes are well-formed UTF-8,
    searched out among random ones;
  - generated lines of random kanji, katakana, half-width katakana and
    ASCII;
  - random binary data, NUL-separated records of random names, and the
    output of `find -print0`.
A verdict is right on the same texts of two and three lines, where they
hold anything but ASCII, in UTF-8, EUC-JP, UTF-16LE and UTF-16BE; and on
short lines of Western text in UTF-8.

It prints the counts of each verdict on each set; --markdown also writes
them as the section of bench/RESULTS.md that bench/report.py takes from
bench/verdicts.md. KEEP=DIR in the environment keeps the sets' files
there, each input a 4-byte little-endian length and its bytes.
"""
import glob
import os
import random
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


def input_sets(corpora):
    """Yields each set of inputs, as its file name and its inputs, in the
    order of the table: first those on which no verdict is right, then
    those on which one is. Each set is made when it is asked for."""
    rng = random.Random(1)
    kanji = cp932_kanji()
    right_none = {}  # name: inputs on which no verdict is right
    foreign = {}     # name: texts, whose encodings should each get one
    for corpus in corpora:
        name = os.path.basename(corpus)[:-len(".sjis")]
        with open(corpus, "rb") as f:
            lines = f.read().decode("cp932").splitlines(keepends=True)
        right_none[name + ", lines"] = [l.encode("cp932") for l in lines]
        right_none[name + ", 3 lines"] = [
            t.encode("cp932") for t in groups(lines, 3)]
        foreign[name] = groups(lines, 2) + groups(lines, 3)
    menus = []
    for size in range(1, 7):
        menus += ["".join(menu_lines(rng, kanji, size)) for _ in range(20000)]
    right_none["menus, 1-6 lines"] = [m.encode("cp932") for m in menus]
    foreign["menus"] = [m for m in menus if m.count("\n") >= 2]
    like = utf8_like_lines(rng, kanji, 3000)
    like_menus = []
    for size in range(1, 7):
        like_menus += ["".join(rng.sample(like, size)) for _ in range(3000)]
    right_none["menus well-formed as UTF-8"] = [
        m.encode("cp932") for m in like_menus]
    generated = generated_lines(rng, kanji, 200000)
    right_none["generated lines"] = [l.encode("cp932") for l in generated]
    right_none["binary"] = [
        bytes(rng.randrange(256) for _ in range(rng.randint(1, 4096)))
        for _ in range(5000)] + [bytes(range(256)) * 64]
    names = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789._-/")
                     for _ in range(rng.randint(1, 24)))
             for _ in range(20000)]
    right_none["NUL-separated records"] = [
        "".join(n + "\0" for n in rng.sample(names, rng.randint(1, 40)))
        .encode() for _ in range(20000)]
    found = subprocess.run(["find", "/usr/share/doc", "-print0"],
                           capture_output=True).stdout
    paths = [p + b"\0" for p in found.split(b"\0") if p]
    right_none["find -print0"] = [
        b"".join(paths[k:k + 40]) for k in range(0, len(paths), 7)]
    western = western_lines(rng, 20000)

    for label, inputs in right_none.items():
        yield file_name("Shift-JIS " + label if "binary" not in label and
                        "NUL" not in label and "print0" not in label
                        else label), inputs
    for codec, label in (("utf-8", "UTF-8"), ("euc_jp", "EUC-JP"),
                         ("utf-16-le", "UTF-16LE"),
                         ("utf-16-be", "UTF-16BE")):
        for name, texts in foreign.items():
            yield (file_name("%s %s 2-3 lines" % (label, name)),
                   encoded(texts, codec))
    yield file_name("UTF-8 Western lines"), [l.encode() for l in western]
    yield file_name("UTF-8 Western 1 line no LF"), [
        l.rstrip("\n").encode() for l in western]


def default_corpora():
    return sorted(glob.glob(os.path.join(BENCH_DIR, "data", "*.sjis")))


def markdown(table):
    """Returns the counts that hwkref_false_notes printed, `table`, as the
    section of RESULTS.md: the false verdicts, then the right ones."""
    rows = [line.split() for line in table.splitlines()]
    head = rows[0][1:]
    wrong, right = [], []
    for name, *counts in rows[1:]:
        got = dict(zip(head, map(int, counts)))
        label = name.replace("_", " ")
        if label.split()[0] in ("Shift-JIS", "binary", "NUL-separated",
                                "find"):
            wrong.append("| %s | %s | %d |" % (
                label, format(got["count"], ","),
                got["count"] - got["none"]))
        else:
            want = got[label.split()[0]]
            other = got["count"] - got["none"] - want
            right.append("| %s | %s | %s (%.2f%%) | %s | %d |" % (
                label, format(got["count"], ","), format(want, ","),
                100 * want / got["count"], format(got["none"], ","), other))
    return "\n".join([
        "## Verdicts on the input", "",
        "The program's own judgement on each input as if it were the whole "
        "input, in text mode (`bench/false_notes.py`): no verdict is right "
        "on the first table, and the one its name gives on the second.", "",
        "| inputs | count | verdicts |", "|---|---:|---:|", *wrong, "",
        "| inputs | count | the right verdict | none | another |",
        "|---|---:|---:|---:|---:|", *right, ""])


def main():
    args = sys.argv[1:]
    out = None
    if args[:1] == ["--markdown"]:
        out, args = args[1], args[2:]
    build = args[0]
    corpora = args[1:] or default_corpora()
    tool = os.path.join(build, "bench", "hwkref_false_notes")
    with tempfile.TemporaryDirectory() as folder:
        folder = os.environ.get("KEEP", folder)
        files = []
        for name, inputs in input_sets(corpora):
            path = os.path.join(folder, name)
            write_inputs(path, inputs)
            files.append(path)
        table = subprocess.run([tool, *files], check=True,
                               capture_output=True, text=True).stdout
    print(table, end="")
    if out:
        with open(out, "w") as f:
            f.write(markdown(table))


if __name__ == "__main__":
    main()
