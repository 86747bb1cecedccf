#!/usr/bin/env python3
"""Turn the raw results of run.sh into RESULTS.md and results.svg.

    report.py RESULTS_DIR [--out DIR]

RESULTS_DIR holds what run.sh left: hyperfine JSON per corpus (<corpus>.json),
the rounds of side_by_side.py per corpus (<corpus>-side.json, with the perl
one-liner's and nkf's runs), startup.json, hyperfine JSON of the 1 KiB and
empty inputs (tiny-<input>-<batch>.json), strace's count and lists
(strace-*.txt), Google Benchmark JSON of the kernel (kernel.json, absent
when it was not run), rss.tsv, sizes.tsv, check.tsv, meta.txt. The NEON path's instruction counts, which need no Arm machine but
take another run (count_instructions.py), are taken as they stand from
instruction_counts.md beside this program.
"""
import argparse
import datetime
import json
import math
import os
import platform
import re
import statistics
import sys

# The corpora run.sh times, when its meta.txt does not list them.
CORPORA = ["ascii", "mixed", "manpages", "prose", "manpages-hankaku", "hankaku"]
SUBJECT = "hwkref"
# The same program held to its AVX2 path, on a processor with a wider one.
SUBJECT_AVX2 = "hwkref, AVX2 path"
LIMIT = "dd bs=64K (copy limit)"
PERL = "perl one-liner"
# The tool that does the job, those that do the nearest one (nkf makes
# half-width katakana full-width), and those that do a part of it.
JOB_PEERS = [PERL]
NEAR_PEERS = ["nkf -S -s -Lw", "nkf -s -Lw"]
PART_PEERS = ["unix2dos", "iconv -f CP932 -t UTF-8"]
ORDER = [SUBJECT, SUBJECT_AVX2] + JOB_PEERS + NEAR_PEERS + PART_PEERS + [LIMIT]
COLORS = {
    SUBJECT: "#d62728",
    SUBJECT_AVX2: "#e377c2",
    "unix2dos": "#1f77b4",
    "iconv -f CP932 -t UTF-8": "#ff7f0e",
    "nkf -s -Lw": "#2ca02c",
    "nkf -S -s -Lw": "#98df8a",
    PERL: "#9467bd",
    LIMIT: "#7f7f7f",
}
RSS_LIMIT_KIB = 8192
LIMIT_FACTOR = 1.1
# The AVX2 path's whole runs, of the copy limit: without AVX-512's byte
# compress and permute, its conversion costs more of a run.
AVX2_LIMIT_FACTOR = 1.35
STARTUP_FACTOR = 1.0
TINY_INPUTS = {"sjis": "the 1 KiB Shift-JIS input",
               "utf8": "the same text in UTF-8, 1 KiB (a note on standard error, status 1)",
               "empty": "an empty file",
               "devnull": "/dev/null, the programs alone"}
# The kernel's paths as the benchmark names them, narrowest first; "bytes"
# is the byte-wise copy alone, the floor.
KERNEL_PATHS = ["portable", "sse2", "avx2", "avx512", "bytes"]
# Least conversion speed of the AVX-512 path, one core, GB/s (10^9 bytes) of
# input, by corpus: text without half-width katakana, text with some, text
# that is mostly katakana (each of which becomes 8 bytes).
AVX512_TARGETS = {"ascii": 10, "mixed": 10, "manpages": 10,
                  "prose": 5, "manpages-hankaku": 5, "hankaku": 2.5}
# The least share of the AVX-512 path's speed, measured in the same run,
# that the AVX2 path's conversion reaches on the corpora with katakana.
AVX2_SHARE = 2 / 3
AVX2_SHARE_CORPORA = ["prose", "manpages-hankaku", "hankaku"]
PORTABLE_TARGETS = {"ascii": 2}


# --- reading -------------------------------------------------------------

def read_hyperfine(path):
    with open(path) as f:
        return {r["command"]: r for r in json.load(f)["results"]}


def read_tsv(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def read_kernel(path):
    """{corpus: {path: median bytes per second}} from Google Benchmark JSON,
    or None when there is no such file."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    speeds = {}
    for b in runs:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            _, corpus, name = b["run_name"].split("/")
            speeds.setdefault(corpus, {})[name] = b["bytes_per_second"]
    return speeds


def read_meta(path):
    meta = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            meta[key] = value
    return meta


def other_cpu(meta):
    """(CPU seconds spent outside this run, wall seconds), from /proc/stat
    readings around the run and the shell's `times` for its children."""
    try:
        def busy(line):  # user nice system idle iowait irq softirq steal
            f = [int(x) for x in line.split()[1:9]]
            return f[0] + f[1] + f[2] + f[5] + f[6] + f[7]

        machine_s = (busy(meta["cpu_end"]) - busy(meta["cpu_start"])) / int(meta["clk_tck"])
        own_s = sum(minsec(t) for t in meta["own_cpu"].split())
        return max(0.0, machine_s - own_s), float(meta["wall"])
    except (KeyError, ValueError, IndexError):
        return None


def read_tiny(r):
    """{input: [(hwkref run, cat run), ...] one pair a batch}, from hyperfine's
    JSON of the 1 KiB and empty inputs."""
    tiny = {}
    for name in ("sjis", "utf8", "empty", "devnull"):
        b = 0
        while os.path.exists(os.path.join(r, "tiny-%s-%d.json" % (name, b))):
            x = read_hyperfine(os.path.join(r, "tiny-%s-%d.json" % (name, b)))
            tiny.setdefault(name, []).append((x[SUBJECT], x["cat"]))
            b += 1
    return tiny


def tiny_figures(batches):
    """(hwkref median, cat median, median of the batches' ratios, the
    batches' ratios, median of the batches' differences) over the runs of
    all batches."""
    h = statistics.median(t for a, _ in batches for t in a["times"])
    c = statistics.median(t for _, b in batches for t in b["times"])
    ratios = [a["median"] / b["median"] if b["median"] > 0 else math.inf
              for a, b in batches]
    diff = statistics.median(a["median"] - b["median"] for a, b in batches)
    return h, c, statistics.median(ratios), ratios, diff


def read_pairs(r):
    """{input: start_side_by_side.py's result} for the inputs it was run on."""
    pairs = {}
    for name in ("sjis", "utf8", "empty"):
        path = os.path.join(r, "pairs-%s.json" % name)
        if os.path.exists(path):
            with open(path) as f:
                pairs[name] = json.load(f)
    return pairs


def read_strace(path):
    """The lines strace -o wrote, without the process id, the addresses and
    the scratch folder, which change from run to run, or None."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        lines = [re.sub(r"^\d+ +", "", line.rstrip("\n")) for line in f]
    lines = [re.sub(r"0x[0-9a-f]{6,}", "0x…", line) for line in lines]
    return [re.sub(r'^execve\("[^"]*/', 'execve("', line) for line in lines]


def minsec(t):
    """'1m2.500s' -> 62.5"""
    m, _, s = t.rstrip("s").partition("m")
    return int(m) * 60 + float(s)


def shown_path(path):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.relpath(path, root) if path.startswith(root + os.sep) else path


def machine():
    def first(path, key):
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith(key):
                        return line.split(":", 1)[1].strip()
        except OSError:
            pass
        return "unknown"

    mem_kib = first("/proc/meminfo", "MemTotal").split()[0]
    try:
        mem = "%.1f GiB" % (int(mem_kib) / (1 << 20))
    except ValueError:
        mem = "unknown"
    return [
        ("CPUs (nproc)", str(os.cpu_count())),
        ("CPU model", first("/proc/cpuinfo", "model name")),
        ("Memory", mem),
        ("Kernel", "%s %s %s" % (platform.system(), platform.release(),
                                 platform.machine())),
        ("Date", datetime.datetime.now().astimezone().strftime(
            "%Y-%m-%d %H:%M %Z")),
    ]


# --- formatting ------------------------------------------------------------

def ms(seconds):
    v = seconds * 1000
    if v >= 100:
        return "%.0f ms" % v
    if v >= 10:
        return "%.1f ms" % v
    return "%.2f ms" % v


def ratio(x):
    return "%.2f×" % x


def table(header, rows, align=None):
    align = align or ["l"] + ["r"] * (len(header) - 1)
    sep = ["---:" if a == "r" else "---" for a in align]
    lines = ["| " + " | ".join(header) + " |", "| " + " | ".join(sep) + " |"]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines)


def mib(n):
    return "%.1f MiB" % (int(n) / (1 << 20))


# --- the chart -----------------------------------------------------------

def chart(groups, path):
    """Grouped bars: median time / copy-limit median, log scale, as an SVG
    that is the same for the same figures (no date, fixed ids)."""
    import matplotlib
    matplotlib.use("svg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import FixedLocator, FuncFormatter, NullLocator

    plt.rcParams.update({
        "svg.hashsalt": "hwkref",  # ids from a fixed salt, not a random one
        "svg.fonttype": "none",    # text as text, not glyph outlines
        "font.family": "sans-serif",
        "font.size": 10,
    })
    names = [n for n in ORDER if any(n in g for _, g in groups)]
    values = [v for _, g in groups for v in g.values()]
    lo = min(0.5, min(values) / 1.3)
    hi = max(2.0, max(values) * 1.5)

    fig, ax = plt.subplots(figsize=(10.5, 4.8))
    width = 0.8 / len(names)
    for ni, name in enumerate(names):
        xs, vs = [], []
        for gi, (_, g) in enumerate(groups):
            if name in g:
                xs.append(gi - 0.4 + width * (ni + 0.5))
                vs.append(g[name])
        bars = ax.bar(xs, vs, width * 0.92, label=name,
                      color=COLORS.get(name, "#000000"))
        ax.bar_label(bars, labels=[("%.1f" if v < 10 else "%.0f") % v for v in vs],
                     fontsize=7, padding=1)
    ax.set_yscale("log")
    ax.set_ylim(lo, hi)
    ticks = [m * 10 ** e for e in range(math.floor(math.log10(lo)), math.ceil(math.log10(hi)) + 1)
             for m in (1, 2, 5) if lo <= m * 10 ** e <= hi]
    ax.yaxis.set_major_locator(FixedLocator(ticks))
    ax.yaxis.set_major_formatter(FuncFormatter(lambda v, _: "%g×" % v))
    ax.yaxis.set_minor_locator(NullLocator())
    ax.grid(axis="y", color="#dddddd")
    ax.set_axisbelow(True)
    ax.axhline(1, color="#333333", linewidth=1.2)
    ax.axhline(LIMIT_FACTOR, color="#333333", linewidth=1.2, linestyle=(0, (6, 4)))
    ax.annotate("%g× copy limit" % LIMIT_FACTOR, (1, LIMIT_FACTOR),
                xycoords=("axes fraction", "data"), xytext=(4, 0),
                textcoords="offset points", va="center", fontsize=8, color="#333333")
    ax.set_xticks(range(len(groups)), [label for label, _ in groups])
    ax.set_ylabel("time / copy-limit time (log scale)")
    fig.suptitle("Median time relative to the copy limit (lower is better)",
                 x=0.02, ha="left", fontweight="bold")
    ax.set_title("whole process, file to file; copy limit = dd bs=64K of a file "
                 "as large as hwkref's output", loc="left", fontsize=9, color="#555555")
    ax.legend(loc="upper left", bbox_to_anchor=(1.08, 1), frameon=False)
    fig.tight_layout()
    fig.savefig(path, format="svg", metadata={"Date": None})
    plt.close(fig)


# --- the report ------------------------------------------------------------

def katakana_share(size):
    """', N% half-width katakana' for (bytes in, bytes out, lines), or ''."""
    size_in, size_out, lines = size or (0, 0, None)
    if not size_in or lines is None:
        return ""
    kana = (size_out - size_in - lines) / 7
    return ", %.1f%% of its bytes half-width katakana" % (100 * kana / size_in)


def kernel_targets(kernel, corpora):
    """The kernel's targets as (target, measured, met): met is None when a
    path or a corpus was not measured."""
    def gbs(corpus, path):
        v = (kernel or {}).get(corpus, {}).get(path)
        return None if v is None else v / 1e9

    def row(path, label, wanted):
        got = [(c, gbs(c, path), need) for c, need in wanted.items() if c in corpora]
        need_text = "; ".join(
            "≥ %g on %s" % (need, ", ".join(c for c, _, n in got if n == need))
            for need in sorted({n for _, _, n in got}, reverse=True))
        measured = "; ".join("%s: %s" % (c, "—" if v is None else "%.2f" % v)
                             for c, v, _ in got)
        if any(v is None for _, v, _ in got):
            met = None
        else:
            met = all(v >= need for _, v, need in got)
        return ("kernel, %s, one core, GB/s of input: %s" % (label, need_text),
                measured, met)

    def share_row():
        got = [(c, gbs(c, "avx2"), gbs(c, "avx512"))
               for c in AVX2_SHARE_CORPORA if c in corpora]
        measured = "; ".join(
            "%s: %s" % (c, "—" if a is None or b is None
                        else "%.2f / %.2f = %.2f" % (a, b, a / b))
            for c, a, b in got)
        if any(a is None or b is None for _, a, b in got):
            met = None
        else:
            met = all(a / b >= AVX2_SHARE for _, a, b in got)
        return ("kernel, AVX2 path, at least two thirds of the AVX-512 path's "
                "speed in the same run on %s" % ", ".join(c for c, _, _ in got),
                measured, met)

    return [
        row("avx512", "AVX-512 path", AVX512_TARGETS),
        share_row(),
        row("portable", "portable path", PORTABLE_TARGETS),
    ]



def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("results")
    ap.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    args = ap.parse_args()
    r = args.results
    meta = read_meta(os.path.join(r, "meta.txt"))
    quick = meta.get("quick") == "1"

    corpora = meta.get("corpora", " ".join(CORPORA)).split()
    # name: (bytes in, bytes out of hwkref, lines). The corpora hold no CR
    # and no 0x1A, so each byte of output past the input and the CRs added
    # to the lines is 1 of the 7 bytes a half-width katakana grows by.
    sizes = {row[0]: (int(row[1]), int(row[2]), int(row[3]) if len(row) > 3 else None)
             for row in read_tsv(os.path.join(r, "sizes.tsv"))}
    kernel = read_kernel(os.path.join(r, "kernel.json"))
    runs = {}
    side = {}
    for c in corpora:
        path = os.path.join(r, c + "-side.json")
        if os.path.exists(path):
            with open(path) as f:
                side[c] = json.load(f)
        runs[c] = read_hyperfine(os.path.join(r, c + ".json"))
        perl = os.path.join(r, c + "-perl.json")  # from before the rounds had them
        if os.path.exists(perl):
            runs[c].update(read_hyperfine(perl))
        # The peers timed in the rounds, in hyperfine's terms, with their
        # ratios to the others in the same rounds.
        for name, x in side.get(c, {}).get("peers", {}).items():
            walls = [t["wall"] for t in x["runs"]]
            cpu = [t["user"] + t["system"] for t in side[c]["runs"]["hwkref"]]
            runs[c][name] = {
                "median": x["median"], "mean": statistics.mean(walls),
                "stddev": statistics.stdev(walls) if len(walls) > 1 else None,
                "min": min(walls), "times": walls, "ratio": x["ratio"],
                # User and system time over hwkref's in the same rounds: a
                # load that comes and goes moves it less than the wall time.
                "cpu ratio": statistics.median(
                    (t["user"] + t["system"]) / h for t, h in zip(x["runs"], cpu) if h > 0)}
    startup = read_hyperfine(os.path.join(r, "startup.json"))
    per_run = int(meta.get("startup_loop", "1"))
    for x in startup.values():  # a timed run is a loop of per_run processes
        for k in ("mean", "stddev", "median", "min", "max"):
            x[k] = (x[k] or 0.0) / per_run
    rss = {}
    for corpus, name, kib in read_tsv(os.path.join(r, "rss.tsv")):
        rss.setdefault(corpus, {})[name] = int(kib)
    checks = read_tsv(os.path.join(r, "check.tsv"))
    tiny = read_tiny(r)
    pairs = read_pairs(r)

    md = ["# hwkref benchmark results", ""]
    if quick:
        md += ["> **Quick smoke run** (%s MiB corpora, %s runs): it checks that the "
               "harness works; its numbers say little." % (meta.get("mib"), meta.get("runs")), ""]
    md += ["Made by `bench/run.sh%s`; `bench/report.py` wrote this page from the raw "
           "JSON of hyperfine and Google Benchmark." % (" --quick" if quick else ""), ""]

    md += ["Program under test: `%s`, built %s (sha256 %s…), work tree at %s." % (
        shown_path(meta.get("hwkref", "?")), meta.get("hwkref_built", "?"),
        meta.get("hwkref_sha256", "?"), meta.get("commit", "?")), ""]
    if "path" in meta:
        md += ["Converter path taken on this processor: **%s** (as `bench/hwkref_which_path`, "
               "built with the same selection code, reports; paths this processor has: %s)." % (
                   meta["path"], meta.get("paths") or "?"), ""]
    md += ["## Machine", "", table(["", ""], machine(), ["l", "l"]), ""]
    other = other_cpu(meta)
    if other is not None:
        busy, wall = other
        md += ["CPU time used by processes other than the benchmark's during the run: "
               "%.1f s in %.0f s (%.0f%% of one core).%s" % (
                   busy, wall, 100 * busy / wall,
                   " Other work was running on the machine: the times are skewed by it."
                   if busy / wall > 0.05 else "")
               + " This counts only what the machine itself sees; on a virtual "
               "machine, load from neighbours on the host shows only as slower, "
               "noisier runs (a wide σ).", ""]
    md += ["Tools: " + "; ".join(meta.get(k, "?") for k in
                                 ("hyperfine", "nkf", "unix2dos", "iconv", "dd", "strace"))
           + "; perl " + meta.get("perl", "?") + ".", ""]

    # ---- targets
    peers = [n for n in ORDER if n not in (SUBJECT, SUBJECT_AVX2, LIMIT)]
    subjects = [n for n in (SUBJECT, SUBJECT_AVX2)
                if all(n in runs[c] for c in corpora)]
    ahead, within, rss_ok = {n: [] for n in subjects}, {n: [] for n in subjects}, []
    def over(c, p, n):
        """Peer p's time over n's on corpus c: the median of their ratios
        in the same rounds where p was timed in them, else of the medians."""
        x = runs[c][p]
        base = "hwkref" if n == SUBJECT else n
        if "ratio" in x and base in x["ratio"]:
            return x["ratio"][base]
        return x["median"] / runs[c][n]["median"]

    for c in corpora:
        for n in subjects:
            fastest_peer = min((over(c, p, n), p) for p in peers if p in runs[c])
            ahead[n].append((c, fastest_peer[0] > 1, fastest_peer))
            key = "ratio" if n == SUBJECT else "ratio avx2"
            within[n].append((c, side[c][key] if c in side and key in side[c]
                              else s / runs[c][LIMIT]["median"]))
        rss_ok.append((c, rss.get(c, {}).get(SUBJECT)))
    st = startup[SUBJECT]["median"] / startup["cat"]["median"]
    tiny_st = {k: tiny_figures(v) for k, v in tiny.items()}

    def mark(ok):
        if ok is None:
            return "**not measured**"
        return "**met**" if ok else "**not met**"

    targets = []
    for n in subjects:
        factor = AVX2_LIMIT_FACTOR if n == SUBJECT_AVX2 else LIMIT_FACTOR
        targets += [
            ("%s ahead of every peer on every corpus" % n,
             "; ".join("%s: fastest peer %s at %.2f× its time" % (c, p, t)
                       for c, _, (t, p) in ahead[n]),
             all(ok for _, ok, _ in ahead[n])),
            ("%s within %g× of the copy limit on every corpus%s" % (
                n, factor, " (side by side)" if side else ""),
             "; ".join("%s: %.2f×" % (c, x) for c, x in within[n]),
             all(x <= factor for _, x in within[n]))]
    targets += [
        ("hwkref peak RSS under %d MiB" % (RSS_LIMIT_KIB // 1024),
         "; ".join("%s: %s KiB" % (c, k) for c, k in rss_ok),
         all(k is not None and k < RSS_LIMIT_KIB for _, k in rss_ok)),
        ("1 KiB whole-process time no slower than cat's" if STARTUP_FACTOR == 1
         else "1 KiB whole-process time within %g× of cat's" % STARTUP_FACTOR,
         ("one process after the other, in turn, no shell, to /dev/null: %s vs %s, "
          "median of %d pairs' ratios %.3f× (the status is this one's); " % (
              ms(pairs["sjis"]["median"]["hwkref"]), ms(pairs["sjis"]["median"]["cat"]),
              len(pairs["sjis"]["runs"]["cat"]), pairs["sjis"]["ratio"])
          if "sjis" in pairs else "")
         + "".join("hyperfine, `sh -c 'exec …'`, to /dev/null: %s vs %s: %.2f×; " % (
             ms(h), ms(c), q) for k, (h, c, q, _, _) in tiny_st.items() if k == "sjis")
         + "hyperfine, loops of %s, to a file: %s vs %s: %.2f×" % (
             per_run, ms(startup[SUBJECT]["median"]), ms(startup["cat"]["median"]), st),
         pairs["sjis"]["ratio"] <= STARTUP_FACTOR if "sjis" in pairs
         else st <= STARTUP_FACTOR),
    ]
    targets += kernel_targets(kernel, corpora)
    md += ["## Targets", "",
           table(["target", "measured", "status"], [(t, m, mark(ok)) for t, m, ok in targets],
                 ["l", "l", "l"]), ""]

    # ---- against the tools that do the job
    shown = [p for p in JOB_PEERS + NEAR_PEERS
             if all(p in runs[c] and "ratio" in runs[c][p] for c in corpora)]
    if shown:
        md += ["## Against the tools that do the job", "",
               "Medians of whole runs, file to file, of hwkref and of the tools that "
               "do this job or the nearest one, run in turn in the same rounds "
               "(`bench/side_by_side.py`, %s rounds); × is the median of the "
               "rounds' ratios of the tool's time to hwkref's, *× CPU* the same of "
               "their user and system time, which a load on the machine that comes "
               "and goes moves less: hwkref's runs are short enough to fall between "
               "its peaks or on one. The perl one-liner "
               "makes the same bytes as hwkref (checked below); nkf makes "
               "half-width katakana full-width instead (see *Commands*). "
               "unix2dos and iconv, which do a part of the job, are in the "
               "tables under *Throughput*." % side[corpora[0]].get("peer rounds", "?"), "",
               table(["corpus", "hwkref"] + [h for p in shown for h in (p, "×", "× CPU")],
                     [(c, ms(statistics.median(t["wall"] for t in
                                               side[c]["runs"]["hwkref"][:side[c]["peer rounds"]])))
                      + tuple(v for p in shown for v in (
                          ms(runs[c][p]["median"]), "%.0f×" % runs[c][p]["ratio"]["hwkref"],
                          "%.0f×" % runs[c][p]["cpu ratio"]))
                      for c in corpora]), ""]

    # ---- throughput
    md += ["## Throughput", "",
           "Each command reads the corpus on standard input and writes a file in a "
           "scratch folder on the same file system (removed before each run, outside "
           "the timing). Times are hyperfine's, with its shell start-up correction; "
           "the corpora and the copy-limit file are in the page cache (warm-up runs). "
           "Both are written afresh into the scratch folder by the same 64 KiB writes "
           "before they are timed, since a file just written reads back faster than "
           "one written long ago or read in by readahead. "
           "*× hwkref* is the command's median over hwkref's (above 1: slower than "
           "hwkref); *× limit* is the command's median over the copy limit's. The copy "
           "limit is `dd bs=64K` copying a file exactly as large as hwkref's output. "
           "Since the speed of a shared machine drifts, hwkref and the copy limit are "
           "also run in turn, round after round, with no shell between, each timed "
           "on its second run in a row (`bench/side_by_side.py`); the target is held "
           "to the median of those rounds' ratios. Without a shell's start-up in "
           "each run, these ratios are higher than hyperfine's.", "",
           "![median time relative to the copy limit](results.svg)", ""]
    groups = []
    for c in corpora:
        res = runs[c]
        s = res[SUBJECT]["median"]
        lim = res[LIMIT]["median"]
        size_in, size_out, _ = sizes.get(c, (0, 0, None))
        rows = []
        for name in ORDER:
            if name not in res:
                continue
            x = res[name]
            in_rounds = "ratio" in x
            rows.append((("**%s**" if name in (SUBJECT, SUBJECT_AVX2) else "%s") % name
                         + (" †" if in_rounds else ""),
                         ms(x["median"]),
                         "%s ± %s" % (ms(x["mean"]), ms(x["stddev"] or 0.0)),
                         ms(x["min"]), len(x["times"]),
                         "%.0f" % (size_in / (1 << 20) / x["median"]) if size_in else "",
                         ratio(x["ratio"]["hwkref"] if in_rounds else x["median"] / s),
                         ratio(x["ratio"]["copy limit"] if in_rounds else x["median"] / lim)))
        md += ["### %s.sjis — %s in, %s out of hwkref (%.2f×)%s" % (
                   c, mib(size_in), mib(size_out), size_out / max(1, size_in),
                   katakana_share(sizes.get(c))), "",
               table(["command", "median", "mean ± σ", "min", "runs", "MiB/s in",
                      "× hwkref", "× limit"], rows), ""]
        if any("ratio" in res[n] for n in res):
            md += ["† Timed once in each of the first %s rounds below, in turn "
                   "with hwkref and the copy limit, without a shell; its *× hwkref* "
                   "and *× limit* are the medians of its ratios to their times in "
                   "the same rounds." % side[c].get("peer rounds", "?"), ""]
        if c in side:
            x = side[c]
            md += ["Side by side, %d rounds of hwkref and the copy limit in turn: "
                   "medians %s and %s; the median of the rounds' ratios is **%.2f×**." % (
                       len(x["ratios"]), ms(x["median"]["hwkref"]),
                       ms(x["median"]["copy limit"]), x["ratio"])
                   + (" Held to the AVX2 path, in the same rounds: median %s, "
                      "**%.2f×**." % (ms(x["median"][SUBJECT_AVX2]), x["ratio avx2"])
                      if "ratio avx2" in x else ""), ""]
        groups.append((c, {n: res[n]["ratio"]["copy limit"] if "ratio" in res[n]
                           else res[n]["median"] / lim for n in ORDER if n in res}))

    # ---- the conversion alone
    md += ["## The conversion alone", ""]
    if kernel is None:
        md += ["The kernel benchmark was not run (run.sh found no "
               "`bench/hwkref_kernel_bench` as new as the program).", ""]
    else:
        shown = [p for p in KERNEL_PATHS if any(p in v for v in kernel.values())]
        # The shapes of text that the benchmark makes itself, after the corpora.
        extra = sorted(c for c in kernel if c not in corpora)
        both = "avx2" in shown and "avx512" in shown
        md += ["`bench/hwkref_kernel_bench`: the first MiB of each corpus, cut at a "
               "line end, held in memory and converted as the program converts "
               "its input, in pieces of at most 65,535 bytes, into the real output "
               "stream, whose writes are dropped without a system call, through "
               "each path this processor has; *bytes* "
               "is the byte-wise copy alone. Figures are **GB/s of input, 10^9 bytes "
               "a second** (not GiB/s) of the benchmark thread's CPU time, one core, "
               "the median of %s repetitions run in random order so that the paths "
               "are measured side by side; the program takes **%s**." % (
                   meta.get("kernel_reps", "?"), meta.get("path", "?"))
               + (" *%s* is a MiB of short katakana lines that the benchmark "
                  "makes itself, a name of one to six half-width katakana a "
                  "line, as no corpus has." % ", ".join(extra) if extra else "")
               + (" *avx2 / avx512* is the ratio of those two paths' figures."
                  if both else ""), "",
               table(["corpus"] + shown + (["avx2 / avx512"] if both else []),
                     [(c,) + tuple("%.2f" % (kernel[c][p] / 1e9) if p in kernel.get(c, {})
                                   else "" for p in shown)
                      + (("%.2f" % (kernel[c]["avx2"] / kernel[c]["avx512"])
                          if {"avx2", "avx512"} <= kernel[c].keys() else "",)
                         if both else ())
                      for c in corpora + extra if c in kernel]), ""]

    # ---- the NEON path's instructions, counted on another machine
    counts = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "instruction_counts.md")
    if os.path.exists(counts):
        with open(counts) as f:
            md += [f.read()]

    # ---- the verdicts on the input, counted by false_notes.py
    verdicts = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "verdicts.md")
    if os.path.exists(verdicts):
        with open(verdicts) as f:
            md += [f.read()]

    # ---- start-up
    cat = startup["cat"]["median"]
    md += ["## Start-up, 1 KiB input", "",
           "Whole-process time of one run on a 1 KiB prose file, written to a file. "
           "A process this short is below what hyperfine's shell correction resolves, "
           "so each of the %d timed runs is a shell loop of %d invocations; the "
           "figures are per invocation (fork, exec, run, exit, wait)." % (
               len(startup["cat"]["times"]), per_run), "",
           table(["command", "median", "mean ± σ", "min", "× cat"],
                 [(n, ms(startup[n]["median"]),
                   "%s ± %s" % (ms(startup[n]["mean"]), ms(startup[n]["stddev"] or 0.0)),
                   ms(startup[n]["min"]), ratio(startup[n]["median"] / cat))
                  for n in (SUBJECT, "cat")]), ""]

    # ---- 1 KiB and empty inputs, one process a run
    if tiny:
        b = len(next(iter(tiny.values())))
        md += ["## 1 KiB and empty inputs, one process a run, to /dev/null", "",
               "hyperfine's own timing of each process (`-N`, no shell of its own), "
               "`sh -c 'exec hwkref < IN > /dev/null 2>/dev/null'` against the same "
               "with cat: hyperfine 1.15 gives a command only /dev/null as its "
               "input, and the start of hyperfine's shell, which it measures apart "
               "and takes away, is a large part of a run this short (on a loaded "
               "machine that correction took some medians below zero). The start of "
               "sh, the same in both, stays in their times, so the ratio is nearer "
               "1 than the programs' own; *hwkref − cat* is the median of the "
               "batches' differences. For /dev/null the programs run alone. %s "
               "batches of %s runs of each after %s warm-up runs, the two in turn, "
               "the order reversed every other batch. The medians are of all the "
               "runs; *× cat* is the median of the batches' ratios of medians, each "
               "batch's given after it." % (
                   b, meta.get("tiny_runs", "?"), meta.get("tiny_warmup", "?")), "",
               table(["input", "hwkref", "cat", "× cat", "batches", "hwkref − cat"],
                     [(TINY_INPUTS[k], ms(h), ms(c), ratio(q),
                       ", ".join("%.2f" % x for x in qs), "%+.3f ms" % (1e3 * d))
                      for k, (h, c, q, qs, d) in tiny_st.items()],
                     ["l", "r", "r", "r", "l", "r"]), ""]
    if pairs:
        md += ["The same without a shell (`bench/start_side_by_side.py`): each "
               "round starts hwkref and cat one after the other, the order reversed "
               "every other round, by posix_spawn with the input and /dev/null "
               "opened for the child, and times each to the end of its wait4; "
               "*× cat* is the median of the rounds' ratios, *CPU* the median of "
               "each process's user and system time. These ratios are the firmer: "
               "each pair's runs are a millisecond apart.", "",
               table(["input", "pairs", "hwkref", "cat", "× cat", "CPU, hwkref",
                      "CPU, cat"],
                     [(TINY_INPUTS[k], len(x["runs"]["cat"]), ms(x["median"]["hwkref"]),
                       ms(x["median"]["cat"]), "%.3f×" % x["ratio"],
                       ms(x["cpu"]["hwkref"]), ms(x["cpu"]["cat"]))
                      for k, x in pairs.items()],
                     ["l", "r", "r", "r", "r", "r", "r"]), ""]
    profile = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "start_profile.md")
    if os.path.exists(profile):
        with open(profile) as f:
            md += [f.read()]
    counts = read_strace(os.path.join(r, "strace-count.txt"))
    calls = read_strace(os.path.join(r, "strace-hwkref.txt"))
    cat_calls = read_strace(os.path.join(r, "strace-cat.txt"))
    if counts and calls:
        own = [line for line in calls if not line.startswith("+++")]
        md += ["## System calls, 1 KiB input to /dev/null", "",
               "`strace -f -c` and `strace -f -s 0 -o` of `hwkref < small.sjis > "
               "/dev/null` (%s), a run that writes no message: %d calls in all%s. "
               "The first are the dynamic loader's and the C library's start." % (
                   meta.get("strace", "strace"), len(own),
                   "; cat makes %d on the same input" % len(
                       [l for l in cat_calls if not l.startswith("+++")])
                   if cat_calls else ""), "",
               "```", *[l for l in counts if l.strip()], "```", "",
               "```", *calls, "```", ""]

    # ---- RSS
    names = [n for n in ORDER if any(n in v for v in rss.values())]
    md += ["## Peak resident set size", "",
           "GNU time `%M` in KiB: hwkref's and cat's the largest of three runs, the "
           "peers' of one. The perl one-liner holds the whole input, and its "
           "output, at once.", "",
           table(["input"] + names,
                 [(c + ".sjis",) + tuple(str(rss[c].get(n, "")) for n in names)
                  for c in corpora + ["small"] if c in rss]), ""]
    if "cat" in rss.get("small", {}):
        md += ["cat on the 1 KiB input: %d KiB." % rss["small"]["cat"], ""]

    # ---- commands
    md += ["## Commands", "",
           "`IN` is the corpus, `OUT` the output file.", "", "```sh",
           "hwkref < IN > OUT",
           "hwkref < IN > OUT          # built with -DHWKREF_WIDEST_PATH=avx2",
           meta.get("perl_cmd", "perl -e '%s'" % meta.get("perl_code", "")) + " < IN > OUT",
           "nkf -S -s -Lw < IN > OUT   # input given as Shift-JIS",
           "nkf -s -Lw < IN > OUT      # guesses the input encoding",
           "unix2dos -f < IN > OUT     # -f: convert even what looks binary",
           "iconv -f CP932 -t UTF-8 < IN > OUT",
           "dd bs=64K status=none < FILE_AS_LARGE_AS_HWKREFS_OUTPUT > OUT",
           "```", "",
           "Only hwkref and the perl one-liner do this job, and they write the same "
           "bytes. The one-liner reads the whole input at once and replaces runs of "
           "double-byte pairs and runs of half-width katakana, the latter from a "
           "table: the fastest way found. One substitution for each pair or "
           "katakana, a line at a time, took 0.95 times its CPU time on ascii and "
           "2.1 to 3.3 times on manpages, hankaku and prose (16 MiB of each, the "
           "least of 3 runs).", "",
           "nkf does the nearest job, the one it is used for on such text: `-S` "
           "reads Shift-JIS (without it nkf guesses the encoding), `-s` writes "
           "Shift-JIS, `-Lw` ends every line with CR LF, and by default (`-X`) each "
           "half-width katakana becomes a full-width one of 2 bytes, a voiced or "
           "semi-voiced mark joining the katakana before it (ｶﾞ becomes ガ). So its "
           "output is not hwkref's: it has no references, a lone CR becomes CR LF "
           "instead of being dropped, it reads on past 0x1A, it decodes MIME "
           "encoded-words (`=?ISO-2022-JP?B?…?=`), it takes 0xA0 for a single byte "
           "and drops 0xFD-0xFF with the byte after. On text without half-width "
           "katakana, CR or 0x1A, such as the manpages corpus, its output is "
           "hwkref's byte for byte.", "",
           "unix2dos and iconv each do a part of the job: unix2dos only adds CRs "
           "(`-f`, since it takes a file with control characters, as some manual "
           "pages have, for binary and leaves it alone); iconv transcodes to UTF-8 "
           "and adds no CRs. They are there as general-purpose tools that do "
           "less.", ""]

    if checks:
        md += ["## Output check", "",
               "Before anything is timed, hwkref's output for each whole input is "
               "compared byte for byte with that of `hwkref_model`, the byte-at-a-time "
               "model of the rules that the tests hold the program to "
               "(`tests/model.h`), and the perl one-liner's output with hwkref's and "
               "with `bench/reference_filter.py` (a slow model in Python) on the first "
               "MiB of each input. The inputs are the corpora, the 1 KiB input and a "
               "short file of edge cases (CR inside a pair, lead byte before LF, "
               "0x1A). A difference, given as the offset of the first output byte that "
               "differs, stops the run before any timing.", "",
               table(["input", "hwkref vs model", "perl vs hwkref",
                      "perl vs reference_filter.py"],
                     [tuple(row) for row in checks], ["l", "l", "l", "l"]), ""]

    md += ["Run parameters: hyperfine's warm-up runs %s, timed runs per command %s; "
           "side by side, %s rounds, the perl one-liner and nkf in the first %s; "
           "corpora of %s MiB each from `bench/make_corpora.py` (%s)." % (
               meta.get("warmup"), meta.get("runs"), meta.get("side_rounds"),
               meta.get("peer_rounds"), meta.get("mib"),
               meta.get("corpus_stamp", "?")), ""]

    os.makedirs(args.out, exist_ok=True)
    chart(groups, os.path.join(args.out, "results.svg"))
    with open(os.path.join(args.out, "RESULTS.md"), "w") as f:
        f.write("\n".join(md))
    print("wrote %s and %s" % (os.path.join(args.out, "RESULTS.md"),
                               os.path.join(args.out, "results.svg")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
