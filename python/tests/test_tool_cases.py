"""The resolve cases of the quorvel tool's case table (tests/tool/cases.txt), answered through
this module: each case's requests or headers are put to an Entity, and the lines, JSON members
and exit status the tool would print from the answers are compared with the case's, as the
negotiation library's C++ test of the same table does (tests/negotiate/tool_cases_test.cpp)."""

import re
from typing import Dict, List, Optional, Tuple

import pytest

import quorvel
from case_tables import ToolCase, option_value, tag_list, tool_cases

FLAGS = {"--source", "--explain", "--json", "--strict", "--accept-language-lines"}
VALUES = {"--available", "--prefer", "--accept-language", "--requests-from"}


class Printed:
    def __init__(self) -> None:
        self.exit = 0
        self.lines: List[str] = []
        self.errors: List[str] = []
        self.json: Dict[str, str] = {}


def json_text(value: Optional[object]) -> str:
    return "null" if value is None else str(value)


class Emulator:
    """What `quorvel resolve` prints for a case, from this module's answers."""

    def __init__(self, case: ToolCase) -> None:
        self.case = case
        self.options: Dict[str, str] = {}
        self.flags: set = set()
        self.requests: List[str] = []

    def read_arguments(self) -> bool:
        arguments = self.case.arguments
        if not arguments or arguments[0] != "resolve":
            return False
        i = 1
        while i < len(arguments):
            option = arguments[i].partition("=")[0] if arguments[i].startswith("--") else ""
            if option in VALUES:
                value, i = option_value(arguments, i)
                if value is None:
                    return False
                self.options[option] = value
            elif arguments[i] in FLAGS:
                self.flags.add(arguments[i])
                i += 1
            elif arguments[i].startswith("-"):
                return False
            else:
                self.requests.append(arguments[i])
                i += 1
        header = "--accept-language" in self.options
        lines = "--accept-language-lines" in self.flags
        stream = self.options.get("--requests-from")
        if self.case.exit == 2 and not (header or lines):
            return False  # a usage error, the tool's own
        if (header and self.requests) or (stream is not None and self.requests):
            return False
        if ("--strict" in self.flags and not header) or (lines and stream is None):
            return False
        if stream is not None and stream not in self.case.files:
            return False
        available = tag_list(self.options.get("--available", ""), self.case)
        # A site's tag holding a control byte is there for the tool's escaping of what it
        # prints, which is the tool's own: the module answers with the tags as written.
        if any(ord(c) < 0x20 or ord(c) == 0x7F for tag in available for c in tag):
            return False
        return bool(available)

    def run(self) -> Printed:
        case = self.case
        self.site = quorvel.Entity(
            tag_list(self.options["--available"], case),
            tag_list(self.options.get("--prefer", ""), case),
            source="--source" in self.flags,
        )
        printed = Printed()
        stream = self.options.get("--requests-from")
        if stream is not None:
            first: Dict[str, str] = {}
            for number, line in enumerate(case.files[stream], 1):
                if "--accept-language-lines" in self.flags:
                    self.header(line, printed, "", f"{stream} line {number}: ")
                else:
                    self.request(line, printed, "")
                if number == 1:
                    first = dict(printed.json)
            printed.json = first
        elif "--accept-language" in self.options:
            self.header(self.options["--accept-language"], printed, "results 0 ")
        else:
            for i, request in enumerate(self.requests or [""]):
                self.request(request, printed, f"results {i} ")
            printed.json["results"] = f"#{len(self.requests or [''])}"
        printed.json["available"] = f"#{len(self.site.available)}"
        return printed

    def finish(self, answer: Optional[quorvel.Answer], printed: Printed, at: str) -> None:
        explain = "--explain" in self.flags
        if answer is None:
            printed.exit = max(printed.exit, 1)
            printed.lines.append("")
            printed.json[at + "answer"] = "null"
            return
        printed.lines.append(answer.tag + (": " + answer.explanation if explain else ""))
        printed.json[at + "answer"] = answer.tag
        if explain:
            printed.json[at + "rule"] = answer.rule
            printed.json[at + "explanation"] = answer.explanation
            if answer.language is not None and answer.rule not in ("wildcard", "header-ignored"):
                printed.json[at + "language"] = answer.language
            if answer.rule == "preference":
                printed.json[at + "preference"] = json_text(answer.preference)
                printed.json[at + "match"] = "exact" if answer.language is None else "language"

    def request(self, request: str, printed: Printed, at: str) -> None:
        printed.json[at + "request"] = request or "null"
        printed.json[at + "registryForm"] = json_text(self.site.request_form(request))
        self.finish(self.site.serve_answer(request), printed, at)

    def header(self, header: str, printed: Printed, at: str, where: str = "") -> None:
        try:
            answer = self.site.negotiate(header, strict="--strict" in self.flags)
        except quorvel.MalformedHeader as error:
            printed.exit = 2
            printed.errors.append(f"quorvel: {where}{error}")
            printed.lines.append("")
            return
        if answer is not None:
            ranges = answer.ranges
            printed.json["acceptLanguage"] = f"#{len(ranges)}"
            for i, (text, _, form) in enumerate(ranges):
                printed.json[f"acceptLanguage {i} range"] = text
                printed.json[f"acceptLanguage {i} registryForm"] = json_text(form)
            printed.json["refused"] = f"#{len(answer.refused)}"
            for i, tag in enumerate(answer.refused):
                printed.json[f"refused {i}"] = tag
            printed.json["headerIgnored"] = str(answer.rule == "header-ignored").lower()
            printed.json["results"] = "#1"
        self.finish(answer, printed, at)


def differences(case: ToolCase, printed: Printed) -> List[str]:
    found = []
    as_json = "--json" in case.arguments
    if printed.exit != case.exit:
        found.append(f"exit {printed.exit}, expected {case.exit}")
    if not as_json and case.out and printed.lines != case.out:
        found.append(f"output {printed.lines}, expected {case.out}")
    text = "".join(line + "\n" for line in printed.lines)
    for pattern in case.out_match:
        if not as_json and not re.search(pattern, text, re.MULTILINE):
            found.append(f"output {text!r} does not match {pattern}")
    for path, value in case.json:
        got = printed.json.get(path)
        if got is not None and got != value:  # None: a member the module has no part in
            found.append(f'JSON {path} is "{got}", expected "{value}"')
    if printed.exit == 2:
        for error, pattern in zip(printed.errors, case.err):
            if not re.search(pattern, error):
                found.append(f"error {error} does not match {pattern}")
    return found


def posed_cases() -> List[Tuple[ToolCase, Emulator]]:
    posed = []
    for case in tool_cases():
        emulator = Emulator(case)
        if case.posable and emulator.read_arguments():
            posed.append((case, emulator))
    return posed


POSED = posed_cases()


def test_enough_cases_are_posed() -> None:
    assert len({case.name for case, _ in POSED}) >= 50


@pytest.mark.parametrize("case,emulator", POSED, ids=[case.name for case, _ in POSED])
def test_resolve_case(case: ToolCase, emulator: Emulator) -> None:
    assert not differences(case, emulator.run())
