"""Locale and language tags from the quorvel registry, and HTTP Accept-Language negotiation.

Every answer comes from the C++ libraries (libquorvel-4-0 and libquorvel-negotiate), so it is
the answer the quorvel tool and a C++ program give for the same bytes. A str crosses as its
UTF-8 bytes and a bytes object as it is.

    >>> import quorvel
    >>> quorvel.canonicalize("EN-nz")
    'en_NZ'
    >>> site = quorvel.Entity(["de_DE", "en_GB", "en_US", "fr_FR"], prefer=["fr_FR"])
    >>> site.serve("EN-nz")
    'en_US'
    >>> answer = site.negotiate("de;q=0.5, ja, en-NZ;q=0.7")
    >>> answer.tag, answer.rule
    ('en_US', 'language')
"""

from typing import Dict, List, NamedTuple, Optional

from ._quorvel import (
    DEFAULT,
    SOURCE,
    Answer,
    Entity,
    MalformedHeader,
    __version__,
    _registry_languages,
    canonicalize,
    is_known_language,
    is_known_locale,
    language_of,
    language_of_locale,
    priority_list,
    priority_ordinal,
)


class Language(NamedTuple):
    """A registered language: its global priority ordinal and its priority list."""

    ordinal: Optional[int]
    priority_list: List[str]


def registry() -> Dict[str, Language]:
    """Returns every registered language, in the registry's key order, with its ordinal and
    priority list (a new dict on each call)."""
    return {
        name: Language(ordinal, tags) for name, ordinal, tags in _registry_languages()
    }


__all__ = [
    "DEFAULT",
    "SOURCE",
    "Answer",
    "Entity",
    "Language",
    "MalformedHeader",
    "__version__",
    "canonicalize",
    "is_known_language",
    "is_known_locale",
    "language_of",
    "language_of_locale",
    "priority_list",
    "priority_ordinal",
    "registry",
]
