#!/usr/bin/env python3
"""Slow, obviously-correct model of hwkref, used to check the benchmark peers.

Reads stdin, writes stdout, in three separate steps that mirror the DOS
text-mode layers around the converter:

  1. input layer: input ends at the first 0x1A; every CR is dropped;
  2. converter: a lead byte (0x81-0xA0, 0xE0-0xFF) and the byte after it are
     copied as a pair; any other byte in 0xA1-0xDF (half-width katakana)
     becomes "&#65377;".."&#65439;";
  3. output layer: every LF is written as CR LF.

It is not a benchmark contender: run.sh holds the perl one-liner to it.
"""
import sys


def is_lead(b):
    return 0x81 <= b <= 0xA0 or b >= 0xE0


def convert(data: bytes) -> bytes:
    eof = data.find(b"\x1a")
    if eof >= 0:
        data = data[:eof]
    data = data.replace(b"\r", b"")

    out = bytearray()
    i, n = 0, len(data)
    while i < n:
        b = data[i]
        if is_lead(b) and i + 1 < n:
            out += data[i:i + 2]
            i += 2
        elif 0xA1 <= b <= 0xDF:
            out += b"&#%d;" % (b - 0xA1 + 0xFF61)
            i += 1
        else:
            out.append(b)
            i += 1

    return bytes(out).replace(b"\n", b"\r\n")


def main():
    sys.stdout.buffer.write(convert(sys.stdin.buffer.read()))


if __name__ == "__main__":
    main()
