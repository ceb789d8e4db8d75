"""The Flask example (examples/flask_site.py) through Flask's test client: browsers' headers get
the greeting and the Content-Language quorvel negotiates."""

from types import ModuleType

import pytest

from case_tables import SOURCE_DIR

pytest.importorskip("flask", reason="Flask is not installed (Debian: python3-flask)")


def example() -> ModuleType:
    """The example as a module of its own, run from its file as an import would run it."""
    path = SOURCE_DIR / "examples" / "flask_site.py"
    module = ModuleType("flask_site")
    module.__file__ = str(path)
    exec(compile(path.read_text(encoding="utf-8"), str(path), "exec"), module.__dict__)
    return module


@pytest.mark.parametrize("header,greeting,language", [
    ("de-AT,de;q=0.9,en-US;q=0.8,en;q=0.7", "Guten Tag", "de-DE"),   # Chrome, in Austria
    ("fr-CA,fr;q=0.8,en-US;q=0.5,en;q=0.3", "Bonjour", "fr-FR"),     # Firefox, in Canada
    ("en-AU,en;q=0.9", "Hello", "en-US"),                           # Safari, in Australia
    ("ja,zh-Hant-TW;q=0.8", "Hello", "en-US"),                      # the site's preference
    ("en;q=2", "Hello", "en-US"),                                   # malformed: as no header
])
def test_browser_headers(header: str, greeting: str, language: str) -> None:
    client = example().create_app().test_client()
    response = client.get("/", headers={"Accept-Language": header})
    assert response.status_code == 200
    assert response.get_data(as_text=True) == greeting + "\n"
    assert response.headers["Content-Language"] == language
    assert response.headers["Vary"] == "Accept-Language"
