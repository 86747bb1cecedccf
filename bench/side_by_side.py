#!/usr/bin/env python3
"""Time hwkref and the copy limit side by side, in turn, on one corpus.

    side_by_side.py ROUNDS HWKREF INPUT LIMIT_FILE OUTPUT JSON [HWKREF_AVX2]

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
"""
import json
import os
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
    if len(sys.argv) not in (7, 8):
        sys.exit(__doc__.split("\n\n")[1])
    rounds, hwkref, source, limit, output, path = sys.argv[1:7]
    commands = {"hwkref": ([hwkref], source),
                "copy limit": (["dd", "bs=64K", "status=none"], limit)}
    if len(sys.argv) == 8:
        commands["hwkref, AVX2 path"] = ([sys.argv[7]], source)
    runs = {name: [] for name in commands}
    for n in range(int(rounds)):
        order = list(commands) if n % 2 == 0 else list(reversed(commands))
        for name in order:
            timed(*commands[name], output)
            runs[name].append(timed(*commands[name], output))
    os.unlink(output)

    def ratios(name):
        return [a["wall"] / b["wall"]
                for a, b in zip(runs[name], runs["copy limit"])]

    result = {"runs": runs, "ratios": ratios("hwkref"),
              "ratio": statistics.median(ratios("hwkref")),
              "median": {name: statistics.median(r["wall"] for r in rs)
                         for name, rs in runs.items()}}
    if "hwkref, AVX2 path" in runs:
        result["ratio avx2"] = statistics.median(ratios("hwkref, AVX2 path"))
    with open(path, "w") as f:
        json.dump(result, f, indent=1)
    print("  side by side, %s rounds: hwkref %.1f ms, copy limit %.1f ms, "
          "median of the rounds' ratios %.2f×%s" % (
              rounds, 1e3 * result["median"]["hwkref"],
              1e3 * result["median"]["copy limit"], result["ratio"],
              "; AVX2 path %.1f ms, %.2f×" % (
                  1e3 * result["median"]["hwkref, AVX2 path"],
                  result["ratio avx2"]) if "ratio avx2" in result else ""))


if __name__ == "__main__":
    main()
