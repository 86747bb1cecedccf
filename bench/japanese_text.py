#!/usr/bin/env python3
"""Write real Japanese text that Debian ships, as two parts that share none.

    japanese_text.py OUT_DIR

Fetches Debian's packages with `apt-get download` into OUT_DIR/debs (a
package already there is not fetched again), unpacks them with `dpkg -x`,
and installs nothing. Each source becomes one file of UTF-8 text with LF
line ends, in OUT_DIR/train/SOURCE.txt and OUT_DIR/heldout/SOURCE.txt:

  catalogs          each translation in the Japanese message catalogs of a
                    fixed list of packages, through `msgunfmt`;
  libreoffice       the office suite's Japanese language pack: its message
                    catalogs and the Japanese strings of its configuration;
  skk               the SKK dictionaries (skkdic, and the named, geographic,
                    legal and other lists of skkdic-extra): each entry's
                    reading, candidates and notes, one a line;
  edict             the EDICT dictionary: each entry's headword and reading,
                    one a line (the English glosses are left out);
  debian-reference  the Japanese Debian Reference, in its plain text form;
  manpages          the Japanese manual pages, their roff requests and
                    escapes taken out.

The text of each source is cut into blocks of BLOCK_LINES consecutive lines,
and each block goes to one part by a digest of its text: so the runs of
lines in the held-out part come from blocks that the train part does not
hold, the same block always lands in the same part, and the result depends
only on the packages' contents. About half the blocks go to each part.
The dictionaries and catalogs repeat many strings (one translation is in
many catalogs), so each of their strings is kept once, where it first
occurs; the manual pages and the Debian Reference repeat lines too
(headings, a command's name), and such a line may stand in both parts.

Both parts are written into a temporary folder and moved into place at the
end, held-out first: once OUT_DIR/train is there, both parts are whole.
"""
import glob
import gzip
import hashlib
import html
import os
import re
import shutil
import subprocess
import sys
import time

BLOCK_LINES = 32

# Packages whose Japanese message catalogs are taken, each of which holds
# at least one.
CATALOG_PACKAGES = """apt aptitude-common bash binutils-common coreutils cpio
debconf-i18n diffutils dpkg findutils gawk gettext gettext-base
gnome-control-center-data gnome-shell-common gnupg-l10n grep iso-codes
libc-l10n libglib2.0-data libgtk-3-common make man-db nano psmisc sed
shared-mime-info sudo tar util-linux-locales wget xdg-user-dirs""".split()

# The lists of skkdic-extra that hold words; those of postal codes are
# mostly digits, and the UTF-8 ones hold emoji and variant selectors, which
# no Shift-JIS text holds.
SKK_EXTRA_LISTS = """assoc fullname geo hukugougo jinmei law okinawa
propernoun station""".split()

def fetch(debs, package):
    """Returns the path of `package`'s .deb in `debs`, downloading it when
    it is not there. apt may be busy with another run: it tries again."""
    found = glob.glob(os.path.join(debs, package + "_*.deb"))
    if found:
        return sorted(found)[-1]
    for attempt in range(30):
        done = subprocess.run(["apt-get", "download", "-q", package],
                              cwd=debs, capture_output=True, text=True)
        found = glob.glob(os.path.join(debs, package + "_*.deb"))
        if done.returncode == 0 and found:
            return sorted(found)[-1]
        print("apt-get download %s failed, trying again: %s"
              % (package, done.stderr.strip()), file=sys.stderr)
        time.sleep(10)
    sys.exit("cannot download " + package)


def unpack(debs, package, root):
    """Unpacks `package` under `root` and returns `root`."""
    os.makedirs(root, exist_ok=True)
    subprocess.run(["dpkg", "-x", fetch(debs, package), root], check=True)
    return root


def files(root, pattern):
    """Returns the regular files under `root` matching `pattern`, sorted,
    so that the text's order does not depend on the file system."""
    return sorted(p for p in glob.glob(os.path.join(root, pattern),
                                       recursive=True)
                  if os.path.isfile(p) and not os.path.islink(p))


PO_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\",
              "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def po_string(quoted):
    """Returns the text of a PO string without its quotes and escapes."""
    return re.sub(r'\\([0-7]{1,3}|.)',
                  lambda m: (chr(int(m.group(1), 8))
                             if m.group(1)[0] in "01234567"
                             else PO_ESCAPES.get(m.group(1), m.group(1))),
                  quoted[1:-1])


def translations(mo_file):
    """Returns the translations in a compiled catalog, each plural form
    one, leaving out the header (the translation of the empty string)."""
    po = subprocess.run(["msgunfmt", mo_file], check=True,
                        capture_output=True).stdout
    charset = re.search(rb"charset=([-\w]+)", po)
    text = po.decode(charset.group(1).decode() if charset else "utf-8",
                     "replace")
    out, msgid, field = [], None, None
    for line in text.splitlines():
        if line.startswith("msgid "):
            field = "msgid"
            msgid = po_string(line.split(" ", 1)[1])
        elif line.startswith("msgid_plural "):
            field = "msgid_plural"
        elif line.startswith("msgstr"):
            field = "msgstr"
            out.append([msgid, po_string(line.split(" ", 1)[1])])
        elif line.startswith('"'):
            if field == "msgid":
                msgid += po_string(line)
            elif field == "msgstr":
                out[-1][1] += po_string(line)
        else:
            field = None
    return [t for i, t in out if i and t]


def catalog_lines(mo_files):
    """Returns the lines of each distinct translation in `mo_files`."""
    seen, lines = set(), []
    for mo_file in mo_files:
        for text in translations(mo_file):
            if text in seen:
                continue
            seen.add(text)
            lines += [l for l in text.split("\n") if l.strip()]
    return lines


def xcd_lines(xcd_files):
    """Returns the Japanese strings of the office suite's configuration
    files, each line of them one line."""
    seen, lines = set(), []
    for path in xcd_files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for value in re.findall(r'<value xml:lang="ja">([^<]*)</value>', text):
            value = html.unescape(value)
            if value.isascii() or value in seen:
                continue
            seen.add(value)
            lines += [l for l in value.split("\n") if l.strip()]
    return lines


def euc_jp_lines(path):
    """Returns the lines of an EUC-JP file, each decoded as EUC-JP or, when
    it holds characters only JIS X 0213 has, as EUC-JIS-2004; a line that
    neither decodes is left out."""
    out = []
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            for codec in ("euc_jp", "euc_jis_2004"):
                try:
                    out.append(raw.decode(codec))
                    break
                except UnicodeDecodeError:
                    pass
    return out


def skk_lines(paths):
    """Returns the Japanese of the SKK dictionaries: each entry's reading
    (without the letter that marks its inflection), then each candidate and
    note, one a line, each string once. Candidates written as Lisp
    expressions are left out."""
    seen, lines = set(), []
    for path in paths:
        for line in euc_jp_lines(path):
            if line.startswith(";") or " /" not in line:
                continue
            reading, rest = line.split(" /", 1)
            words = [re.sub(r"[a-z]$", "", reading)]
            for candidate in rest.split("/"):
                if not candidate or candidate.startswith("("):
                    continue
                words += candidate.split(";", 1)
            for word in words:
                word = word.strip()
                if word and not word.isascii() and word not in seen:
                    seen.add(word)
                    lines.append(word)
    return lines


def edict_lines(path):
    """Returns each EDICT entry's headword, then its reading, one a line,
    each string once; the first line is the file's own header."""
    seen, lines = set(), []
    for line in euc_jp_lines(path)[1:]:
        match = re.match(r"(\S+)(?: \[([^\]]+)\])? /", line)
        if not match:
            continue
        for word in match.groups():
            if word and word not in seen:
                seen.add(word)
                lines.append(word)
    return lines


def text_lines(text):
    """Returns the lines of `text`, runs of blank lines made one."""
    out = []
    for line in text.split("\n"):
        line = line.rstrip()
        if line or (out and out[-1]):
            out.append(line)
    return out


ROFF_NAMED = {"em": "\u2014", "en": "\u2013", "bu": "\u2022", "co": "\u00a9",
              "rg": "\u00ae", "aq": "'", "dq": '"', "lq": "\u201c",
              "rq": "\u201d", "oq": "\u2018", "cq": "\u2019", "hy": "-",
              "mi": "-", "pl": "+", "mu": "\u00d7", "di": "\u00f7",
              "<=": "\u2264", ">=": "\u2265", "->": "\u2192", "<-": "\u2190",
              "ga": "`", "ti": "~", "ha": "^", "rs": "\\", "ba": "|",
              "br": "|", "de": "\u00b0", "tm": "\u2122", "sc": "\u00a7"}
ROFF_ESCAPES = {"-": "-", "e": "\\", " ": " ", "~": " ", "0": " ",
                "t": "\t", "\\": "\\", ".": ".", "'": "'", "`": "`"}
# Requests whose arguments are text a reader sees.
ROFF_TEXT_REQUESTS = {"SH", "SS", "B", "I", "BI", "BR", "IB", "IR", "RB",
                      "RI", "SM", "SB", "IP", "Nm", "Nd", "Ar",
                      "Fl", "Op", "Pa", "Sh", "Ss", "Xr", "It", "Em", "Dq",
                      "Sq", "Ql", "Li", "Cm", "Ev", "Va", "Fn", "Ic"}


def roff_arguments(text):
    """Returns a roff request's arguments, quoted ones whole, unquoted."""
    return [a or b for a, b in re.findall(r'"([^"]*)"?|(\S+)', text)]


def roff_text(line):
    """Returns what a reader sees of one line of roff, its escapes resolved
    or taken out: a text line whole, a request's text arguments joined, or
    None for a request that shows no text."""
    if line.startswith((".", "'")):
        parts = line[1:].strip().split(None, 1)
        if len(parts) < 2 or parts[0] not in ROFF_TEXT_REQUESTS:
            return None
        words = roff_arguments(parts[1])
        line = words[0] if parts[0] == "IP" else " ".join(words)
    line = re.sub(r'\\".*', "", line)
    line = re.sub(r"\\\((..)", lambda m: ROFF_NAMED.get(m.group(1), ""), line)
    line = re.sub(r"\\\[([^\]]*)\]",
                  lambda m: ROFF_NAMED.get(m.group(1), ""), line)
    line = re.sub(r"\\\*(\(..|\[[^\]]*\]|.)", lambda m: ROFF_NAMED.get(
        m.group(1).strip("([]"), ""), line)
    line = re.sub(r"\\f(\(..|\[[^\]]*\]|.)", "", line)
    line = re.sub(r"\\s[-+]?\d+", "", line)
    line = re.sub(r"\\[nk*](\(..|\[[^\]]*\]|.)", "", line)
    line = re.sub(r"\\[hvwlLbDxNoZ]'[^']*'", "", line)
    line = re.sub(r"\\(.)", lambda m: ROFF_ESCAPES.get(m.group(1), ""), line)
    return line


def manpage_lines(paths):
    """Returns the text lines of the manual pages, skipping pages that only
    name another (`.so`)."""
    lines = []
    for path in paths:
        with gzip.open(path) as f:
            raw = f.read()
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            text = raw.decode("euc_jp", "replace")
        if text.lstrip().startswith(".so "):
            continue
        page = []
        for line in text.split("\n"):
            seen = roff_text(line)
            if seen is not None:
                page.append(seen)
        lines += text_lines("\n".join(page)) + [""]
    return lines


CONTROLS = re.compile("[\x00-\x08\x0b-\x1f\x7f]")


def clean(lines):
    """Returns `lines` without control characters (a 0x1A would end a
    converted input; CRs and others are no text), tabs kept."""
    return [CONTROLS.sub("", l) for l in lines]


def split(lines):
    """Returns the blocks of `lines` that go to each part, train and
    held-out, as two lists of lines."""
    train, heldout = [], []
    for k in range(0, len(lines), BLOCK_LINES):
        block = lines[k:k + BLOCK_LINES]
        digest = hashlib.sha256("\n".join(block).encode()).digest()
        (train if digest[0] & 1 == 0 else heldout).extend(block)
    return train, heldout


def source_lines(debs, unpacked):
    """Yields each source's name and lines."""
    root = os.path.join(unpacked, "catalogs")
    for package in CATALOG_PACKAGES:
        unpack(debs, package, root)
    yield "catalogs", catalog_lines(
        files(root, "usr/share/locale/ja/LC_MESSAGES/*.mo") +
        files(root, "usr/share/locale/ja_JP/LC_MESSAGES/*.mo"))

    root = unpack(debs, "libreoffice-l10n-ja",
                  os.path.join(unpacked, "libreoffice"))
    yield "libreoffice", (
        catalog_lines(files(root, "usr/lib/libreoffice/**/ja/**/*.mo")) +
        xcd_lines(files(root, "usr/lib/libreoffice/share/.registry/**/*.xcd")))

    root = unpack(debs, "skkdic", os.path.join(unpacked, "skk"))
    unpack(debs, "skkdic-extra", root)
    yield "skk", skk_lines(
        [os.path.join(root, "usr/share/skk/SKK-JISYO.L")] +
        [os.path.join(root, "usr/share/skk/SKK-JISYO." + name)
         for name in SKK_EXTRA_LISTS])

    root = unpack(debs, "edict", os.path.join(unpacked, "edict"))
    yield "edict", edict_lines(os.path.join(root, "usr/share/edict/edict"))

    root = unpack(debs, "debian-reference-ja",
                  os.path.join(unpacked, "debian-reference"))
    with gzip.open(os.path.join(
            root, "usr/share/debian-reference/debian-reference.ja.txt.gz"),
            "rt", encoding="utf-8") as f:
        yield "debian-reference", text_lines(f.read())

    root = unpack(debs, "manpages-ja", os.path.join(unpacked, "manpages"))
    yield "manpages", manpage_lines(files(root, "usr/share/man/ja/**/*.gz"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    debs = os.path.join(out, "debs")
    os.makedirs(debs, exist_ok=True)
    work = os.path.join(out, ".making")
    shutil.rmtree(work, ignore_errors=True)
    for part in ("train", "heldout"):
        os.makedirs(os.path.join(work, part))
    for name, lines in source_lines(debs, os.path.join(work, "unpacked")):
        train, heldout = split(clean(lines))
        for part, part_lines in (("train", train), ("heldout", heldout)):
            with open(os.path.join(work, part, name + ".txt"), "w",
                      encoding="utf-8", newline="\n") as f:
                f.write("".join(l + "\n" for l in part_lines))
        print("%-17s %8d lines: %8d train, %8d held out"
              % (name, len(lines), len(train), len(heldout)))
    for part in ("heldout", "train"):
        target = os.path.join(out, part)
        if os.path.exists(target):
            shutil.rmtree(target)
        os.rename(os.path.join(work, part), target)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
