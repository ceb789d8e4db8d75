"""The Accept-Language cases that the negotiation library's C and C++ tests and the tool's tests
read (tests/support/accept_language_cases.txt), answered through this module. Headers and
requests are handed over as bytes, exactly as the file holds them, and as str where they are
text, so both ways in are held to the same answers."""

from typing import List, Union

import pytest

import quorvel
from case_tables import CaseLine, accept_language_cases


def ids(lines: List[CaseLine]) -> List[str]:
    return [f"line {line.number}: {line.text(0)}" for line in lines]


def both_ways(text: bytes) -> List[Union[str, bytes]]:
    """The bytes, and the str they decode to when they are UTF-8."""
    try:
        return [text, text.decode("utf-8")]
    except UnicodeDecodeError:
        return [text]


NEGOTIATE = accept_language_cases("negotiate", 9)
SERVE = accept_language_cases("serve", 8)
MALFORMED = accept_language_cases("malformed", 3)
RANK = accept_language_cases("rank", 3)
FORM = accept_language_cases("form", 2)
ENTITY_ERROR = accept_language_cases("entity-error", 3)


def entity_of(line: CaseLine, flags: List[str]) -> quorvel.Entity:
    return quorvel.Entity(line.tags(1), line.tags(2), source="source" in flags)


@pytest.mark.parametrize("line", NEGOTIATE, ids=ids(NEGOTIATE))
def test_negotiate(line: CaseLine) -> None:
    flags = line.flags(4)
    site = entity_of(line, flags)
    for header in both_ways(line.fields[3]):
        answer = site.negotiate(header, strict="strict" in flags)
        if line.text(5) == "-":
            assert answer is None
            continue
        assert answer is not None
        assert (answer.tag, answer.rule, answer.explanation) == (
            line.text(5), line.text(6), line.text(8))
        assert list(answer.refused) == line.tags(7)


@pytest.mark.parametrize("line", SERVE, ids=ids(SERVE))
def test_serve(line: CaseLine) -> None:
    site = entity_of(line, line.flags(4))
    for request in both_ways(line.fields[3]):
        expected = None if line.text(5) == "-" else line.text(5)
        assert site.serve(request) == expected
        answer = site.serve_answer(request)
        if expected is None:
            assert answer is None
            continue
        assert answer is not None
        assert (answer.tag, answer.rule, answer.explanation) == (
            expected, line.text(6), line.text(7))


@pytest.mark.parametrize("line", MALFORMED, ids=ids(MALFORMED))
def test_malformed(line: CaseLine) -> None:
    site = quorvel.Entity(["de_DE", "fr_FR"])
    header = b"de, " + line.fields[1] + b", fr"
    for given in both_ways(header):
        with pytest.raises(quorvel.MalformedHeader) as raised:
            site.negotiate(given)
        message = str(raised.value)
        assert isinstance(raised.value, ValueError)
        assert message.startswith('malformed Accept-Language header: element 2 (')
        assert line.text(2) in message
        assert "\n" not in message


@pytest.mark.parametrize("line", RANK, ids=ids(RANK))
def test_ranges_taken(line: CaseLine) -> None:
    # An entity with a dominant tag answers every header, so every header's ranges can be read.
    answer = quorvel.Entity(["en_US"]).negotiate(line.fields[1])
    assert answer is not None
    assert [text for text, _, _ in answer.ranges] == line.text(2).split()


@pytest.mark.parametrize("line", FORM, ids=ids(FORM))
def test_range_form(line: CaseLine) -> None:
    answer = quorvel.Entity(["en_US"]).negotiate(line.fields[0])
    assert answer is not None
    forms = [form for _, _, form in answer.ranges]
    assert forms == [None if line.text(1) == "-" else line.text(1)]


@pytest.mark.parametrize("line", ENTITY_ERROR, ids=ids(ENTITY_ERROR))
def test_entity_error(line: CaseLine) -> None:
    with pytest.raises(ValueError) as raised:
        quorvel.Entity(line.text(1).split(","))
    assert str(raised.value) == line.text(2)
