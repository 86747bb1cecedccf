#!/usr/bin/env python3
"""What uchardet would make of the inputs false_notes.py judges.

    uchardet_notes.py PROGRAM_DIR [CORPUS...]

PROGRAM_DIR is a build folder configured with -DHWKREF_BUILD_BENCHMARKS=ON,
which holds hwkref and bench/hwkref_false_notes; the CORPUS files (default:
the corpora in bench/data) are Shift-JIS. Needs libuchardet (Debian:
libuchardet0, or libuchardet-dev), run through ctypes.

The sets of inputs are false_notes.py's, each sampled down to SAMPLE inputs
at most. Each input is cut as the program cuts what it judges (at the
first 0x1A, and to its first 64 KiB) and given to uchardet whole, as a
program that used it would: a new detector, the data, its end, the answer.
The answer stands for a verdict:

    SHIFT_JIS, ASCII, or none    none: converted as Shift-JIS
    UTF-8                        UTF-8
    UTF-16, UTF-16LE, UTF-16BE   UTF-16
    EUC-JP                       EUC-JP
    anything else                other: wrong on any of these inputs

The program's own judgement is run on the same samples: the table ends
with how many inputs of each set got the right verdict from uchardet
(right) and from the program (hwkref). Then come the most common "other"
answers; uchardet's answer on the first 64 KiB of each corpus, and what
one judgement of it costs: uchardet's time within this process, and the
instructions run by uchardet and by the program's judgement, counted by
callgrind when valgrind is installed; and whole runs of hwkref and cat on
that file, against the uchardet command, by hyperfine when it is
installed.
"""
import collections
import ctypes
import ctypes.util
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from false_notes import default_corpora, input_sets, write_inputs

SAMPLE = 20000
JUDGED_SIZE = 64 * 1024  # as filter/verdict.h
VERDICTS = ["none", "UTF-8", "UTF-16", "EUC-JP", "other"]


def load_uchardet():
    lib = ctypes.CDLL(ctypes.util.find_library("uchardet")
                      or "libuchardet.so.0")
    lib.uchardet_new.restype = ctypes.c_void_p
    lib.uchardet_new.argtypes = []
    lib.uchardet_handle_data.restype = ctypes.c_int
    lib.uchardet_handle_data.argtypes = [
        ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.uchardet_data_end.restype = None
    lib.uchardet_data_end.argtypes = [ctypes.c_void_p]
    lib.uchardet_get_charset.restype = ctypes.c_char_p
    lib.uchardet_get_charset.argtypes = [ctypes.c_void_p]
    lib.uchardet_delete.restype = None
    lib.uchardet_delete.argtypes = [ctypes.c_void_p]
    return lib


def detect(lib, data):
    """Returns uchardet's answer for `data`, "" for none."""
    handle = lib.uchardet_new()
    lib.uchardet_handle_data(handle, data, len(data))
    lib.uchardet_data_end(handle)
    charset = lib.uchardet_get_charset(handle).decode("ascii")
    lib.uchardet_delete(handle)
    return charset


def verdict_of(charset):
    if charset in ("", "ASCII", "SHIFT_JIS"):
        return "none"
    if charset in ("UTF-16", "UTF-16LE", "UTF-16BE"):
        return "UTF-16"
    if charset in ("UTF-8", "EUC-JP"):
        return charset
    return "other"


def judged(data):
    """Returns the bytes the program judges of an input `data`."""
    end = data.find(b"\x1a")
    return data[:end if end >= 0 else len(data)][:JUDGED_SIZE]


def right_verdicts(name):
    """Returns the verdicts that are right on the set `name`: uchardet's,
    and the program's as hwkref_false_notes names them."""
    for label in ("UTF-8", "EUC-JP", "UTF-16LE", "UTF-16BE"):
        if name.startswith(label + "_"):
            return ("UTF-16" if label.startswith("UTF-16") else label), label
    return "none", "none"


def sample(name, inputs):
    if len(inputs) <= SAMPLE:
        return inputs
    keep = sorted(random.Random(name).sample(range(len(inputs)), SAMPLE))
    return [inputs[k] for k in keep]


def program_counts(tool, files):
    """Returns, for each file, the counts of the program's verdicts."""
    out = subprocess.run([tool, *files], check=True, capture_output=True,
                         text=True).stdout.splitlines()
    heads = out[0].split()[2:]
    counts = {}
    for row in out[1:]:
        cells = row.split()
        counts[cells[0]] = dict(zip(heads, map(int, cells[2:])))
    return counts


def best_time(run, repeat):
    """Returns the shortest of `repeat` runs of `run`, in seconds: the one
    least held up by other work on the machine."""
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def instructions(command, functions, folder):
    """Returns the instructions that `command` runs within `functions`
    and what they call, counted by callgrind, or None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    args = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" +
            os.path.join(folder, "callgrind.out")]
    args += ["--toggle-collect=" + f for f in functions]
    err = subprocess.run(args + command, check=True, capture_output=True,
                         text=True).stderr
    return int(re.search(r"Collected : (\d+)", err).group(1))


def judgement_costs(lib, tool, corpora, folder):
    """Prints uchardet's answer on the first 64 KiB of each corpus, and
    what one judgement of it costs: uchardet's time within this process,
    and the instructions that uchardet and the program's judgement run.
    The program's judgement takes too little time to be timed apart from
    the reading of its input on a busy machine; instructions are counted
    the same however busy it is."""
    print("\nthe first 64 KiB of each corpus, one judgement: uchardet's "
          "answer, its time (us, fastest of 50), and instructions")
    print("%-20s %-14s %10s %14s %14s" % (
        "corpus", "uchardet", "time", "uchardet", "hwkref"))
    for corpus in corpora:
        with open(corpus, "rb") as f:
            start = judged(f.read(JUDGED_SIZE))
        answer = detect(lib, start) or "(none)"
        theirs = best_time(lambda: detect(lib, start), 50)
        path = os.path.join(folder, "start.txt")
        with open(path, "wb") as f:
            f.write(start)
        framed = os.path.join(folder, "start.framed")
        write_inputs(framed, [start])
        counts = [
            instructions(["uchardet", path], ["uchardet_handle_data",
                                               "uchardet_data_end"], folder),
            instructions([tool, framed], ["hwkref::judge_start*"], folder)]
        name = os.path.basename(corpus)[:-len(".sjis")]
        print("%-20s %-14s %10.1f" % (name, answer, theirs * 1e6) +
              "".join(" %14s" % ("-" if n is None else "{:,}".format(n))
                      for n in counts))


def run_times(build, corpora, folder):
    """Prints the time of whole runs on the first 64 KiB of each corpus:
    the program, which judges it, against cat, and the uchardet command.
    Each run is started by sh, which reads the file in for the program and
    for cat."""
    hwkref = os.path.join(build, "hwkref")
    names = ["hwkref", "cat", "uchardet"]
    hyperfine = shutil.which("hyperfine")
    print("\nwhole runs on the first 64 KiB of each corpus (ms, median), "
          + ("by hyperfine" if hyperfine else "by a Python loop"))
    print("%-20s" % "corpus" + "".join(" %10s" % n for n in names))
    for corpus in corpora:
        path = os.path.join(folder, "start.txt")
        with open(corpus, "rb") as f:
            data = f.read(JUDGED_SIZE)
        with open(path, "wb") as f:
            f.write(data)
        commands = ["%s < %s > /dev/null" % (hwkref, path),
                    "cat < %s > /dev/null" % path,
                    "uchardet %s > /dev/null" % path]
        if hyperfine:
            report = os.path.join(folder, "hyperfine.json")
            args = [hyperfine, "-N", "--warmup", "10", "--min-runs", "200",
                    "--export-json", report, "--style", "none"]
            for command in commands:
                args.append("sh -c '%s'" % command)
            subprocess.run(args, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            with open(report) as f:
                medians = [r["median"] for r in json.load(f)["results"]]
        else:
            medians = []
            for command in commands:
                times = []
                for _ in range(200):
                    start = time.perf_counter()
                    subprocess.run(["sh", "-c", command], check=True)
                    times.append(time.perf_counter() - start)
                medians.append(statistics.median(times))
        name = os.path.basename(corpus)[:-len(".sjis")]
        print("%-20s" % name + "".join(" %10.3f" % (m * 1e3)
                                       for m in medians))


def main():
    build = sys.argv[1]
    corpora = sys.argv[2:] or default_corpora()
    tool = os.path.join(build, "bench", "hwkref_false_notes")
    lib = load_uchardet()
    others = {}
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        files = []
        for name, inputs in input_sets(corpora):
            inputs = sample(name, inputs)
            path = os.path.join(folder, name)
            write_inputs(path, inputs)
            files.append(path)
            counts = collections.Counter()
            other = collections.Counter()
            for data in inputs:
                charset = detect(lib, judged(data))
                counts[verdict_of(charset)] += 1
                if verdict_of(charset) == "other":
                    other[charset] += 1
            rows.append((name, len(inputs), counts))
            others[name] = other
        program = program_counts(tool, files)

        print("%-36s %7s" % ("inputs (uchardet)", "count"), end="")
        for verdict in VERDICTS:
            print(" %7s" % verdict, end="")
        print(" %8s %8s" % ("right", "hwkref"))
        for name, count, counts in rows:
            theirs, ours = right_verdicts(name)
            print("%-36s %7d" % (name, count), end="")
            for verdict in VERDICTS:
                print(" %7d" % counts[verdict], end="")
            print(" %8d %8d" % (counts[theirs], program[name][ours]))

        print("\nmost common other answers")
        for name, other in others.items():
            if other:
                print("%-36s %s" % (name, ", ".join(
                    "%s %d" % pair for pair in other.most_common(4))))

        judgement_costs(lib, tool, corpora, folder)
        run_times(build, corpora, folder)


if __name__ == "__main__":
    main()
