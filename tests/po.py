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
