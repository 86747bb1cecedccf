"""The notes the program writes on standard error, taken from the program
itself: tests/notes_tool.cpp prints them as its system's build writes them,
and the environment names it as HWKREF_NOTES."""
import os
import subprocess


def load(command=()):
    """Returns each note's text by its name, as bytes, running the notes
    tool under `command`, an emulator, if any."""
    out = subprocess.run([*command, os.environ["HWKREF_NOTES"]],
                         capture_output=True, check=True).stdout
    notes = {}
    for line in out.split(b"\n"):
        line = line.rstrip(b"\r")
        if line:
            name, text = line.split(b"\t")
            notes[name.decode()] = text
    return notes


def text(notes, name, line_end=b"\n"):
    """Returns the note `name` of `notes` as the program writes it."""
    return notes[name] + line_end
