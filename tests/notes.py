"""The notes the program writes on standard error, taken from the program
itself: tests/notes_tool.cpp prints them as its system's build writes them,
and the environment names it as HWKREF_NOTES."""
import os
import subprocess


def lines(command=()):
    """Returns the notes tool's lines, each split at its TABs: a note's
    name, its text, its advice's command and the command that changes the
    declared charset, as bytes, running the tool under `command`, an
    emulator, if any."""
    out = subprocess.run([*command, os.environ["HWKREF_NOTES"]],
                         capture_output=True, check=True).stdout
    return [line.rstrip(b"\r").split(b"\t") for line in out.split(b"\n")
            if line.rstrip(b"\r")]


def load(command=()):
    """Returns each note's text by its name, as bytes."""
    return {name.decode(): text for name, text, *_ in lines(command)}


def advice(command=()):
    """Returns each note's commands by its name: the command that converts
    its input first and the one that changes the declared charset, as
    text, "" where there is none."""
    return {name.decode(): (convert.decode(), declaration.decode())
            for name, _, convert, declaration in lines(command)}


def text(notes, name, line_end=b"\n"):
    """Returns the note `name` of `notes` as the program writes it."""
    return notes[name] + line_end
