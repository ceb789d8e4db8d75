"""WSGI middleware that negotiates each request's locale with a quorvel Entity.

    from quorvel import Entity
    from quorvel.wsgi import LocaleMiddleware

    site = Entity(["de_DE", "en_US", "fr_FR"], prefer=["en_US"])
    app.wsgi_app = LocaleMiddleware(app.wsgi_app, site)   # Flask; any WSGI app alike

For each request the middleware negotiates the Accept-Language header and sets
environ["quorvel.locale"] (the serving tag as the site spells it, or None) and
environ["quorvel.answer"] (the Answer, or None). A malformed header is treated as no header:
the request never fails for it. The response gets "Vary: Accept-Language", merged into a Vary
header the application set, and "Content-Language" with the serving tag's registry form in
HTTP's spelling (en_US is "en-US"), unless the application set one itself or the answer is the
source content.
"""

from __future__ import annotations

import re
from typing import TYPE_CHECKING, Callable, Iterable, List, Optional, Tuple

from . import SOURCE, Answer, Entity, MalformedHeader

if TYPE_CHECKING:
    from _typeshed import OptExcInfo
    from _typeshed.wsgi import StartResponse, WSGIApplication, WSGIEnvironment

LOCALE_KEY = "quorvel.locale"
ANSWER_KEY = "quorvel.answer"

# A language tag as HTTP's Content-Language takes it (RFC 9110, section 8.5; BCP 47's shape).
_LANGUAGE_TAG = re.compile(r"[A-Za-z]{1,8}(?:-[A-Za-z0-9]{1,8})*\Z")


def header_bytes(value: object) -> Optional[bytes]:
    """Returns the bytes of a header as a WSGI server hands it over: a native str holding one
    character for each byte (PEP 3333). A str that holds more is taken as UTF-8; anything else
    (a server's mistake) counts as no header."""
    if not isinstance(value, str):
        return None
    try:
        return value.encode("latin-1")
    except UnicodeEncodeError:
        return value.encode("utf-8", "surrogatepass")


def negotiate(site: Entity, environ: WSGIEnvironment) -> Optional[Answer]:
    """Returns the site's answer to the request's Accept-Language header; a malformed header,
    or none, gets the answer to no header."""
    header = header_bytes(environ.get("HTTP_ACCEPT_LANGUAGE"))
    try:
        return site.negotiate(header)
    except MalformedHeader:
        return site.negotiate(None)


def content_language(answer: Optional[Answer]) -> Optional[str]:
    """Returns the Content-Language value for an answer: its registry form with "-" for "_",
    or None for no answer, the source content or a form that is no language tag."""
    if answer is None or answer.tag == SOURCE:
        return None
    value = answer.form.replace("_", "-")
    return value if _LANGUAGE_TAG.match(value) else None


def _names(headers: Iterable[Tuple[str, str]]) -> List[str]:
    return [name.lower() for name, _ in headers]


def _with_vary(headers: List[Tuple[str, str]]) -> List[Tuple[str, str]]:
    """Adds Accept-Language to the response's Vary, merged into the first Vary header there."""
    varies = [i for i, (name, _) in enumerate(headers) if name.lower() == "vary"]
    fields = {
        field.strip().lower() for i in varies for field in headers[i][1].split(",")
    }
    if "accept-language" in fields or "*" in fields:
        return headers
    if not varies:
        return headers + [("Vary", "Accept-Language")]
    first = varies[0]
    name, value = headers[first]
    merged = f"{value}, Accept-Language" if value.strip() else "Accept-Language"
    return headers[:first] + [(name, merged)] + headers[first + 1 :]


class LocaleMiddleware:
    """Negotiates each request's locale for a WSGI application (see the module's text)."""

    def __init__(self, app: WSGIApplication, site: Entity) -> None:
        if not isinstance(site, Entity):
            raise TypeError(f"site must be a quorvel.Entity, not {type(site).__name__}")
        self.app = app
        self.site = site

    def __call__(self, environ: WSGIEnvironment, start_response: StartResponse) -> Iterable[bytes]:
        answer = negotiate(self.site, environ)
        environ[LOCALE_KEY] = None if answer is None else answer.tag
        environ[ANSWER_KEY] = answer
        language = content_language(answer)

        def start_with_locale(
            status: str, headers: List[Tuple[str, str]], exc_info: Optional[OptExcInfo] = None
        ) -> Callable[[bytes], object]:
            headers = _with_vary(list(headers))
            if language is not None and "content-language" not in _names(headers):
                headers.append(("Content-Language", language))
            return start_response(status, headers, exc_info)

        return self.app(environ, start_with_locale)
