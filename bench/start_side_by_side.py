#!/usr/bin/env python3
"""Time hwkref and cat on a small input, one process after the other.

    start_side_by_side.py PAIRS INPUT JSON HWKREF [CAT]

Each of PAIRS rounds starts `HWKREF < INPUT > /dev/null 2>/dev/null` and
`CAT` (default /usr/bin/cat) the same way, one after the other, the order
reversed every other round, with no shell: posix_spawn with the files
opened for the child, then wait4. A process this short takes about a
millisecond, most of it exec and the dynamic loader, and a shared machine's
speed drifts from second to second, so only runs made next to each other
compare; the ratio is the median over the rounds of each round's hwkref time
over its cat time. JSON gets every run's wall time and its user and system
time, and the medians. hwkref's status 1 (a note on standard error, as for
UTF-8 input) is allowed.
"""
import json
import os
import statistics
import sys
import time


def run(argv, source):
    actions = [(os.POSIX_SPAWN_OPEN, 0, source, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):
        sys.exit("start_side_by_side.py: %s ended with %d" % (argv[0], code))
    return {"wall": wall, "user": usage.ru_utime, "system": usage.ru_stime}


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__.split("\n\n")[1])
    pairs, source, path, hwkref = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    commands = {"hwkref": [hwkref],
                "cat": [sys.argv[5] if len(sys.argv) == 6 else "/usr/bin/cat"]}
    runs = {name: [] for name in commands}
    for n in range(pairs):
        order = list(commands) if n % 2 == 0 else list(reversed(commands))
        for name in order:
            runs[name].append(run(commands[name], source))
    ratios = [a["wall"] / b["wall"] for a, b in zip(runs["hwkref"], runs["cat"])]
    result = {"runs": runs, "ratio": statistics.median(ratios),
              "median": {name: statistics.median(r["wall"] for r in rs)
                         for name, rs in runs.items()},
              "cpu": {name: statistics.median(r["user"] + r["system"] for r in rs)
                      for name, rs in runs.items()}}
    with open(path, "w") as f:
        json.dump(result, f)
    print("  %s, %d pairs in turn: hwkref %.3f ms, cat %.3f ms, median of the "
          "pairs' ratios %.3f×" % (os.path.basename(source), pairs,
                                   1e3 * result["median"]["hwkref"],
                                   1e3 * result["median"]["cat"], result["ratio"]))


if __name__ == "__main__":
    main()
