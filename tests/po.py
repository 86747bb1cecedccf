"""The translations of a .po file, by their English texts."""

import re


def translations(path):
    """Returns the translations of the .po file `path`, by their English
    texts, the header aside; obsolete entries (#~) are not read."""
    with open(path, encoding="utf-8") as f:
        content = f.read()
    found = {}
    for block in content.split("\n\n"):
        parts = re.findall(r'^(msgid|msgstr) ((?:".*"\n?)+)', block + "\n",
                           re.MULTILINE)
        if len(parts) == 2:
            english, translated = (
                "".join(re.findall(r'"(.*)"', p[1]))
                .replace('\\"', '"').replace("\\\\", "\\") for p in parts)
            if english:
                found[english] = translated
    return found


def is_value(part):
    """Returns whether `part` of a message stays as it is in every
    language: a value put in its place (%s, as a reason or a version), or
    a command of a note's advice, each of which runs hwkref on the file
    OUT, or changes the charset that the file PAGE declares."""
    return part == "%s" or "OUT" in part or "PAGE" in part


def translate(message, translated):
    """Returns what the program writes for `message`, as written under C,
    where `translated` gives its translations: `message` is a translated
    text, or it fills a format (a text with %s) with parts, each a
    translated text or a value (see is_value). Of the ways to fill a
    format, the one that translates the most parts is taken. Raises
    KeyError when nothing translates it: a part that is neither."""
    if message in translated:
        return translated[message]
    best = (0, None)
    for form, japanese in translated.items():
        pieces = form.split("%s")
        if len(pieces) > 1:
            for count, parts in _fillings(pieces, message, translated):
                if count > best[0]:
                    best = (count, japanese % tuple(parts))
    if best[1] is None:
        raise KeyError(message)
    return best[1]


def _fillings(pieces, message, translated):
    """Yields each way that `message` fills the format split into `pieces`
    at its %s: how many of its pieces are translated, and those pieces, each
    translated where it can be."""
    head, rest = pieces[0], pieces[1:]
    if not message.startswith(head):
        return
    message = message[len(head):]
    if len(rest) == 1:
        part = message[:len(message) - len(rest[0])]
        if message.endswith(rest[0]) and (part in translated or
                                          is_value(part)):
            yield (part in translated), [translated.get(part, part)]
        return
    at = message.find(rest[0])
    while at >= 0:
        part = message[:at]
        if part in translated or is_value(part):
            for count, others in _fillings(rest, message[at:], translated):
                yield (part in translated) + count, \
                    [translated.get(part, part), *others]
        at = message.find(rest[0], at + 1)
