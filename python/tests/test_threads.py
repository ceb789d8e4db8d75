"""16 threads share one Entity (and Answers) and get the answers one thread gets. The libraries
run with the GIL released, so their calls overlap."""

import random
import threading
from typing import List, Optional, Tuple

import quorvel
from case_tables import accept_language_cases

SITE = quorvel.Entity(
    ["de-DE", "en-US", "en-GB", "fr-FR", "es-ES", "it-IT", "ja-JP", "pt-BR", "zh-CN", "zh-TW",
     "nl-NL", "ru-RU"],
    prefer=["en-US"],
)
THREADS = 16


def headers() -> List[str]:
    chosen = random.Random(22)
    codes = ["de", "en", "fr", "es", "it", "ja", "pt", "zh", "nl", "ru", "sv", "ko", "xx", "tlh"]
    regions = ["", "-DE", "-US", "-GB", "-CH", "-BR", "-TW", "-Hant-TW", "-419", "-NZ"]
    made = [line.text(3) for line in accept_language_cases("negotiate", 9)]
    for _ in range(3000):
        ranges = [chosen.choice(codes) + chosen.choice(regions) for _ in range(chosen.randint(1, 5))]
        made.append(", ".join(f"{r};q=0.{chosen.randint(0, 9)}" if chosen.random() < 0.6 else r
                              for r in ranges))
    return made


Outcome = Optional[Tuple[str, str, Optional[int], Tuple[str, ...]]]


def outcome(header: str) -> Outcome:
    try:
        answer = SITE.negotiate(header)
    except quorvel.MalformedHeader as error:
        return ("malformed", str(error), None, ())
    if answer is None:
        return None
    return (answer.tag, answer.rule, answer.range, answer.refused)


def test_sixteen_threads_on_one_entity() -> None:
    asked = headers()
    expected = [outcome(header) for header in asked]
    shared = SITE.negotiate("ko, de;q=0.5, en-NZ;q=0.7")
    assert shared is not None
    explained = "the visitor's range 2 (en_NZ): first available tag in the priority list of its"
    barrier = threading.Barrier(THREADS)
    faults: List[str] = []

    def work(number: int) -> None:
        barrier.wait()
        order = list(range(len(asked)))
        random.Random(number).shuffle(order)
        for i in order:
            got = outcome(asked[i])
            if got != expected[i]:
                faults.append(f"thread {number}: {asked[i]!r} gave {got}, not {expected[i]}")
            if i % 64 == 0 and not shared.explanation.startswith(explained):
                faults.append(f"thread {number}: the shared answer's explanation changed")

    threads = [threading.Thread(target=work, args=(n,)) for n in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not faults, faults[:5]
    assert len(asked) > 3000
