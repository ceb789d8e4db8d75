"""Bad input of every type gets TypeError or ValueError with a clear message, and never a
crash; what crosses is never cut short or altered into another tag."""

from typing import Any, Callable, List, Tuple

import pytest

import quorvel

SITE = quorvel.Entity(["de_DE", "en_US", "fr_FR"], prefer=["en_US"])

TEXT_TAKERS: List[Tuple[str, Callable[[Any], Any]]] = [
    ("canonicalize", quorvel.canonicalize),
    ("is_known_locale", quorvel.is_known_locale),
    ("is_known_language", quorvel.is_known_language),
    ("language_of_locale", quorvel.language_of_locale),
    ("language_of", quorvel.language_of),
    ("priority_list", quorvel.priority_list),
    ("priority_ordinal", quorvel.priority_ordinal),
    ("Entity.serve", SITE.serve),
    ("Entity.serve_answer", SITE.serve_answer),
    ("Entity.request_form", SITE.request_form),
    ("Entity.negotiate", SITE.negotiate),
]
NOT_TEXT = [1, 1.5, ["en"], ("en",), {"en": 1}, bytearray(b"en"), memoryview(b"en"), object()]


@pytest.mark.parametrize("name,take", TEXT_TAKERS, ids=[name for name, _ in TEXT_TAKERS])
def test_a_text_argument_of_another_type_is_a_type_error(name: str, take: Callable[[Any], Any]) -> None:
    for value in NOT_TEXT:
        with pytest.raises(TypeError, match=f"must be str,? (or )?bytes.*, not {type(value).__name__}"):
            take(value)
    if name != "Entity.negotiate":  # None is no header there
        with pytest.raises(TypeError, match="not NoneType"):
            take(None)


@pytest.mark.parametrize("arguments,keywords,message", [
    (("de_DE",), {}, "available must be an iterable of str, not str"),
    ((b"de_DE",), {}, "available must be an iterable of str, not bytes"),
    ((5,), {}, "available must be an iterable of str, not int"),
    ((None,), {}, "available must be an iterable of str, not NoneType"),
    ((["de_DE", 5],), {}, r"available\[1\] must be str, not int"),
    ((["de_DE", b"en_US"],), {}, r"available\[1\] must be str, not bytes"),
    ((["de_DE"], "en_US"), {}, "prefer must be an iterable of str, not str"),
    ((["de_DE"], [None]), {}, r"prefer\[0\] must be str, not NoneType"),
    ((["de_DE"],), {"source": 1}, "source must be bool, not int"),
    ((["de_DE"],), {"source": "yes"}, "source must be bool, not str"),
], ids=lambda value: repr(value)[:40])
def test_entity_arguments_of_another_type(arguments: Any, keywords: Any, message: str) -> None:
    with pytest.raises(TypeError, match=message):
        quorvel.Entity(*arguments, **keywords)


def test_entity_values_that_cannot_be_tags() -> None:
    with pytest.raises(ValueError, match=r"available\[1\] holds a NUL character"):
        quorvel.Entity(["de_DE", "en_US\0de_DE"])
    with pytest.raises(ValueError, match=r"prefer\[0\] holds a NUL character"):
        quorvel.Entity(["de_DE"], ["de\0"])
    with pytest.raises(ValueError, match="available tag 2 is empty"):
        quorvel.Entity(["de_DE", ""])
    with pytest.raises(TypeError):
        quorvel.Entity(["de_DE"], [], True)  # source is keyword-only
    with pytest.raises(TypeError, match="strict must be bool, not int"):
        SITE.negotiate("de", strict=1)
    # Any iterable of str will do, a generator too.
    assert quorvel.Entity(tag for tag in ["de_DE", "fr_FR"]).available == ("de_DE", "fr_FR")


@pytest.mark.parametrize("call,message", [
    (lambda: SITE.negotiate(), r"negotiate\(\) missing 1 required argument: 'header'"),
    (lambda: SITE.negotiate("de", "fr"), r"takes 1 positional argument but 2 were given"),
    (lambda: SITE.negotiate("de", header="fr"), "multiple values for argument 'header'"),
    (lambda: SITE.negotiate("de", stricter=True), "unexpected keyword argument 'stricter'"),
    (lambda: SITE.serve(), r"serve\(\) missing 1 required argument: 'request'"),
    (lambda: SITE.serve_answer("de", "fr"), "takes 1 positional argument but 2 were given"),
    (lambda: quorvel.Entity.negotiate(3, "de"), "doesn't apply to a 'int' object"),
], ids=["no header", "two headers", "header twice", "unknown keyword", "no request",
        "two requests", "not an entity"])
def test_calls_that_do_not_fit(call: Callable[[], Any], message: str) -> None:
    with pytest.raises(TypeError, match=message):
        call()
    assert SITE.negotiate(header="de", strict=True) is not None
    assert SITE.serve(request="EN-nz") == "en_US"


def test_an_iterable_that_fails_passes_its_error_on() -> None:
    def failing() -> Any:
        yield "de_DE"
        raise RuntimeError("the site's list broke")

    with pytest.raises(RuntimeError, match="the site's list broke"):
        quorvel.Entity(failing())


@pytest.mark.parametrize("header", [
    "en;q=2", "de, en_US", "en\n", "fr-\u00e9", "en\udc80", b"de\xff", "de, " * 70000 + "en;q=2",
    "a" * 100 + ";q=0.5", "en;q=" + "0" * 5000,
], ids=lambda header: repr(header)[:30])
def test_a_malformed_header_is_a_value_error_with_one_line(header: Any) -> None:
    with pytest.raises(quorvel.MalformedHeader) as raised:
        SITE.negotiate(header)
    message = str(raised.value)
    assert isinstance(raised.value, ValueError)
    assert message.startswith("malformed Accept-Language header")
    assert "\n" not in message and len(message) < 600
    assert message.isprintable()


@pytest.mark.parametrize("text", [
    "", "\0", "en\0US", "\udcff" * 10, "\ud83d", "\U0010ffff", "x" * 1_000_000,
    b"\x00\xff\x80", "de-DE\r\nSet-Cookie: x",
], ids=lambda text: repr(text)[:30])
def test_odd_text_is_answered(text: Any) -> None:
    # Each is an answer or None, never a crash; a NUL never cuts a request short.
    quorvel.canonicalize(text)
    quorvel.is_known_locale(text)
    quorvel.priority_list(text)
    assert SITE.serve(text) in {"de_DE", "en_US", "fr_FR"}
    try:
        SITE.negotiate(text)
    except quorvel.MalformedHeader:
        pass
    assert quorvel.canonicalize("en\0US") == "en_US"  # the NUL is a separator, not an end
    assert not quorvel.is_known_locale("en_US\0")


def test_an_answer_outlives_its_entity() -> None:
    answer = quorvel.Entity(["de-DE", "en-US"]).negotiate("de-AT, en;q=0.5")
    assert answer is not None
    assert (answer.tag, answer.form, answer.language) == ("de-DE", "de_DE", "de")
    assert answer.explanation.startswith("the request de_AT is not available")
    with pytest.raises(TypeError):
        quorvel.Answer()  # type: ignore[call-arg]
