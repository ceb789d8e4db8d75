"""Entity.negotiate beside werkzeug and Babel on the same Accept-Language headers, in one run,
and what each of them (and negotiator, where Debian's node-negotiator is installed) answers to
regional and script requests.

Timing: 100 000 distinct browser-style headers (Chrome-, Firefox- and Safari-style lists,
headers written by hand with "*", refusals and scripts, and headers of languages the registry
lacks) against one 12-locale entity preferring en-US. Every contestant gets every header once a
pass; the best of three passes counts; all headers differ, so nothing one header leaves behind
serves the next. The contestants:
  quorvel   Entity.negotiate(header), the entity built once;
  werkzeug  parse_accept_header(header, LanguageAccept).best_match(available);
  Babel     negotiate_locale(preferred, available), Babel's negotiation: it reads no header, so
            each header's ranges are read for it with str.split as an application would (by
            weight, refusals and "*" left out, "-" written "_", its separator), in the timed
            pass; the row "Babel, matching alone" has them read beforehand, out of the timing.
Goals: quorvel at most 0.2 times Babel's time (header read and matched, as quorvel's is) and
0.05 times werkzeug's.

Usage: python_bench.py [--headers N] [--passes N] [--smoke] [--check]
  --smoke  a few thousand headers, one pass, no goal judged (the test command's run);
  --check  exit 1 when a goal is missed.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import time
from typing import Callable, Dict, List, Optional, Sequence, Tuple

import quorvel
from babel.core import negotiate_locale
from werkzeug.datastructures import LanguageAccept
from werkzeug.http import parse_accept_header

ENTITY = ["de-DE", "en-US", "en-GB", "fr-FR", "es-ES", "it-IT", "ja-JP", "pt-BR", "zh-CN",
          "zh-TW", "nl-NL", "ru-RU"]
PREFERRED = "en-US"
GOALS = {"Babel": 0.2, "werkzeug": 0.05}

LANGUAGES = {
    "de": ["DE", "AT", "CH", "LU"], "en": ["US", "GB", "AU", "CA", "IN", "NZ", "IE", "ZA"],
    "fr": ["FR", "CA", "BE", "CH"], "es": ["ES", "MX", "AR", "419", "CO", "US"],
    "it": ["IT", "CH"], "pt": ["BR", "PT"], "nl": ["NL", "BE"], "sv": ["SE", "FI"],
    "da": ["DK"], "fi": ["FI"], "nb": ["NO"], "pl": ["PL"], "cs": ["CZ"], "ru": ["RU", "UA"],
    "uk": ["UA"], "tr": ["TR"], "ar": ["SA", "EG", "AE"], "he": ["IL"], "ja": ["JP"],
    "ko": ["KR"], "zh": ["CN", "TW", "HK", "SG"], "hi": ["IN"], "th": ["TH"], "vi": ["VN"],
    "id": ["ID"], "el": ["GR"], "hu": ["HU"], "ro": ["RO"],
}
UNKNOWN = ["ga", "eo", "yo", "ha", "ig", "ku", "lo", "my", "ne", "si", "so", "am", "km", "mi",
           "haw", "tlh", "qaa", "bo", "ps", "ug"]
SCRIPTS = ["Latn", "Cyrl", "Hant", "Hans", "Arab"]


class HeaderMaker:
    def __init__(self, seed: int) -> None:
        self.random = random.Random(seed)
        self.codes = sorted(LANGUAGES)

    def language(self) -> str:
        return self.random.choice(self.codes)

    def locale(self, language: str) -> str:
        return f"{language}-{self.random.choice(LANGUAGES[language])}"

    def weight(self, thousandths: int) -> str:
        return "" if thousandths >= 1000 else ";q=" + f"{thousandths / 1000:.3f}".rstrip("0")

    def chrome(self) -> str:  # de-DE,de;q=0.9,en-US;q=0.8,en;q=0.7
        parts, q = [], 1000
        # Most people name one or two languages, a few up to four.
        for _ in range(self.random.choices([1, 2, 3, 4], [35, 40, 17, 8])[0]):
            language = self.language()
            parts += [self.locale(language) + self.weight(q), language + self.weight(q - 100)]
            q -= 200
        if self.random.random() < 0.3:
            parts.append("*;q=0.1")
        return ",".join(parts)

    def firefox(self) -> str:  # fr-CH, fr;q=0.8, en-US;q=0.5, en;q=0.3
        language = self.language()
        parts = [self.locale(language), language + self.weight(self.random.choice([800, 900]))]
        for _ in range(self.random.randint(0, 2)):
            other = self.language()
            parts += [self.locale(other) + self.weight(self.random.randint(3, 7) * 100)]
        parts += ["en-US;q=0.3", "en;q=0.2"]
        return ",".join(parts)

    def safari(self) -> str:  # en-GB,en;q=0.9 or de-de
        language = self.language()
        if self.random.random() < 0.3:
            return self.locale(language).lower()
        return f"{self.locale(language)},{language};q=0.9"

    def handwritten(self) -> str:  # scripts, refusals, "*", blanks and odd weights
        first, refused = self.language(), self.language()
        w = self.weight
        return self.random.choice([
            f"{first}-{self.random.choice(SCRIPTS)}-{self.random.choice(LANGUAGES[first])}, "
            f"{first}{w(800)}, *{w(500)}, {refused};q=0",
            f"*, {self.locale(refused)};q=0, {refused}{w(self.random.randint(100, 500))}, "
            f"zh-Hant{w(700)}",
            f"{self.locale(first)}{w(self.random.randint(900, 1000))} , sr-Latn-RS{w(500)}, "
            f"*;q=0, {self.locale(refused)}{w(self.random.randint(1, 300))}",
            f"zh-Hans-CN, {self.locale(first)}{w(self.random.randint(600, 900))}, "
            f"{refused};q=0, *{w(self.random.randint(10, 100))}",
        ])

    def unknown(self) -> str:  # only languages the registry lacks
        def one() -> str:
            code = self.random.choice(UNKNOWN)
            return code if self.random.random() < 0.5 else f"{code}-{chr(65 + self.random.randrange(26))}Q"
        count = self.random.randint(1, 5)
        return ",".join([one()] + [one() + self.weight(200 * i) for i in range(count, 0, -1)])

    def header(self) -> str:
        pick = self.random.random()
        for share, make in [(0.40, self.chrome), (0.65, self.firefox), (0.75, self.safari),
                            (0.90, self.handwritten), (1.0, self.unknown)]:
            if pick < share:
                return make()
        raise AssertionError


def distinct_headers(count: int) -> List[str]:
    maker = HeaderMaker(22)
    seen: Dict[str, None] = {}
    while len(seen) < count:
        seen.setdefault(maker.header())
    return list(seen)


def babel_preferred(header: str) -> List[str]:
    """A header's ranges by weight for Babel, which reads none: "-" written "_", refused ranges
    and "*" left out; what an application does with str.split."""
    weighted = []
    for place, element in enumerate(header.split(",")):
        range_, _, parameter = element.partition(";")
        range_ = range_.strip()
        q = 1.0
        if parameter:
            try:
                q = float(parameter.strip()[2:])
            except ValueError:
                continue
        if range_ and range_ != "*" and q > 0:
            weighted.append((-q, place, range_.replace("-", "_")))
    return [range_ for _, _, range_ in sorted(weighted)]


def best_pass(run: Callable[[], None], passes: int) -> float:
    best = float("inf")
    for _ in range(passes):
        started = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - started)
    return best


def timings(headers: List[str], passes: int) -> List[Tuple[str, float]]:
    site = quorvel.Entity(ENTITY, prefer=[PREFERRED])
    underscored = [tag.replace("-", "_") for tag in ENTITY]
    preferred = [babel_preferred(header) for header in headers]

    def ours() -> None:
        negotiate = site.negotiate
        for header in headers:
            negotiate(header)

    def ours_tag() -> None:
        negotiate = site.negotiate
        for header in headers:
            answer = negotiate(header)
            if answer is not None:
                answer.tag

    def werkzeug() -> None:
        for header in headers:
            parse_accept_header(header, LanguageAccept).best_match(ENTITY)

    def babel() -> None:
        for ranges in preferred:
            negotiate_locale(ranges, underscored)

    def babel_split() -> None:
        for header in headers:
            negotiate_locale(babel_preferred(header), underscored)

    rows = [("quorvel", ours), ("quorvel, and its .tag read", ours_tag),
            ("Babel", babel_split), ("Babel, matching alone", babel), ("werkzeug", werkzeug)]
    return [(name, best_pass(run, passes) / len(headers)) for name, run in rows]


# Regional and script requests against the entity: what each library serves.
REQUESTS = ["de-AT", "de-CH", "en-NZ", "en-IN", "fr-CA", "fr-BE", "es-MX", "es-419", "pt-PT",
            "it-CH", "nl-BE", "zh-Hant", "zh-Hant-HK", "zh-Hans-SG"]
FIREFOX_GERMAN = "de,en-US;q=0.7,en;q=0.3"


def negotiator_answers(headers: Sequence[str]) -> Optional[List[Optional[str]]]:
    """negotiator's answers (Node.js, Debian's node-negotiator), or None without it."""
    node = shutil.which("node") or shutil.which("nodejs")
    if node is None:
        return None
    script = ("const Negotiator = require('negotiator');"
              "const [available, headers] = JSON.parse(require('fs').readFileSync(0, 'utf8'));"
              "console.log(JSON.stringify(headers.map(h => new Negotiator("
              "{headers: {'accept-language': h}}).language(available) || null)));")
    # Debian installs its Node.js modules where a Node.js of another origin may not look.
    paths = [os.environ.get("NODE_PATH", ""), "/usr/share/nodejs", "/usr/lib/nodejs"]
    run = subprocess.run([node, "-e", script], input=json.dumps([ENTITY, list(headers)]),
                         capture_output=True, text=True, check=False,
                         env={**os.environ, "NODE_PATH": os.pathsep.join(filter(None, paths))})
    return json.loads(run.stdout) if run.returncode == 0 else None


def comparison() -> List[Tuple[str, Optional[str], Optional[str], Optional[str], str]]:
    site = quorvel.Entity(ENTITY, prefer=[PREFERRED])
    underscored = [tag.replace("-", "_") for tag in ENTITY]
    headers = REQUESTS + [FIREFOX_GERMAN]
    negotiator = negotiator_answers(headers) or [None] * len(headers)
    rows = []
    for header, theirs in zip(headers, negotiator):
        werkzeug = parse_accept_header(header, LanguageAccept).best_match(ENTITY)
        babel = negotiate_locale(babel_preferred(header), underscored)
        answer = site.negotiate(header)
        ours = "-" if answer is None else f"{answer.tag} ({answer.rule})"
        rows.append((header, werkzeug, theirs, babel, ours))
    return rows


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--headers", type=int, default=100_000)
    parser.add_argument("--passes", type=int, default=3)
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--check", action="store_true")
    options = parser.parse_args()
    if options.smoke:
        options.headers, options.passes = 2000, 1
    headers = distinct_headers(options.headers)
    rows = timings(headers, options.passes)
    per = dict(rows)
    print(f"{len(headers)} distinct headers, {len(ENTITY)}-locale entity, best of "
          f"{options.passes} passes")
    print("| contestant | per header | quorvel's time, relative |")
    print("|---|---:|---:|")
    for name, seconds in rows:
        print(f"| {name} | {seconds * 1e6:.2f} µs | {per['quorvel'] / seconds:.3f} |")
    missed = []
    for name, goal in GOALS.items():
        ratio = per["quorvel"] / per[name]
        verdict = "met" if ratio <= goal else "MISSED"
        print(f"goal: quorvel at most {goal} times {name}'s time: {ratio:.3f}, {verdict}")
        if ratio > goal:
            missed.append(name)

    print()
    negotiator = "negotiator" if negotiator_answers(["en"]) is not None else \
        "negotiator (not installed: Debian's node-negotiator)"
    print(f"| request | werkzeug | {negotiator} | Babel | quorvel |")
    print("|---|---|---|---|---|")
    for header, werkzeug, theirs, babel, ours in comparison():
        print(f"| {header} | {werkzeug or '-'} | {theirs or '-'} | {babel or '-'} | {ours} |")
    return 1 if options.check and missed and not options.smoke else 0


if __name__ == "__main__":
    sys.exit(main())
