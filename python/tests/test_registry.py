"""The registry's questions through the module: the answers are the C++ side's, for the same
bytes (the quorvel tool and the negotiation library are asked the same), in Python's
conventions."""

from typing import List, Union

import pytest

import quorvel
from tool import tool_json

# Loose spellings, and characters beyond ASCII whose code point's low byte is an ASCII letter:
# narrowed unit by unit they would become another tag ("dť" would be "de", "ĥe" would be "he").
# As UTF-8 they are separators, as the C++ side reads those bytes.
LOOSE = [
    "EN-nz", "en_US.UTF-8", "  de ch", "kok-in", "sr_Latn_CS", "iw_IL", "IN", "ji", "xx_US", "US",
    "12", "", "zh-TW", "no", "en_GB_US", "english", "en1US", "fr_US",
    "d\u0165", "\u0165n", "\u0125e", "de_\u0143\u0145", "en\u0141US", "f\u0152", "\uff44\uff45",
    "fr-\u00e9", "\u00e9n", "de\u00a0CH", "ja_JP\U0001f600", "de\u200bDE",
]


def registry_tags() -> List[str]:
    tags = set()
    for language, entry in quorvel.registry().items():
        tags.add(language)
        tags.update(entry.priority_list)
    return sorted(tags)


def test_queries_answer_as_the_tool_does() -> None:
    inputs = LOOSE + registry_tags()
    for tag, info in zip(inputs, tool_json(["info", *inputs])["tags"]):
        assert info["input"] == tag
        form = quorvel.canonicalize(tag)
        assert form == info["registryForm"], tag
        if form is None:
            continue
        assert quorvel.is_known_locale(form) == info["isLocale"], tag
        assert quorvel.is_known_language(form) == info["isLanguage"], tag
        language = quorvel.language_of(form)
        assert language == info["language"], tag
        assert quorvel.priority_ordinal(form) == info["ordinal"], tag
        assert (quorvel.priority_list(language) if language else []) == info["priorityList"]


def test_registry_is_the_tools() -> None:
    listed = tool_json(["registry"])["languages"]
    registry = quorvel.registry()
    assert list(registry) == [entry["language"] for entry in listed]
    for entry in listed:
        assert registry[entry["language"]] == (entry["ordinal"], entry["priorityList"])


@pytest.mark.parametrize("tag", [
    *LOOSE,
    b"\xffen_US", b"de\x80CH", b"\xc3", b"en\x00US", "en\udc80US", "\ud800de", "de\x00",
], ids=repr)
def test_bytes_cross_as_the_negotiation_library_reads_them(tag: Union[str, bytes]) -> None:
    # The negotiation library widens the same bytes on its own side, for a request's form.
    site = quorvel.Entity(["zz"])
    assert quorvel.canonicalize(tag) == site.request_form(tag)
    data = tag if isinstance(tag, bytes) else tag.encode("utf-8", "surrogatepass")
    assert quorvel.canonicalize(tag) == quorvel.canonicalize(data)


def test_lookups_are_exact_and_none_means_no_answer() -> None:
    assert quorvel.is_known_locale("en_US") and not quorvel.is_known_locale("en-US")
    assert quorvel.is_known_language("zh_CN") and not quorvel.is_known_language("EN")
    assert quorvel.language_of_locale("zh_SG") == "zh_CN"
    assert quorvel.language_of_locale("en") is None
    assert quorvel.language_of("no_NO") == "no" and quorvel.language_of("xx") is None
    assert quorvel.priority_list("pt") == ["pt_BR", "pt_PT"]
    assert quorvel.priority_list("en_US") is None
    assert quorvel.priority_ordinal("af") == 0 and quorvel.priority_ordinal("iw") is None
    assert quorvel.canonicalize("xx_US") is None
    assert (quorvel.DEFAULT, quorvel.SOURCE) == ("DEFAULT", "SOURCE")


def test_registry_is_a_new_dict_each_time() -> None:
    first = quorvel.registry()
    first["en"].priority_list.clear()
    first.pop("de")
    again = quorvel.registry()
    assert "de" in again and again["en"].priority_list[0] == "en_US"
    assert len(again) == 75
