"""A Flask site in four languages that greets each visitor in the one quorvel negotiates.

    /usr/bin/python3 examples/flask_site.py        # then: curl -H 'Accept-Language: de-AT' ...

The middleware sets request.environ["quorvel.locale"] and adds Vary and Content-Language to
every response.
"""

from flask import Flask, request

from quorvel import Entity
from quorvel.wsgi import LocaleMiddleware

SITE = Entity(["de_DE", "en_GB", "en_US", "fr_FR"], prefer=["en_US"])
GREETINGS = {"de_DE": "Guten Tag", "en_GB": "Good day", "en_US": "Hello", "fr_FR": "Bonjour"}


def create_app() -> Flask:
    app = Flask(__name__)

    @app.route("/")
    def greeting() -> str:
        locale = request.environ["quorvel.locale"]
        return GREETINGS[locale] + "\n"

    app.wsgi_app = LocaleMiddleware(app.wsgi_app, SITE)  # type: ignore[assignment]
    return app


if __name__ == "__main__":
    create_app().run()
