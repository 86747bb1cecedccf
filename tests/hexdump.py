"""Hex dumps for the failure messages of the end-to-end tests."""


def hexdump(data, limit=256):
    """Returns `data` as lines of 16 hexadecimal bytes, cut at `limit`."""
    lines = []
    for at in range(0, min(len(data), limit), 16):
        lines.append("%08x  %s" % (at, data[at:at + 16].hex(" ")))
    if len(data) > limit:
        lines.append("... %d bytes in all" % len(data))
    return "\n".join(lines) or "(empty)"
