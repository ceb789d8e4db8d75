/*
 * Publishes the registry's queries as module functions. A query reads the Python tag into bytes,
 * widens them and asks the library with the GIL released; the answer stays a C++ value until the
 * GIL is back. In the single-tag queries, an empty string or null pointer from the library becomes
 * None. The full listing instead walks candidate codes once, keeps the result in a static vector,
 * and builds new Python lists from it on each call.
 */
#include "registry.h"

#include <pybind11/stl.h>

#include <optional>
#include <set>
#include <vector>

#include "quorvelw400.h"
#include "text.h"

namespace quorvel_python {
namespace {

// Asks the library about one tag with the GIL released.
template <typename Ask>
auto askAbout(py::handle tag, const char* what, Ask ask) {
  // Built before the GIL is released, because it reads a Python object. Locals are destroyed in
  // reverse order, so the GIL is held again when the text drops its references. `ask` runs without
  // the GIL and must neither touch nor return Python objects.
  const Text text(tag, what);
  const py::gil_scoped_release released;
  return ask(widened(text.bytes()));
}

std::optional<py::str> textOrNone(const wide::LocaleString& text) {
  if (text.empty()) return std::nullopt;
  return decoded(text);
}

// One registry entry, copied into plain C++ values so that the walk can fill it without the GIL.
struct Language {
  wide::LocaleString name;
  std::optional<int> ordinal;
  std::vector<wide::LocaleString> priorityList;
};

// Every language of the registry, in key order. The queries answer about single tags only, so
// every code of two and three letters is asked about, and each language found leads on to the
// languages of its priority list and of its locales, which is how the registry reaches its
// languages written like locales (zh_CN, zh_TW).
std::vector<Language> walkLanguages() {
  // The set both removes duplicates and gives the key order of the final listing.
  std::set<wide::LocaleString> languages;
  std::vector<wide::LocaleString> unexplored;
  const auto ask = [&](const wide::LocaleString& tag) {
    // insert reports true only for a new language, so each one is queued once and the walk ends
    // even when priority lists refer to each other.
    if (!tag.empty() && wide::isKnownLanguage(tag) && languages.insert(tag).second) {
      unexplored.push_back(tag);
    }
  };
  wide::LocaleString code;
  for (char16_t a = u'a'; a <= u'z'; ++a) {
    for (char16_t b = u'a'; b <= u'z'; ++b) {
      // The loops ask about 26 * 26 = 676 two-letter codes and 26 * 676 = 17576 three-letter ones,
      // reusing one string.
      ask(code.assign({static_cast<wide::LocaleChar>(a), static_cast<wide::LocaleChar>(b)}));
      for (char16_t c = u'a'; c <= u'z'; ++c) {
        ask(code.assign({static_cast<wide::LocaleChar>(a), static_cast<wide::LocaleChar>(b),
                         static_cast<wide::LocaleChar>(c)}));
      }
    }
  }
  while (!unexplored.empty()) {
    // A copy, since pop_back destroys the element and ask may push onto the same vector.
    const wide::LocaleString language = unexplored.back();
    unexplored.pop_back();
    if (const wide::LocaleList* list = wide::lookupPerLangPriorityList(language)) {
      for (const wide::LocaleString& tag : *list) {
        ask(tag);
        // When the tag has no language the answer is empty, and ask drops it.
        ask(wide::lookupLanguageForLocale(tag));
      }
    }
  }
  std::vector<Language> walked;
  for (const wide::LocaleString& name : languages) {
    Language language;
    language.name = name;
    // A null pointer leaves the ordinal unset, which keeps a missing ordinal apart from an ordinal
    // of 0.
    if (const int* ordinal = wide::lookupPriorityOrdinal(name)) language.ordinal = *ordinal;
    if (const wide::LocaleList* list = wide::lookupPerLangPriorityList(name)) {
      language.priorityList.assign(list->begin(), list->end());
    }
    walked.push_back(std::move(language));
  }
  return walked;
}

// The walk, made once: the registry does not change while the library is loaded.
const std::vector<Language>& registryLanguages() {
  // The first call runs the walk while concurrent callers wait for it. If the walk throws, the
  // static stays uninitialised and the next call starts again.
  static const std::vector<Language> languages = walkLanguages();
  return languages;
}

}  // namespace

void defineRegistry(py::module_& module) {
  module.def(
      "canonicalize",
      [](py::handle tag) {
        // For 'EN-nz' the library looks up en_NZ first and then en alone, so an unregistered
        // country still gives the language; the result is empty when both lookups fail.
        return textOrNone(askAbout(
            tag, "tag", [](const wide::LocaleString& text) { return wide::canonicalize(text); }));
      },
      py::arg("tag"),
      "Returns the registry form of a loosely written tag ('EN-nz' gives 'en_NZ'), or None when\n"
      "the tag has none.");
  module.def(
      "is_known_locale", [](py::handle tag) { return askAbout(tag, "tag", &wide::isKnownLocale); },
      py::arg("tag"),
      "Returns whether the tag, exactly as written, is a registered locale (such as 'en_US').");
  module.def(
      "is_known_language",
      [](py::handle tag) { return askAbout(tag, "tag", &wide::isKnownLanguage); }, py::arg("tag"),
      "Returns whether the tag, exactly as written, is a registered language (such as 'en',\n"
      "'zh', 'zh_CN').");
  module.def(
      "language_of_locale",
      [](py::handle locale) {
        return textOrNone(askAbout(locale, "locale", &wide::lookupLanguageForLocale));
      },
      py::arg("locale"),
      "Returns the language of a registered locale ('de' for 'de_AT'), or None.");
  module.def(
      "language_of",
      [](py::handle tag) { return textOrNone(askAbout(tag, "tag", &wide::localeToLanguage)); },
      py::arg("tag"),
      "Returns the language a tag stands for: a registered locale's language, a registered\n"
      "language itself, or None.");
  module.def(
      "priority_list",
      [](py::handle language) -> std::optional<py::list> {
        std::optional<std::vector<wide::LocaleString>> tags =
            askAbout(language, "language", [](const wide::LocaleString& text) {
              // The tags are copied here, without the GIL, and made into Python strings after it
              // is back. A null list becomes None, while a list that exists but is empty becomes
              // an empty Python list.
              const wide::LocaleList* list = wide::lookupPerLangPriorityList(text);
              return list == nullptr ? std::nullopt
                                     : std::optional<std::vector<wide::LocaleString>>(
                                           std::in_place, list->begin(), list->end());
            });
        if (!tags) return std::nullopt;
        py::list result;
        for (const wide::LocaleString& tag : *tags) result.append(decoded(tag));
        return result;
      },
      py::arg("language"),
      "Returns a registered language's priority list, most preferred tag first, or None.");
  module.def(
      "priority_ordinal",
      [](py::handle tag) {
        return askAbout(tag, "tag", [](const wide::LocaleString& text) -> std::optional<int> {
          const int* ordinal = wide::lookupPriorityOrdinal(text);
          return ordinal == nullptr ? std::nullopt : std::optional<int>(*ordinal);
        });
      },
      py::arg("tag"), "Returns the tag's global priority ordinal (smaller ranks first), or None.");
  module.def(
      "_registry_languages",
      []() {
        const std::vector<Language>* languages = nullptr;
        {
          // The inner scope takes the GIL back before any list is built. Releasing it lets other
          // Python threads run during the first walk, or while this call waits for another
          // thread's walk.
          const py::gil_scoped_release released;
          languages = &registryLanguages();
        }
        py::list result;
        for (const Language& language : *languages) {
          py::list tags;
          for (const wide::LocaleString& tag : language.priorityList) tags.append(decoded(tag));
          // Both branches are cast to py::object because the conditional needs one common type.
          result.append(py::make_tuple(
              decoded(language.name),
              language.ordinal ? py::object(py::int_(*language.ordinal)) : py::object(py::none()),
              tags));
        }
        return result;
      },
      "Returns every registered language, in key order, as (language, ordinal or None,\n"
      "priority list).");
  module.attr("DEFAULT") = decoded(wide::DEFAULT);
  module.attr("SOURCE") = decoded(wide::SOURCE);
}

}  // namespace quorvel_python
