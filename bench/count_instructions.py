#!/usr/bin/env python3
"""Count the guest instructions that a path of the converter executes per
byte of input, under qemu-user: a measure of its work on a processor that
is not here, not a time.

    count_instructions.py BUILD_DIR CORPUS.sjis... [--paths P,Q] [--profile N]

BUILD_DIR is a cross build with -DHWKREF_BUILD_BENCHMARKS=ON (by default of
the linux-arm64 preset), whose bench/hwkref_convert_passes converts the
first MiB of a corpus, cut at a line end, as the kernel benchmark does.
Each path (default: neon,portable) is run on each corpus twice under
qemu's `-d in_asm,exec,nochain` log, once converting the sample and once
converting nothing; the difference of the two runs' instructions, over the
sample's bytes, is the conversion's own. The log gives each translated
block's instructions (in_asm) and, with chaining off, a line for each time
a block runs (exec).

--profile N also prints, for each run, the N blocks that take the most of
the conversion's instructions, with their function, address and
instructions, to show where a path spends them.

--emulator gives the qemu-user command (default: qemu-aarch64 with the
cross compiler's libraries, as cmake/linux-cross.cmake runs the tests).

--markdown FILE also writes the table, with what it was made from, as a
section that bench/report.py puts into RESULTS.md: bench/instruction_counts.md
is the one it takes. The target holds the first path to at most a third of
the second's instructions on every corpus.
"""
import argparse
import collections
import glob
import os
import re
import shlex
import subprocess
import sys

SAMPLE_BYTES = 1 << 20  # as bench/convert_text.h
TARGET_SHARE = 1 / 3  # of the second path's instructions, at most
EMULATOR = ("qemu-aarch64 -L /usr/aarch64-linux-gnu "
            "-E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib")


def sample_size(path):
    """Returns the bytes of the sample that hwkref_convert_passes takes."""
    with open(path, "rb") as f:
        text = f.read(SAMPLE_BYTES)
    line_end = text.rfind(b"\n")
    return len(text) if line_end < 0 else line_end + 1


class Block:
    """A translated block: where it starts, its function, its
    instructions, and how often it ran."""

    def __init__(self, pc, function, instructions):
        self.pc = pc
        self.function = function
        self.instructions = instructions
        self.runs = 0


def run_blocks(command):
    """Runs `command` under qemu's log and returns its blocks, by the key of
    their exec lines."""
    process = subprocess.Popen(command, stderr=subprocess.PIPE)
    blocks = {}
    pending = None  # the block whose in_asm lines are being read
    for line in process.stderr:
        if line.startswith(b"Trace "):
            key = line[line.index(b"[") + 1:line.index(b"]")]
            block = blocks.get(key)
            if pending is not None:
                # A block is logged when it is translated, just before it
                # first runs; a block translated anew replaces the old one.
                pc = int(key.split(b"/")[1], 16)
                if pc == pending.pc:
                    block = blocks[key] = pending
                pending = None
            if block is None:
                raise SystemExit("an exec line without its block: %r" % line)
            block.runs += 1
        elif line.startswith(b"IN:"):
            function = line[3:].strip().decode(errors="replace") or "?"
            pending = Block(None, function, [])
        elif pending is not None and line.startswith(b"0x"):
            address, _, text = line.partition(b":")
            if pending.pc is None:
                pending.pc = int(address, 16)
            pending.instructions.append(text.strip().decode(errors="replace"))
    if process.wait() != 0:
        raise SystemExit("%s failed: status %d"
                         % (" ".join(command), process.returncode))
    return blocks


def executed(blocks):
    """Returns the instructions that `blocks` executed in all."""
    return sum(b.runs * len(b.instructions) for b in blocks.values())


def readable(function):
    """Returns the name of a function as a person reads it: demangled by
    c++filt where there is one, without the arguments of its templates."""
    try:
        function = subprocess.run(["c++filt", function], capture_output=True,
                                  text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return function
    name, depth = "", 0
    for c in function:
        depth += c == "<"
        if depth == 0:
            name += c
        depth -= c == ">"
    return name


def print_profile(label, converting, baseline, size, count):
    """Prints the `count` blocks that take most of the conversion's
    instructions: those of `converting` less those of `baseline`."""
    # The same code at the same place is the same block in both runs.
    before = collections.Counter()
    for b in baseline.values():
        before[(b.pc, len(b.instructions))] += b.runs * len(b.instructions)
    costs = collections.Counter()
    for b in converting.values():
        costs[(b.pc, len(b.instructions))] += b.runs * len(b.instructions)
    costs.subtract(before)
    first = {(b.pc, len(b.instructions)): b for b in converting.values()}
    total = sum(costs.values())
    print("\n%s: %.3f instructions a byte; the blocks that take most:"
          % (label, total / size))
    for key, cost in costs.most_common(count):
        b = first[key]
        print("  %6.3f a byte  %5.1f%%  %s at %#x, %d instructions, run %d times"
              % (cost / size, 100 * cost / total, readable(b.function), b.pc,
                 len(b.instructions), b.runs))
        for text in b.instructions:
            print("        " + text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("corpora", nargs="+")
    parser.add_argument("--paths", default="neon,portable")
    parser.add_argument("--profile", type=int, default=0)
    parser.add_argument("--emulator", default=EMULATOR)
    parser.add_argument("--markdown")
    args = parser.parse_args()
    program = os.path.join(args.build_dir, "bench", "hwkref_convert_passes")
    if not os.access(program, os.X_OK):
        raise SystemExit("no %s: configure the build with "
                         "-DHWKREF_BUILD_BENCHMARKS=ON" % program)
    emulator = shlex.split(args.emulator) + ["-d", "in_asm,exec,nochain"]
    paths = args.paths.split(",")

    rows = []
    for corpus in args.corpora:
        size = sample_size(corpus)
        name = os.path.basename(corpus).rsplit(".", 1)[0]
        per_byte = []
        for path in paths:
            runs = [run_blocks(emulator + [program, path, str(passes), corpus])
                    for passes in (0, 1)]
            per_byte.append((executed(runs[1]) - executed(runs[0])) / size)
            if args.profile:
                print_profile("%s on %s" % (path, name), runs[1], runs[0],
                              size, args.profile)
        rows.append((name, size, per_byte))
        print("%s: %s" % (name, ", ".join(
            "%s %.3f" % (p, n) for p, n in zip(paths, per_byte))),
              file=sys.stderr, flush=True)

    table = markdown_table(paths, rows)
    print("\n" + table)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(section(args, program, paths, table))


def markdown_table(paths, rows):
    """Returns the instructions per byte of each path on each corpus as a
    Markdown table; with two paths, their ratio and the target too."""
    header = ["corpus", "sample bytes"] + paths
    if len(paths) == 2:
        header += ["%s / %s" % tuple(paths), "at most 1/3"]
    lines = ["| " + " | ".join(header) + " |",
             "|---|" + "---:|" * (len(header) - 1)]
    for name, size, per_byte in rows:
        cells = [name, "{:,}".format(size)] + ["%.3f" % n for n in per_byte]
        if len(paths) == 2:
            share = per_byte[0] / per_byte[1]
            cells += ["%.2f" % share, "met" if share <= TARGET_SHARE else
                      "**not met**"]
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n"


def first_line(command):
    """Returns the first line `command` prints, or "?"."""
    try:
        out = subprocess.run(command, capture_output=True, text=True).stdout
    except OSError:
        return "?"
    return out.splitlines()[0] if out else "?"


def section(args, program, paths, table):
    """Returns the table as a section of RESULTS.md, with what it was made
    from."""
    # A toolchain file names the compiler outside the cache: CMake records
    # it among its files.
    compiler = "?"
    found = glob.glob(os.path.join(args.build_dir, "CMakeFiles", "*",
                                   "CMakeCXXCompiler.cmake"))
    if found:
        with open(found[0]) as f:
            m = re.search(r'set\(CMAKE_CXX_COMPILER "([^"]+)"\)', f.read())
        if m:
            compiler = first_line([m[1], "--version"])
    bench_dir = os.path.dirname(os.path.abspath(__file__))
    commit = first_line(["git", "-C", bench_dir, "describe", "--always",
                         "--dirty"])
    corpora = " ".join(os.path.basename(c) for c in args.corpora)
    return "\n".join([
        "## Instructions per byte under emulation, 64-bit Arm",
        "",
        "These are counts of executed instructions, not times: no Arm machine "
        "is at hand. `bench/count_instructions.py` runs `%s` of the arm64 "
        "build under qemu-user's log of translated blocks (`-d "
        "in_asm,exec,nochain`) and sums the instructions of every block each "
        "time it runs. Each path converts the first MiB of each corpus, cut at "
        "a line end, as the kernel benchmark does (pieces of up to 64 KiB, "
        "text mode, output dropped); a run that converts nothing is counted "
        "too, and taken away, so that only the conversion's own instructions "
        "are left. The target: the %s path takes at most a third of the %s "
        "path's instructions a byte on every corpus." % (
            os.path.relpath(program, args.build_dir), paths[0],
            paths[-1]),
        "",
        table,
        "Made with %s, under %s, at %s, from the corpora %s of "
        "`bench/make_corpora.py --mib 1`:" % (compiler, first_line(
            shlex.split(args.emulator)[:1] + ["--version"]), commit, corpora),
        "",
        "```sh",
        "cmake --preset linux-arm64 -DHWKREF_BUILD_BENCHMARKS=ON",
        "cmake --build --preset linux-arm64 --target hwkref_convert_passes",
        "python3 bench/make_corpora.py bench/data/mib1 --mib 1",
        "python3 bench/count_instructions.py build-linux-arm64 "
        "bench/data/mib1/{ascii,mixed,manpages,prose,manpages-hankaku,hankaku}"
        ".sjis \\",
        "  --markdown bench/instruction_counts.md",
        "```",
        ""])


if __name__ == "__main__":
    main()
