#!/usr/bin/env python3
"""Mutation pass: how many small faults in a source file the tests find.

Usage: mutate.py --build DIR [options] FILE...
       mutate.py --compare BEFORE.json AFTER.json

Each mutant changes one thing in one of the FILEs (paths in the source
tree): an operator flipped (== and !=, < and <=, > and >=, + and -, +=
and -=, && and ||, & and |, << and >>), true and false swapped, a ! left
out, the condition of an if or a while negated, or a statement on a line
of its own replaced by an empty one. For each mutant
the file is changed, the build tree DIR is built (`cmake --build`) and the
tests are run (`ctest --stop-on-failure`, with --tests and --ctest-arg);
the mutant is killed when a test fails or runs out of time, survives when
all pass, and is stillborn when it does not build (a warning is an error in
a build configured with HWKREF_WARNINGS_AS_ERRORS=ON). The file is put back
after each mutant, and the tree built again at the end.

--limit N takes N mutants, chosen by --seed; --budget SECONDS starts no
mutant after that time. --save FILE writes the list of mutants, and
--load FILE runs that list again, on another version of the sources: each
mutant is found by the text of its line, and is "gone" where that line is
no more. --results FILE writes each mutant's outcome as it comes, from
which --resume goes on after a run that was cut short; --compare holds the
outcomes against another run's: it lists the mutants killed in the first
run that were not killed in the second, and fails if there are any.
"""

import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Operators with a space on each side, as clang-format writes binary
# operators, so that template brackets, pointers, references and unary
# minus are left alone.
SPACED = {
    "==": "!=", "!=": "==", "<": "<=", "<=": "<", ">": ">=", ">=": ">",
    "+": "-", "-": "+", "+=": "-=", "-=": "+=", "&&": "||", "||": "&&",
    "&": "|", "|": "&", "<<": ">>", ">>": "<<",
}
SPACED_PATTERN = re.compile(
    r"(?<= )(%s)(?= )" % "|".join(re.escape(op) for op in
                                  sorted(SPACED, key=len, reverse=True)))
NOT_PATTERN = re.compile(r"(?<![\w)\]])!(?!=)")
CONDITION_PATTERN = re.compile(r"\b(if|while) \(")
WORDS = {"true": "false", "false": "true"}
WORD_PATTERN = re.compile(r"\b(true|false)\b")
# Lines that are no statement to delete: declarations and the like.
NOT_STATEMENTS = re.compile(
    r"^(using|namespace|struct|class|enum|template|typedef|static_assert|"
    r"extern|friend|public|private|protected|case|default)\b")
DECLARATION = re.compile(
    r"^(?!return\b|delete\b|throw\b|goto\b)"
    r"[A-Za-z_][\w:<>,*&\s]*?[\s*&]+[A-Za-z_]\w*\s*(=|\{|\[|\(|;)")


def code_only(text):
    """Returns `text` with comments, string and character literals and
    preprocessor lines blanked out, line ends kept, so that what is left
    stands where it stood."""
    out = list(text)
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":  # a directive, with its continuations
            while i < n and not (text[i] == "\n" and text[i - 1] != "\\"):
                if text[i] != "\n":
                    out[i] = " "
                i += 1
            continue
        line_start = c == "\n"
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out[i] = " "
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            for j in range(i, end):
                if out[j] != "\n":
                    out[j] = " "
            i = end
        elif c == 'R' and text.startswith('R"', i):
            delimiter = text[i + 2:text.index("(", i)]
            end = text.index(")" + delimiter + '"', i) + len(delimiter) + 2
            for j in range(i, end):
                if out[j] != "\n":
                    out[j] = " "
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            for k in range(i, min(j + 1, n)):
                out[k] = " "
            i = j + 1
        else:
            i += 1
    return "".join(out)


def closing(code, at):
    """Returns where the bracket opened at `at` closes on its line, or
    None."""
    depth = 0
    for i in range(at, len(code)):
        depth += {"(": 1, ")": -1}.get(code[i], 0)
        if depth == 0:
            return i
    return None


def balanced(code):
    return all(code.count(a) == code.count(b)
               for a, b in ("()", "[]", "{}"))


def mutants_of(path):
    """Returns the mutants of the file at `path` (relative to the source
    tree), in the order of its lines."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    code_lines = code_only(text).split("\n")
    found = []
    seen = {}
    last_code = "{"
    for number, (line, code) in enumerate(zip(lines, code_lines), 1):
        occurrence = seen.get(line, 0)
        seen[line] = occurrence + 1
        stripped = code.strip()
        if not stripped:
            continue
        base = {"line": number, "text": line, "occurrence": occurrence}
        if not stripped.startswith("static_assert"):
            for m in SPACED_PATTERN.finditer(code):
                found.append(dict(base, column=m.start(), old=m.group(1),
                                  new=SPACED[m.group(1)]))
            for m in WORD_PATTERN.finditer(code):
                found.append(dict(base, column=m.start(), old=m.group(1),
                                  new=WORDS[m.group(1)]))
            for m in NOT_PATTERN.finditer(code):
                found.append(dict(base, column=m.start(), old="!", new=""))
            for m in CONDITION_PATTERN.finditer(code):
                close = closing(code, m.end() - 1)
                if close is not None:
                    old = line[m.end():close]
                    found.append(dict(base, column=m.end(), old=old,
                                      new="!(%s)" % old))
        if (stripped.endswith(";") and stripped != ";" and balanced(stripped)
                and re.search(r"([;{}):]|\belse)$", last_code)
                and not NOT_STATEMENTS.match(stripped)
                and not DECLARATION.match(stripped)):
            column = len(code) - len(code.lstrip())
            found.append(dict(base, column=column,
                              old=line[column:column + len(stripped)],
                              new="{}"))
        last_code = stripped
    return found


def key(m):
    """Returns what names a mutant in any version of the sources."""
    return (m["file"], m["text"], m["occurrence"], m["column"], m["new"])


def describe(m):
    if m["new"] == "{}":
        return "%s:%d: statement removed: %s" % (m["file"], m["line"],
                                                 m["old"])
    if m["new"] == "!(%s)" % m["old"]:
        return "%s:%d:%d: condition negated: %s" % (
            m["file"], m["line"], m["column"] + 1, m["old"])
    return "%s:%d:%d: %s -> %s" % (m["file"], m["line"], m["column"] + 1,
                                   m["old"], m["new"])


def locate(m, lines):
    """Returns the index in `lines` of the line `m` changes, or None."""
    at = [i for i, line in enumerate(lines) if line == m["text"]]
    return at[m["occurrence"]] if m["occurrence"] < len(at) else None


def build(args):
    command = ["cmake", "--build", args.build, "-j%d" % args.jobs]
    for target in args.target:
        command += ["--target", target]
    return subprocess.run(command, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def run_tests(args, timeout):
    command = ["ctest", "--test-dir", args.build, "--stop-on-failure",
               "-j%d" % args.jobs, "--timeout", str(timeout)]
    if args.tests:
        command += ["-R", args.tests]
    if args.exclude:
        command += ["-E", args.exclude]
    command += args.ctest_arg
    return subprocess.run(command, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def first_failure(output):
    for line in output.splitlines():
        m = re.search(r"Test +#\d+: (\S+).*\*\*\*", line)
        if m:
            return m.group(1)
    return "ctest"


def save(path, results):
    """Writes `results` to `path`, whole or not at all."""
    with open(path + ".new", "w") as f:
        json.dump(results, f, indent=1)
    os.replace(path + ".new", path)


def compare(before_path, after_path):
    with open(before_path) as f:
        before = json.load(f)
    with open(after_path) as f:
        after = {key(m): m["outcome"] for m in json.load(f)}
    killed = [m for m in before if m["outcome"] == "killed"]
    gone = [m for m in killed if after.get(key(m)) == "gone"]
    lost = [m for m in killed if after.get(key(m)) not in ("killed", "gone")]
    for m in gone:
        print("gone with its code: " + describe(m))
    for m in lost:
        print("killed before, not after (%s): %s" % (
            after.get(key(m), "not run"), describe(m)))
    print("%d killed before; %d of them not killed after, %d gone with "
          "their code" % (len(killed), len(lost), len(gone)))
    return 1 if lost else 0


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("files", nargs="*", metavar="FILE")
    parser.add_argument("--source", default=ROOT,
                        help="the source tree (default: this one)")
    parser.add_argument("--build", help="the build tree")
    parser.add_argument("--target", action="append", default=[],
                        help="build only this target (repeatable)")
    parser.add_argument("--tests", help="ctest -R: the tests to run")
    parser.add_argument("--exclude", help="ctest -E: the tests to leave out")
    parser.add_argument("--ctest-arg", action="append", default=[],
                        help="another argument for ctest (repeatable)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--lines", help="FROM-TO: only the mutants on these "
                        "lines of the files")
    parser.add_argument("--limit", type=int, help="take at most N mutants")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--budget", type=float,
                        help="start no mutant after this many seconds")
    parser.add_argument("--list", action="store_true",
                        help="list the mutants and run nothing")
    parser.add_argument("--save", help="write the list of mutants here")
    parser.add_argument("--load", help="run the list of mutants saved here")
    parser.add_argument("--results", help="write the outcomes here, after "
                        "each mutant")
    parser.add_argument("--resume", action="store_true",
                        help="take the outcomes already in --results, and "
                        "run the rest")
    parser.add_argument("--compare", nargs=2,
                        metavar=("BEFORE.json", "AFTER.json"))
    args = parser.parse_args()
    if args.compare:
        return compare(*args.compare)

    os.chdir(args.source)
    if args.load:
        with open(args.load) as f:
            mutants = json.load(f)
    else:
        mutants = []
        for path in args.files:
            mutants += [dict(m, file=path) for m in mutants_of(path)]
        if args.lines:
            first, last = (int(n) for n in args.lines.split("-"))
            mutants = [m for m in mutants if first <= m["line"] <= last]
        if args.limit is not None and args.limit < len(mutants):
            chosen = random.Random(args.seed).sample(range(len(mutants)),
                                                     args.limit)
            mutants = [mutants[i] for i in sorted(chosen)]
    if args.save:
        with open(args.save, "w") as f:
            json.dump(mutants, f, indent=1)
    if args.list:
        for m in mutants:
            print(describe(m))
        print("%d mutants" % len(mutants))
        return 0
    if not args.build:
        parser.error("--build is needed to run the mutants")

    # Ended by a signal, the run still puts the file back.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    start = time.monotonic()
    if build(args).returncode != 0:
        sys.exit("the unchanged sources do not build")
    clean_start = time.monotonic()
    clean = run_tests(args, 600)
    if clean.returncode != 0:
        sys.exit("the tests fail on the unchanged sources:\n" + clean.stdout)
    # A test that takes three times as long as all of them did is stuck.
    timeout = int(3 * (time.monotonic() - clean_start)) + 30

    done = {}
    if args.resume and args.results and os.path.exists(args.results):
        with open(args.results) as f:
            done = {key(m): m for m in json.load(f)
                    if m.get("outcome") not in (None, "not run")}
    results = []
    originals = {}
    try:
        for number, m in enumerate(mutants, 1):
            m = dict(done.get(key(m), m))
            results.append(m)
            if "outcome" in m:
                continue
            if args.budget and time.monotonic() - start > args.budget:
                m["outcome"] = "not run"
                continue
            mutant_start = time.monotonic()
            path = m["file"]
            if path not in originals:
                with open(path, encoding="utf-8") as f:
                    originals[path] = f.read()
            lines = originals[path].split("\n")
            at = locate(m, lines)
            if at is None:
                m["outcome"] = "gone"
            else:
                line = lines[at]
                column = m["column"]
                assert line[column:column + len(m["old"])] == m["old"], m
                lines[at] = (line[:column] + m["new"] +
                             line[column + len(m["old"]):])
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(lines))
                try:
                    if build(args).returncode != 0:
                        m["outcome"] = "stillborn"
                    else:
                        tested = run_tests(args, timeout)
                        if tested.returncode == 0:
                            m["outcome"] = "survived"
                        else:
                            m["outcome"] = "killed"
                            m["by"] = first_failure(tested.stdout)
                finally:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(originals[path])
            m["seconds"] = round(time.monotonic() - mutant_start, 1)
            if args.results:
                save(args.results, results + mutants[number:])
            print("[%d/%d %ds] %s: %s%s" % (
                number, len(mutants), time.monotonic() - start,
                describe(m), m["outcome"],
                " by " + m["by"] if "by" in m else ""), flush=True)
    finally:
        for path, text in originals.items():
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        build(args)
    if args.results:
        save(args.results, results)
    counts = {}
    for m in results:
        counts[m["outcome"]] = counts.get(m["outcome"], 0) + 1
    print("%d mutants, %ds of builds and tests: %s" % (
        len(results), sum(m.get("seconds", 0) for m in results),
        ", ".join("%d %s" % (n, o) for o, n in sorted(counts.items()))))
    for m in results:
        if m["outcome"] == "survived":
            print("survived: " + describe(m))
    return 0


if __name__ == "__main__":
    sys.exit(main())
