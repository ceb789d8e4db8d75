"""quorvel.wsgi.LocaleMiddleware on a bare WSGI application: what it puts into the environ and
adds to the response, and that a header it cannot read never fails the request."""

from typing import Any, Callable, Dict, Iterable, List, Optional, Tuple

import pytest

import quorvel
from quorvel.wsgi import LocaleMiddleware

Headers = List[Tuple[str, str]]
SITE = quorvel.Entity(["de-DE", "en_GB", "en_US", "fr_FR"], prefer=["en_US"])


def app_setting(headers: Headers) -> Callable[..., Iterable[bytes]]:
    def app(environ: Dict[str, Any], start_response: Callable[..., Any]) -> Iterable[bytes]:
        start_response("200 OK", list(headers))
        return [str(environ["quorvel.locale"]).encode()]
    return app


def call(app: Any, header: Optional[str]) -> Tuple[Dict[str, Any], Headers, bytes]:
    environ: Dict[str, Any] = {"REQUEST_METHOD": "GET", "PATH_INFO": "/"}
    if header is not None:
        environ["HTTP_ACCEPT_LANGUAGE"] = header
    started: Dict[str, Headers] = {}

    def start_response(status: str, headers: Headers, exc_info: Any = None) -> Any:
        assert status == "200 OK"
        started["headers"] = headers
        return lambda data: None

    body = b"".join(app(environ, start_response))
    return environ, started["headers"], body


@pytest.mark.parametrize("header,locale,language", [
    ("de-AT,de;q=0.9,en;q=0.8", "de-DE", "de-DE"),   # the site's own spelling, HTTP's form
    ("en-GB,en;q=0.9", "en_GB", "en-GB"),
    ("ja", "en_US", "en-US"),
    (None, "en_US", "en-US"),
    ("en;q=2", "en_US", "en-US"),          # malformed: as if there were none
    ("fr-\u00c3\u00a9", "en_US", "en-US"),  # UTF-8 bytes in a native str: malformed too
    ("fr-CH, fr;q=0.9", "fr_FR", "fr-FR"),
])
def test_environ_and_headers(header: Optional[str], locale: str, language: str) -> None:
    environ, headers, body = call(LocaleMiddleware(app_setting([]), SITE), header)
    assert environ["quorvel.locale"] == locale == body.decode()
    assert environ["quorvel.answer"].tag == locale
    assert headers == [("Vary", "Accept-Language"), ("Content-Language", language)]


@pytest.mark.parametrize("set_by_app,expected", [
    ([("Vary", "Cookie")], [("Vary", "Cookie, Accept-Language")]),
    ([("vary", "Cookie"), ("Vary", "Origin")], [("vary", "Cookie, Accept-Language"), ("Vary", "Origin")]),
    ([("Vary", "accept-language")], [("Vary", "accept-language")]),
    ([("Vary", "Cookie,Accept-Language ")], [("Vary", "Cookie,Accept-Language ")]),
    ([("Vary", "*")], [("Vary", "*")]),
    ([("Vary", "")], [("Vary", "Accept-Language")]),
])
def test_vary_merges_with_the_apps(set_by_app: Headers, expected: Headers) -> None:
    _, headers, _ = call(LocaleMiddleware(app_setting(set_by_app), SITE), "de")
    assert headers == expected + [("Content-Language", "de-DE")]


def test_the_apps_content_language_stays() -> None:
    _, headers, _ = call(LocaleMiddleware(app_setting([("content-language", "mi")]), SITE), "de")
    assert headers == [("content-language", "mi"), ("Vary", "Accept-Language")]


def test_no_content_language_for_source_or_nothing() -> None:
    source = quorvel.Entity(["de_DE"], source=True)
    environ, headers, _ = call(LocaleMiddleware(app_setting([]), source), "ja")
    assert environ["quorvel.locale"] == "SOURCE"
    assert headers == [("Vary", "Accept-Language")]
    nothing = quorvel.Entity(["zz"])
    environ, headers, _ = call(LocaleMiddleware(app_setting([]), nothing), "de")
    assert environ["quorvel.locale"] is None and environ["quorvel.answer"] is None
    assert headers == [("Vary", "Accept-Language")]


def test_a_site_tag_that_is_no_language_tag_gets_no_content_language() -> None:
    odd = quorvel.Entity(["de_DE.UTF-8", "x y"], prefer=["x y"])
    _, headers, _ = call(LocaleMiddleware(app_setting([]), odd), "fr")
    assert headers == [("Vary", "Accept-Language")]
    _, headers, _ = call(LocaleMiddleware(app_setting([]), odd), "de")
    assert headers[-1] == ("Content-Language", "de-DE")


def test_a_server_handing_over_something_else_counts_as_no_header() -> None:
    environ: Dict[str, Any] = {"HTTP_ACCEPT_LANGUAGE": b"de"}
    body = LocaleMiddleware(app_setting([]), SITE)(environ, lambda status, headers, exc=None: None)
    assert list(body) == [b"en_US"]


def test_the_site_must_be_an_entity() -> None:
    with pytest.raises(TypeError, match="site must be a quorvel.Entity, not list"):
        LocaleMiddleware(app_setting([]), ["de_DE"])  # type: ignore[arg-type]
