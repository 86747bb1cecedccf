#!/usr/bin/env python3
"""Time hwkref and the copy limit side by side, in turn, on one corpus.

    side_by_side.py ROUNDS HWKREF INPUT LIMIT_FILE OUTPUT JSON [HWKREF_AVX2]
                    [--peer-rounds K] [--peer NAME=COMMAND]...

Each round runs `HWKREF < INPUT > OUTPUT` twice, then `dd bs=64K <
LIMIT_FILE > OUTPUT` twice (and HWKREF_AVX2, the program held to its AVX2
path, twice when it is given), in turn, the order reversed every other round,
with no shell between, and times the second run of each: the output file is
removed before each run, outside the timing. On a shared or virtual machine
the speed drifts from minute to minute, so runs far apart in time cannot be
compared; runs made one after the other can. A run right after the other
command's is slower, whichever it is (as the page cache settles from one
file's writes to the other's), so each command is timed after a run of its
own, as a run of many would be. The ratio is the median over the rounds of
each round's hwkref time over its copy-limit time. JSON gets every timed
run's wall, user and system time.

Each --peer (COMMAND split as a shell would, run without one) is run once
in each of the first K rounds (--peer-rounds, default all of them), in turn
with the others: the tools that do the job, or the nearest one, take
seconds a run, where a run before of their own would change nothing but
the time the whole takes. Its ratios to hwkref (and to the AVX2 path's and
the copy limit's) are medians over those rounds of the ratio within each.
"""
import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
import time


def timed(command, source, output):
    """Runs `command` from `source` into a new `output`; returns its wall,
    user and system seconds."""
    if os.path.exists(output):
        os.unlink(output)
    with open(source, "rb") as stdin, open(output, "wb") as stdout:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=stdin, stdout=stdout)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit("side_by_side.py: %s failed (status %d)" % (command[0], status))
    return {"wall": wall, "user": usage.ru_utime, "system": usage.ru_stime}


def main():
    ap = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    ap.add_argument("rounds", type=int)
    ap.add_argument("hwkref")
    ap.add_argument("source")
    ap.add_argument("limit")
    ap.add_argument("output")
    ap.add_argument("path")
    ap.add_argument("hwkref_avx2", nargs="?")
    ap.add_argument("--peer", action="append", default=[], metavar="NAME=COMMAND")
    ap.add_argument("--peer-rounds", type=int, metavar="K")
    args = ap.parse_args()
    rounds, source, output = args.rounds, args.source, args.output
    commands = {"hwkref": ([args.hwkref], source),
                "copy limit": (["dd", "bs=64K", "status=none"], args.limit)}
    if args.hwkref_avx2:
        commands["hwkref, AVX2 path"] = ([args.hwkref_avx2], source)
    peers = {}
    for p in args.peer:
        name, _, command = p.partition("=")
        peers[name] = (shlex.split(command), source)
    peer_rounds = min(rounds, args.peer_rounds if args.peer_rounds is not None else rounds)
    runs = {name: [] for name in commands}
    peer_runs = {name: [] for name in peers}
    for n in range(rounds):
        order = list(commands) + (list(peers) if n < peer_rounds else [])
        if n % 2:
            order.reverse()
        for name in order:
            if name in peers:
                peer_runs[name].append(timed(*peers[name], output))
            else:
                timed(*commands[name], output)
                runs[name].append(timed(*commands[name], output))
    os.unlink(output)

    def ratios(name, base="copy limit", of=runs):
        return [a["wall"] / b["wall"] for a, b in zip(of[name], runs[base])]

    result = {"runs": runs, "ratios": ratios("hwkref"),
              "ratio": statistics.median(ratios("hwkref")),
              "median": {name: statistics.median(r["wall"] for r in rs)
                         for name, rs in runs.items()}}
    if "hwkref, AVX2 path" in runs:
        result["ratio avx2"] = statistics.median(ratios("hwkref, AVX2 path"))
    if peers:
        result["peer rounds"] = peer_rounds
        result["peers"] = {
            name: {"runs": rs,
                   "median": statistics.median(r["wall"] for r in rs),
                   # The peer's time over each of the others' in the same
                   # round, median over the rounds.
                   "ratio": {base: statistics.median(ratios(name, base, peer_runs))
                             for base in runs}}
            for name, rs in peer_runs.items()}
    with open(args.path, "w") as f:
        json.dump(result, f, indent=1)
    print("  side by side, %s rounds: hwkref %.1f ms, copy limit %.1f ms, "
          "median of the rounds' ratios %.2f×%s" % (
              rounds, 1e3 * result["median"]["hwkref"],
              1e3 * result["median"]["copy limit"], result["ratio"],
              "; AVX2 path %.1f ms, %.2f×" % (
                  1e3 * result["median"]["hwkref, AVX2 path"],
                  result["ratio avx2"]) if "ratio avx2" in result else ""))
    for name, x in result.get("peers", {}).items():
        print("    %s, %d rounds: %.0f ms, %.1f× hwkref" % (
            name, peer_rounds, 1e3 * x["median"], x["ratio"]["hwkref"]))


if __name__ == "__main__":
    main()
