"""Readers of the case tables that the C++ and tool tests use, so that these tests read the same
files: tests/support/accept_language_cases.txt and tests/tool/cases.txt."""

import os
import shlex
from dataclasses import dataclass, field
from pathlib import Path
from typing import Dict, List, Optional, Tuple

SOURCE_DIR = Path(os.environ.get("QUORVEL_SOURCE_DIR", Path(__file__).resolve().parents[2]))
ACCEPT_LANGUAGE_CASES = SOURCE_DIR / "tests" / "support" / "accept_language_cases.txt"
TOOL_CASES = SOURCE_DIR / "tests" / "tool" / "cases.txt"


def unescaped(text: str) -> bytes:
    """A field of the Accept-Language case file as bytes: \\t, \\n, \\\\ and \\xHH unescaped."""
    out = bytearray()
    raw = text.encode("utf-8")
    i = 0
    while i < len(raw):
        c = raw[i : i + 1]
        if c != b"\\" or i + 1 == len(raw):
            out += c
            i += 1
            continue
        code = raw[i + 1 : i + 2]
        if code == b"t":
            out += b"\t"
        elif code == b"n":
            out += b"\n"
        elif code == b"x" and i + 3 < len(raw):
            out.append(int(raw[i + 2 : i + 4], 16))
            i += 2
        else:
            out += code
        i += 2
    return bytes(out)


@dataclass
class CaseLine:
    number: int
    fields: List[bytes]

    def text(self, index: int) -> str:
        return self.fields[index].decode("utf-8", "surrogateescape")

    def tags(self, index: int) -> List[str]:
        value = self.text(index)
        return [] if value == "-" else value.split(",")

    def flags(self, index: int) -> List[str]:
        return self.tags(index)


def accept_language_cases(kind: str, fields: int) -> List[CaseLine]:
    """The lines of one kind, as the C++ reader (tests/support/case_file.h) gives them."""
    lines = []
    for number, text in enumerate(ACCEPT_LANGUAGE_CASES.read_text("utf-8").split("\n"), 1):
        if not text or text.startswith("#"):
            continue
        parts = text.split("\t")
        if parts[0] != kind:
            continue
        if len(parts) != fields + 1:
            raise ValueError(f"{ACCEPT_LANGUAGE_CASES} line {number}: {len(parts) - 1} fields "
                             f'after "{kind}", expected {fields}')
        lines.append(CaseLine(number, [unescaped(part) for part in parts[1:]]))
    if not lines:
        raise ValueError(f'{ACCEPT_LANGUAGE_CASES} has no "{kind}" case')
    return lines


@dataclass
class ToolCase:
    name: str
    arguments: List[str] = field(default_factory=list)
    exit: int = 0
    out: List[str] = field(default_factory=list)
    out_match: List[str] = field(default_factory=list)
    json: List[Tuple[str, str]] = field(default_factory=list)
    err: List[str] = field(default_factory=list)
    files: Dict[str, List[str]] = field(default_factory=dict)
    posable: bool = True  # False for what a file of the table cannot hold (big files, ...)


def tool_cases() -> List[ToolCase]:
    """The cases of the tool's table (its format is described at the top of the file)."""
    cases: List[ToolCase] = []
    for line in TOOL_CASES.read_bytes().decode("utf-8", "surrogateescape").split("\n"):
        line = line.rstrip("\r")
        if line.startswith("case "):
            cases.append(ToolCase(shlex.split(line[5:])[0]))
            continue
        if not cases or len(line) < 3 or not line.startswith("  "):
            continue
        current = cases[-1]
        key, _, rest = line[2:].partition(" ")
        if key == "run":
            current.arguments = shlex.split(rest)
        elif key == "empty-arg":
            current.arguments.append("")
        elif key == "exit":
            current.exit = int(rest)
        elif key == "out":
            current.out.append(rest)
        elif key == "out-match":
            current.out_match.append(rest)
        elif key == "json":
            path, _, value = rest.partition(" = ")
            current.json.append((path, value))
        elif key == "err":
            current.err.append(rest)
        elif key == "file":
            name, _, text = rest.partition(" ")
            current.files.setdefault(name, []).append(text)
        else:
            current.posable = False
    return cases


def tag_list(value: str, case: ToolCase) -> List[str]:
    """A TAGS value of the tool: a list separated by commas or blanks, or @FILE."""
    if value.startswith("@"):
        value = "\n".join(case.files.get(value[1:], []))
    for separator in ",\t\n\r":
        value = value.replace(separator, " ")
    return value.split()


def option_value(arguments: List[str], index: int) -> Tuple[Optional[str], int]:
    """The value of the option at `index` (--name=value or --name value) and the next index;
    None for a value option followed by another option, a usage error."""
    option = arguments[index]
    if option.startswith("--") and "=" in option:
        return option.partition("=")[2], index + 1
    if index + 1 >= len(arguments):
        return "", index + 1
    if arguments[index + 1].startswith("--"):
        return None, index + 1
    return arguments[index + 1], index + 2
