#!/usr/bin/env python3
"""End-to-end tests of the built program under faults of a real system.

Usage: faults_e2e_test.py PROGRAM MODEL [--sanitized] [--large]
                          [--emulator EMULATOR...]

MODEL is the model of the rules built as a filter (tests/model_tool.cpp);
what the program writes is compared with what the model writes. With
--large only the large cases run: 100 MiB inputs, a 256 MiB input's peak
memory, and valgrind. --sanitized says PROGRAM was built with sanitizers,
whose memory use and instrumentation rule out the memory cases. The words
after --emulator run PROGRAM and MODEL, as qemu-user runs a build for
another processor; the cases that trace or measure the program are then
skipped, since they would trace or measure the emulator.
"""

import os
import pty
import random
import re
import resource
import select
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

import skips
from hexdump import hexdump

PROGRAM = None
MODEL = None
EMULATOR = []
COMMAND = None  # the emulator, if any, and the program
MODEL_COMMAND = None
SANITIZED = False
MIB = 1 << 20


def mixed_text(size, seed=1):
    """Returns `size` bytes of lines of Shift-JIS-like text: ASCII, CR LF,
    lone CRs, half-width katakana, double-byte pairs (some with an LF or a
    katakana byte as trail byte), 0x80 and NUL, but no 0x1A."""
    rng = random.Random(seed)
    parts = [b"abc ", b"\r\n", b"\r", b"\xB1", b"\xDF\xA1", b"\x82\xA0",
             b"\x81\n", b"\x83\xB1", b"\x80", b"\x00", b"\xE0\x40", b"\n"]
    chunk = b"".join(rng.choice(parts) for _ in range(40000))
    return (chunk * (size // len(chunk) + 1))[:size]


def model(data):
    """Returns what the model of the rules writes for `data`."""
    return subprocess.run(MODEL_COMMAND, input=data, capture_output=True,
                          check=True).stdout


def notes(data):
    """Returns the notes that input read as `data` from a file gets, as the
    model writes them."""
    return subprocess.run(MODEL_COMMAND, input=data, capture_output=True,
                          check=True).stderr


def noted(data):
    """Returns the status and the notes of a run that converts `data` from
    a file whole: a note makes the status 1."""
    said = notes(data)
    return (1 if said else 0, said)


def input_file(data):
    """Returns a temporary file holding `data`, at its start."""
    f = tempfile.NamedTemporaryFile()
    f.write(data)
    f.flush()
    f.seek(0)
    return f


def first_difference(got, want):
    """Returns a report of where `got` and `want` first differ."""
    at = next((i for i in range(0, min(len(got), len(want)), MIB)
               if got[i:i + MIB] != want[i:i + MIB]), min(len(got), len(want)))
    while at < min(len(got), len(want)) and got[at] == want[at]:
        at += 1
    start = max(0, at - 64)
    return "%d bytes, want %d; first difference at %d\ngot:\n%s\nwant:\n%s" % (
        len(got), len(want), at, hexdump(got[start:at + 64]),
        hexdump(want[start:at + 64]))


def peak_memory_kib(data_file):
    """Runs the program on `data_file` with output to /dev/null. Returns its
    exit status and its peak resident set in KiB, as GNU time reports it.
    (Python cannot measure it itself: a child it starts carries Python's own
    peak until it runs the program.)"""
    with tempfile.NamedTemporaryFile("r") as report:
        got = subprocess.run(["time", "-f", "%M", "-o", report.name,
                              PROGRAM], stdin=data_file,
                             stdout=subprocess.DEVNULL, timeout=600)
        return got.returncode, int(report.read().split()[-1])


def skip_when_emulated():
    """Skips the case at hand for a program run under an emulator: strace
    would see the system calls of qemu-user, which makes reads and writes of
    its own and retries the program's interrupted calls itself, and GNU time
    would measure qemu-user's memory rather than the program's. These cases
    run in the native build."""
    if EMULATOR:
        raise unittest.SkipTest("traces or measures the emulator, not the "
                                "program")


def process_state(pid):
    """Returns the state of process `pid` as the system shows it: "R" when
    it runs or is ready to, "S" when it sleeps in a wait, and so on."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def children_cpu_time():
    """Returns the CPU time, user and system, of the children this process
    has waited for so far, in seconds."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def traced_environment():
    """Returns the environment for a program run under strace. LeakSanitizer
    cannot run under a tracer, and the program allocates nothing to leak."""
    env = dict(os.environ)
    if SANITIZED:
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


# Output to the input file itself, appended, as `< f >> f` opens it.
APPENDED_TO_INPUT = "appended to the input"


class Traced:
    """Runs the program under strace on `data` from a file, with output to
    `output` (a temporary file unless given, or the input file itself,
    appended, for APPENDED_TO_INPUT), and logs its reads of the
    input and writes of the output (or the calls `trace` names), of which
    strace may make some fail as `inject` says."""

    TRANSFER = re.compile(r"^(read|write)\((\d+), .*\) += (-?\d+)"
                          r"(?: (E[A-Z]+))?.*?( \(INJECTED\))?$")

    def __init__(self, data, *inject, output=None, trace="read,write"):
        skip_when_emulated()
        skips.need("strace")
        with input_file(data) as f, tempfile.NamedTemporaryFile() as log, \
                tempfile.NamedTemporaryFile() as scratch:
            same = output == APPENDED_TO_INPUT
            path = f.name if same else output or scratch.name
            # Only calls on the input and output files are traced and
            # counted for injection: the loader's reads are left alone.
            command = ["strace", "-o", log.name, "-s", "0", "-P", f.name,
                       "-P", path, "-e", "trace=" + trace]
            for injection in inject:
                command += ["-e", "inject=" + injection]
            with open(path, "ab" if same else "wb") as out:
                self.result = subprocess.run(
                    command + [PROGRAM], stdin=f, stdout=out,
                    stderr=subprocess.PIPE, env=traced_environment(),
                    timeout=120)
            if output is None:
                self.result.stdout = scratch.read()
            if same:
                f.seek(0)
                self.result.stdout = f.read()
            self.calls = []
            self.lines = log.read().decode().splitlines()
            for line in self.lines:
                m = self.TRANSFER.match(line)
                if m:
                    self.calls.append(
                        (m[1], int(m[2]), int(m[3]), m[4], bool(m[5])))

    def failed_at(self):
        """Returns the index in `calls` of the first call that failed."""
        return next(i for i, c in enumerate(self.calls) if c[2] < 0)

    def moved_before(self, index, call):
        """Returns the bytes that `call` ("read" or "write") moved before
        the call at `index`."""
        return sum(c[2] for c in self.calls[:index] if c[0] == call)


class DiskFull(unittest.TestCase):
    def test_stops_at_the_first_failed_write(self):
        """With output on /dev/full the first write fails, and the program
        ends there, reading no more of its input."""
        run = Traced(mixed_text(MIB), output="/dev/full")
        self.assertEqual(run.result.returncode, 1)
        self.assertEqual(run.result.stderr,
                         b"hwkref: write error: No space left on device\n")
        failed = run.failed_at()
        self.assertEqual(run.calls[failed][:2], ("write", 1))
        self.assertEqual(run.calls[failed][3], "ENOSPC")
        self.assertEqual(run.calls[failed + 1:], [])


class FileSizeLimit(unittest.TestCase):
    def test_write_past_the_limit(self):
        """Past the file size limit (ulimit -f) a write fails: a write
        error, status 1, and the output holds what fitted, not an end by
        SIGXFSZ without a word."""
        data = mixed_text(MIB, seed=11)
        limit = 100 * 1024

        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        with input_file(data) as f, tempfile.TemporaryFile() as out:
            got = subprocess.run(COMMAND, stdin=f, stdout=out,
                                 stderr=subprocess.PIPE, preexec_fn=limited,
                                 timeout=60)
            out.seek(0)
            written = out.read()
        self.assertEqual((got.returncode, got.stderr),
                         (1, b"hwkref: write error: File too large\n"))
        self.assertEqual(written, model(data)[:limit])


class LargeFiles(unittest.TestCase):
    """A sparse file of more than 2 GiB, whose size and offsets need 64
    bits, as they do on a 32-bit system too."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "big")
        self.text = b"abc\xB1\x82\xA0\r\n" * 64
        self.start = (1 << 31) - len(self.text) // 2
        with open(self.path, "wb") as f:
            f.seek(self.start)
            f.write(self.text)

    def tearDown(self):
        self.folder.cleanup()

    def test_refused_as_its_own_output(self):
        """Appending a file over 2 GiB to itself is refused; were it not,
        the file size limit, just above its size, ends the run instead."""
        size = os.path.getsize(self.path)

        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (size + MIB, size + MIB))

        with open(self.path, "rb") as f, open(self.path, "ab") as out:
            got = subprocess.run(COMMAND, stdin=f, stdout=out,
                                 stderr=subprocess.PIPE, preexec_fn=limited,
                                 timeout=600)
        self.assertEqual((got.returncode, got.stderr),
                         (1, b"hwkref: input file is output file\n"))
        self.assertEqual(os.path.getsize(self.path), size)

    def test_read_across_2_gib(self):
        """Input that starts just before 2 GiB into its file and reads on
        past it converts as any other, into a regular file."""
        with open(self.path, "rb") as f, tempfile.TemporaryFile() as out:
            f.seek(self.start)
            got = subprocess.run(COMMAND, stdin=f, stdout=out,
                                 stderr=subprocess.PIPE, timeout=60)
            out.seek(0)
            written = out.read()
        self.assertEqual((got.returncode, got.stderr), (0, b""))
        self.assertEqual(written, model(self.text), hexdump(written[:64]))


class CloseFails(unittest.TestCase):
    def test_error_reported_on_close(self):
        """Some file systems report a failed write only when the file is
        closed: the program closes its output at exit, and a failure there
        is a write error, with status 1, after all output was written."""
        data = mixed_text(100 * 1024, seed=10)
        run = Traced(data, "close:error=EIO", trace="close")
        self.assertEqual(run.result.returncode, 1)
        self.assertEqual(run.result.stderr,
                         notes(data) +
                         b"hwkref: write error: Input/output error\n")
        self.assertEqual(run.result.stdout, model(data))


class ClosedDescriptors(unittest.TestCase):
    def test_descriptors(self):
        """Standard streams closed or opened the wrong way round."""
        rows = [
            ("error closed", '"$@" 2>&-', b"\xB1\n", 0, b"&#65393;\r\n",
             b""),
            ("error closed, read fails", '"$@" 2>&- < /', b"", 1, b"", b""),
            ("output and error closed", '"$@" >&- 2>&-', b"x", 1, b"", b""),
            ("output closed, nothing to write", '"$@" >&-', b"\r\x1A", 0,
             b"", b""),
            ("input write-only", '"$@" 0>/dev/null', b"", 1, b"",
             b"hwkref: read error: Bad file descriptor\n"),
            ("output read-only", '"$@" 1</dev/null', b"x", 1, b"",
             b"hwkref: write error: Bad file descriptor\n"),
        ]
        for name, script, data, status, out, err in rows:
            with self.subTest(name):
                got = subprocess.run(["sh", "-c", script, "sh", *COMMAND],
                                     input=data, capture_output=True,
                                     timeout=60)
                self.assertEqual(got.returncode, status, got.stderr)
                self.assertEqual(got.stdout, out)
                self.assertEqual(got.stderr, err)


class InjectedFaults(unittest.TestCase):
    """System calls made to fail with strace: the program's reads of its
    input and writes of its output, each in turn."""

    DATA = mixed_text(1200 * 1024, seed=2)

    @classmethod
    def setUpClass(cls):
        cls.want = model(cls.DATA)
        clean = Traced(cls.DATA)
        if clean.result.stdout != cls.want or \
                (clean.result.returncode, clean.result.stderr) != \
                noted(cls.DATA):
            raise RuntimeError("the program fails under strace alone: %r"
                               % clean.result.stderr)
        cls.reads = sum(1 for c in clean.calls if c[0] == "read")
        cls.writes = sum(1 for c in clean.calls if c[0] == "write")

    def test_every_write_fails_in_turn(self):
        """Each write of output fails with EIO: what the writes before it
        took is all the output there is, nothing more is read or written,
        and the failure is reported."""
        self.assertGreater(self.writes, 3)
        for n in range(1, self.writes + 1):
            with self.subTest(write=n):
                run = Traced(self.DATA, "write:error=EIO:when=%d" % n)
                failed = run.failed_at()
                self.assertTrue(run.calls[failed][4])
                self.assertEqual(run.result.returncode, 1)
                self.assertEqual(
                    run.result.stderr,
                    b"hwkref: write error: Input/output error\n")
                self.assertEqual(run.result.stdout,
                                 self.want[:run.moved_before(failed, "write")])
                self.assertEqual(run.calls[failed + 1:], [])

    def test_every_read_fails_in_turn(self):
        """Each read of input fails with EIO: what came before it is
        converted and written whole, then the failure is reported."""
        self.assertGreater(self.reads, 3)
        for n in range(1, self.reads + 1):
            with self.subTest(read=n):
                run = Traced(self.DATA, "read:error=EIO:when=%d" % n)
                failed = run.failed_at()
                self.assertTrue(run.calls[failed][4])
                self.assertEqual(run.result.returncode, 1)
                read = self.DATA[:run.moved_before(failed, "read")]
                self.assertEqual(
                    run.result.stderr,
                    notes(read) + b"hwkref: read error: Input/output error\n")
                want = model(read)
                if run.result.stdout != want:
                    self.fail(first_difference(run.result.stdout, want))
                after = [c[0] for c in run.calls[failed + 1:]]
                self.assertNotIn("read", after)

    def test_write_that_takes_nothing(self):
        """A write that takes nothing, however large, is a write error: were
        it tried again it might never end."""
        rows = [("a mebibyte", self.DATA), ("one byte", b"a")]
        for name, data in rows:
            with self.subTest(name):
                run = Traced(data, "write:retval=0:when=1")
                self.assertEqual(
                    (run.result.returncode, run.result.stderr),
                    (1, b"hwkref: write error: Input/output error\n"))
                self.assertEqual(run.result.stdout, b"")
                self.assertEqual([c[0] for c in run.calls].count("write"), 1)

    def test_asking_what_the_handles_are(self):
        """The calls that find out what standard input and output are, one
        of each for each handle (fstat in whichever form the C library
        makes it, lseek and fcntl), fail: a failure is the read error it
        is, before anything is read, never taken for a handle of another
        kind. An lseek that finds no place to stand in (ESPIPE), as on a
        kernel trace pipe, is no failure: the file is read as a stream;
        but the file is known before, and `< f >> f` is refused all the
        same. A third fcntl would have asked again."""
        status_call = re.match(r"(\w+)\(0,",
                               Traced(b"", trace="%fstat").lines[0])[1]
        read_error = b"hwkref: read error: Input/output error\n"
        same_file = b"hwkref: input file is output file\n"
        rows = [
            (status_call + ":error=EIO:when=1", status_call, None, 1,
             read_error),
            ("lseek:error=EIO:when=1", "lseek", None, 1, read_error),
            ("lseek:error=ESPIPE:when=1", "lseek", None, *noted(self.DATA)),
            ("lseek:error=ESPIPE:when=1", "lseek", APPENDED_TO_INPUT, 1,
             same_file),
            ("fcntl:error=EIO:when=3", "fcntl", None, *noted(self.DATA)),
        ]
        for injection, call, output, status, err in rows:
            with self.subTest(injection, output=output):
                run = Traced(self.DATA, injection, output=output,
                             trace=call + ",read")
                self.assertEqual((run.result.returncode, run.result.stderr),
                                 (status, err))
                if err == same_file:
                    self.assertEqual(run.result.stdout, self.DATA)
                elif err != read_error:
                    self.assertEqual(run.result.stdout, self.want)
                else:
                    self.assertEqual(run.result.stdout, b"")
                if status == 1 and err in (read_error, same_file):
                    self.assertNotIn("read", [c[0] for c in run.calls])

    def test_interrupted_and_busy_calls_are_retried(self):
        """Reads and writes interrupted by a signal (EINTR) or finding the
        descriptor busy (EAGAIN) are made again: each is followed by the
        same call, and the output is whole."""
        rows = [
            ("write:error=EINTR:when=1..3", "write", 3),
            ("read:error=EINTR:when=2+2", "read", self.reads - 1),
            ("read:error=EAGAIN:when=1..2", "read", 2),
            ("write:error=EAGAIN:when=2", "write", 1),
        ]
        for injection, call, count in rows:
            with self.subTest(injection):
                run = Traced(self.DATA, injection)
                self.assertEqual((run.result.returncode, run.result.stderr),
                                 noted(self.DATA))
                if run.result.stdout != self.want:
                    self.fail(first_difference(run.result.stdout, self.want))
                injected = [i for i, c in enumerate(run.calls) if c[4]]
                self.assertEqual(len(injected), count)
                for i in injected:
                    self.assertEqual(run.calls[i][0], call)
                    self.assertEqual(run.calls[i + 1][:2], run.calls[i][:2])


class NonBlocking(unittest.TestCase):
    DATA = mixed_text(512 * 1024, seed=3)

    def run_with_slow_peers(self, prefix=(), env=None):
        """Runs the program, under the command `prefix` if given, with
        standard input and output non-blocking pipes, fed and drained slowly
        from the other end, and checks that its output is whole. Returns the
        CPU time that it (and `prefix`) took, and the time that the input
        was held back."""
        want = model(self.DATA)
        in_read, in_write = os.pipe()
        out_read, out_write = os.pipe()
        os.set_blocking(in_read, False)
        os.set_blocking(out_write, False)
        cpu = children_cpu_time()
        child = subprocess.Popen([*prefix, *COMMAND], stdin=in_read,
                                 stdout=out_write, stderr=subprocess.PIPE,
                                 env=env)
        os.close(in_read)
        os.close(out_write)

        # The input comes a little at a time, so the program finds it
        # empty; the output is taken in bursts with pauses between, so the
        # program finds it full.
        held = 0.0

        def feed():
            nonlocal held
            view = memoryview(self.DATA)
            while view:
                view = view[os.write(in_write, view[:4096]):]
                paused = time.monotonic()
                time.sleep(0.002)
                held += time.monotonic() - paused
            os.close(in_write)

        feeder = threading.Thread(target=feed)
        feeder.start()
        got = bytearray()
        with open(out_read, "rb", buffering=0) as pipe:
            while chunk := pipe.read(65536):
                got += chunk
                if len(got) // (256 * 1024) != (len(got) - len(chunk)) \
                        // (256 * 1024):
                    time.sleep(0.02)
        feeder.join()
        err = child.stderr.read()
        child.wait(timeout=60)
        cpu = children_cpu_time() - cpu
        self.assertEqual((child.returncode, err), noted(self.DATA))
        if bytes(got) != want:
            self.fail(first_difference(bytes(got), want))
        return cpu, held

    def test_slow_peers(self):
        """With slow peers on non-blocking pipes the program finds each not
        ready, and waits for it. Under an emulator a trace would show the
        emulator's calls: the output is still checked, the trace is not
        taken."""
        if EMULATOR:
            self.run_with_slow_peers()
            return
        skips.need("strace")
        with tempfile.NamedTemporaryFile() as log:
            self.run_with_slow_peers(
                ["strace", "-o", log.name, "-s", "0", "-e",
                 "trace=read,write,poll"], traced_environment())
            trace = log.read().decode()
        for pattern in (r"^read\(0, .*= -1 EAGAIN .*\npoll\(",
                        r"^write\(1, .*= -1 EAGAIN .*\npoll\("):
            self.assertTrue(re.search(pattern, trace, re.MULTILINE),
                            "no line of the trace matches " + pattern)

    def test_waiting_takes_no_time_of_the_processor(self):
        """A wait for a slow peer sleeps in the system until the peer is
        ready: the program takes little more CPU time than for the same
        input from a file, far less than the time the input is held back,
        which a program that tried again at once would spend running. (Not
        under strace, whose own time would count.)"""
        skip_when_emulated()
        cpu, held = self.run_with_slow_peers()
        alone = children_cpu_time()
        with input_file(self.DATA) as f:
            got = subprocess.run(COMMAND, stdin=f, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((got.returncode, got.stderr), noted(self.DATA))
        alone = children_cpu_time() - alone
        self.assertLess(cpu - alone, held / 4,
                        "%.3f s of CPU time, %.3f s from a file, while the "
                        "input was held back for %.3f s" % (cpu, alone, held))

    def test_slow_reader_of_errors(self):
        """Standard error is a non-blocking pipe, full when a failed read is
        to be reported: the program waits until the pipe has room, and its
        message follows what filled the pipe, whole, as the pipe is drained
        slowly."""
        err_read, err_write = os.pipe()
        os.set_blocking(err_write, False)
        filler = 0
        for size in (65536, 1):
            try:
                while True:
                    filler += os.write(err_write, b"." * size)
            except BlockingIOError:
                pass
        directory = os.open("/", os.O_RDONLY)
        try:
            child = subprocess.Popen(COMMAND, stdin=directory,
                                     stdout=subprocess.DEVNULL,
                                     stderr=err_write)
        finally:
            os.close(directory)
            os.close(err_write)
        got = bytearray()
        with open(err_read, "rb", buffering=0) as pipe:
            try:
                # Only once the program sleeps, waiting for room, does the
                # pipe get any.
                deadline = time.monotonic() + 10
                while process_state(child.pid) not in ("S", "Z"):
                    if time.monotonic() > deadline:
                        self.fail("the program did not wait for standard "
                                  "error")
                    time.sleep(0.001)
                while select.select([pipe], [], [], 10)[0]:
                    chunk = pipe.read(4096)
                    if not chunk:
                        break
                    got += chunk
                    time.sleep(0.002)
                else:
                    self.fail("the program did not write once the pipe had "
                              "room; it wrote %d bytes" % (len(got) - filler))
                child.wait(timeout=60)
            finally:
                if child.poll() is None:
                    child.kill()
                    child.wait()
        self.assertEqual(child.returncode, 1)
        self.assertEqual(bytes(got[:filler]), b"." * filler)
        self.assertEqual(bytes(got[filler:]),
                         b"hwkref: read error: Is a directory\n")


def read_until(fd, want, seconds=10):
    """Reads from `fd` until `want` has arrived, the writer has closed it,
    or time runs out. Returns what was read."""
    got = b""
    deadline = time.monotonic() + seconds
    while want not in got and time.monotonic() < deadline:
        if select.select([fd], [], [], 0.1)[0]:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            got += chunk
    return got


class TracePipe(unittest.TestCase):
    """A kernel trace pipe, in a tracefs mounted for the case and a tracing
    instance of its own, away from other readers: a regular file with no
    place to stand in (lseek fails with ESPIPE), whose reads wait for the
    kernel's next event."""

    def setUp(self):
        skips.need("mount")
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        got = subprocess.run(["mount", "-t", "tracefs", "nodev",
                              self.folder.name], capture_output=True)
        if got.returncode != 0:
            raise unittest.SkipTest(
                skips.NEEDS + "the right to mount tracefs, as root outside "
                "a container that forbids it: " +
                got.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, ["umount", self.folder.name])
        self.instance = os.path.join(self.folder.name, "instances",
                                     "hwkref-test-%d" % os.getpid())
        os.mkdir(self.instance)
        self.addCleanup(os.rmdir, self.instance)

    def test_events_come_out_as_they_come(self):
        """hwkref < trace_pipe: a line written to trace_marker comes out at
        once, while the program waits for the next event."""
        marker = b"hwkref test marker %d" % os.getpid()
        with open(os.path.join(self.instance, "trace_pipe"), "rb") as pipe:
            child = subprocess.Popen(COMMAND, stdin=pipe,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        try:
            with open(os.path.join(self.instance, "trace_marker"), "wb",
                      buffering=0) as trace_marker:
                trace_marker.write(marker + b"\n")
            got = read_until(child.stdout.fileno(), marker + b"\r\n")
            running = child.poll() is None
        finally:
            child.kill()
            _, err = child.communicate()
        self.assertEqual(err, b"")
        self.assertIn(b": " + marker + b"\r\n", got)
        self.assertTrue(running, "the program ended at the first event")


class Terminal(unittest.TestCase):
    def test_end_of_input_after_a_carriage_return(self):
        """On a terminal in canonical mode that keeps CRs as typed (-icrnl),
        "ab" CR then Ctrl+D three times: the first Ctrl+D gives "ab" CR,
        the read for the byte after the CR finds the second, which ends
        the line, and the third ends the input. The program writes "ab"
        and ends, waiting for no fourth."""
        master, slave = pty.openpty()
        try:
            attributes = termios.tcgetattr(slave)
            attributes[0] &= ~termios.ICRNL
            attributes[3] &= ~termios.ECHO
            termios.tcsetattr(slave, termios.TCSANOW, attributes)
            child = subprocess.Popen(COMMAND, stdin=slave,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
            try:
                os.write(master, b"ab\r\x04\x04\x04")
                out, err = child.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
                out, err = child.communicate()
            self.assertEqual((child.returncode, out, err), (0, b"ab", b""),
                             "still reading after the third end of input")
        finally:
            os.close(master)
            os.close(slave)


class BrokenPipe(unittest.TestCase):
    def run_until_reader_leaves(self, command):
        """Runs `command` on 4 MiB of input from a file, reads the start of
        its output and closes the pipe, then checks that the start was right
        and that the program stopped before the end of its input. Returns
        its exit status and what it wrote on standard error."""
        data = mixed_text(4 * MIB, seed=4)
        with input_file(data) as f:
            child = subprocess.Popen(command, stdin=f, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
            head = child.stdout.read(100)
            child.stdout.close()
            err = child.stderr.read()
            child.wait(timeout=60)
            consumed = os.lseek(f.fileno(), 0, os.SEEK_CUR)
        self.assertEqual(head, model(data[:1000])[:100])
        self.assertLess(consumed, len(data))
        return child.returncode, err

    def test_signal_at_default(self):
        """With SIGPIPE at its default the signal ends the program."""
        status, err = self.run_until_reader_leaves(COMMAND)
        self.assertEqual(status, -signal.SIGPIPE)
        self.assertEqual(err, b"")

    def test_signal_ignored(self):
        """With SIGPIPE ignored the failed write is reported."""
        status, err = self.run_until_reader_leaves(
            ["sh", "-c", 'trap "" PIPE; exec "$@"', "sh", *COMMAND])
        self.assertEqual(status, 1)
        self.assertEqual(err, b"hwkref: write error: Broken pipe\n")


def skip_when_sanitized(case):
    """Skips `case` for a program built with sanitizers."""
    if SANITIZED:
        case.skipTest("sanitizers change the program's memory use")


class Locale(unittest.TestCase):
    """The locale and the message catalog are looked at only when a message
    is to be written."""

    def trace(self, name, data):
        """Runs the program under strace on `data` from a file, with output
        to another, under the locale `name`. Returns the system calls it
        made, each as its name and the file it names, if any, and what it
        wrote on standard error."""
        skip_when_emulated()
        skips.need("strace")
        skips.need_locale(name)
        with input_file(data) as f, tempfile.NamedTemporaryFile() as out, \
                tempfile.NamedTemporaryFile() as log:
            got = subprocess.run(
                ["strace", "-qq", "-o", log.name, PROGRAM], stdin=f,
                stdout=out, stderr=subprocess.PIPE, timeout=60,
                env=dict(traced_environment(), LANG=name))
            calls = re.findall(r'^(\w+)\((?:(?:AT_FDCWD, )?("/[^"]*"))?',
                               log.read().decode(), re.MULTILINE)
        return calls, got.stderr

    def test_a_run_without_a_message_looks_at_no_locale(self):
        """A run that writes no message makes the same system calls under a
        Japanese locale as under C, opening no locale or catalog file; one
        that writes a note opens the catalog, which shows that the trace
        would see it."""
        quiet = b"\xB1 text\r\n" * 100
        in_c, _ = self.trace("C", quiet)
        in_japanese, message = self.trace("ja_JP.UTF-8", quiet)
        self.assertEqual(message, b"")
        self.assertEqual(in_japanese, in_c)
        self.assertFalse([call for call in in_japanese
                          if "locale" in call[1]], in_japanese)
        noted, message = self.trace("ja_JP.UTF-8", b"a\rb\n")
        self.assertFalse(message.isascii(), message)
        self.assertTrue([call for call in noted
                         if call[1].endswith('/ja/LC_MESSAGES/hwkref.mo"')],
                        noted)


class Memory(unittest.TestCase):
    def test_peak_memory_of_a_mebibyte(self):
        """The program's peak resident set stays under 4 MiB."""
        skip_when_sanitized(self)
        skip_when_emulated()
        skips.need("time", "GNU time")
        data = mixed_text(MIB, seed=5)
        with input_file(data) as f:
            status, kib = peak_memory_kib(f)
        self.assertEqual(status, noted(data)[0])
        self.assertLess(kib, 4096)


class Large(unittest.TestCase):
    """Run only with --large."""

    def check_against_model(self, data):
        """Runs the program and the model on `data` from a file and compares
        their outputs."""
        with input_file(data) as f:
            got = subprocess.run(COMMAND, stdin=f, capture_output=True,
                                 timeout=600)
            f.seek(0)
            want = subprocess.run(MODEL_COMMAND, stdin=f, capture_output=True,
                                  check=True, timeout=600).stdout
        self.assertEqual((got.returncode, got.stderr), noted(data))
        if got.stdout != want:
            self.fail(first_difference(got.stdout, want))

    def test_one_line_of_100_mib(self):
        """A single line of 100 MiB, whose pairs fall across every buffer
        boundary in turn."""
        line = mixed_text(997, seed=6).replace(b"\n", b"").replace(b"\r", b"")
        data = (line * (100 * MIB // len(line) + 1))[:100 * MIB - 1] + b"\n"
        self.check_against_model(data)

    def test_100_mib_of_random_bytes(self):
        """Random bytes, every value but 0x1A, which comes once near the
        end and ends the input there."""
        rng = random.Random(7)
        data = bytearray(rng.randbytes(100 * MIB).replace(b"\x1A", b"\x1B"))
        data[-1000] = 0x1A
        self.check_against_model(bytes(data))

    def test_peak_memory_of_256_mib(self):
        """The program's peak resident set stays under 4 MiB, however long
        its input."""
        skip_when_sanitized(self)
        skip_when_emulated()
        skips.need("time", "GNU time")
        block = mixed_text(MIB, seed=8)
        with tempfile.TemporaryFile() as f:
            for _ in range(256):
                f.write(block)
            f.seek(0)
            status, kib = peak_memory_kib(f)
        # Its lone CRs get a note, which makes the status 1.
        self.assertEqual(status, noted(block)[0])
        self.assertLess(kib, 4096)

    def test_valgrind_memcheck(self):
        """Memcheck finds no error and no leak on a mixed input that crosses
        many buffers."""
        skip_when_sanitized(self)
        skip_when_emulated()
        skips.need("valgrind")
        data = mixed_text(3 * MIB, seed=9)
        with input_file(data) as f:
            got = subprocess.run(
                ["valgrind", "--quiet", "--error-exitcode=9",
                 "--leak-check=full", PROGRAM], stdin=f, capture_output=True,
                timeout=600)
        self.assertEqual((got.returncode, got.stderr), noted(data))
        self.assertEqual(got.stdout, model(data))


def main():
    global PROGRAM, MODEL, EMULATOR, COMMAND, MODEL_COMMAND, SANITIZED
    # Messages are in English unless a case asks for a language itself.
    for variable in ("LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE"):
        os.environ.pop(variable, None)
    os.environ["LANG"] = "C"
    args = sys.argv[1:]
    if "--emulator" in args:
        EMULATOR = args[args.index("--emulator") + 1:]
        args = args[:args.index("--emulator")]
    large = "--large" in args
    SANITIZED = "--sanitized" in args
    PROGRAM, MODEL = [os.path.abspath(a) for a in args
                      if not a.startswith("--")]
    COMMAND = [*EMULATOR, PROGRAM]
    MODEL_COMMAND = [*EMULATOR, MODEL]
    cases = [Large] if large else [DiskFull, FileSizeLimit, LargeFiles,
                                   CloseFails, ClosedDescriptors,
                                   InjectedFaults, NonBlocking, TracePipe,
                                   Terminal, BrokenPipe, Locale, Memory]
    loader = unittest.defaultTestLoader
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(case)
                               for case in cases)
    skips.run(suite)


if __name__ == "__main__":
    main()
