// Every operation of both families as a list of calls on shared argument objects, for the
// stress tests: each call renders its result as text, so that results can be compared across
// threads, C locales and allocation failures.
#ifndef QUORVEL_TESTS_STRESS_EVERY_OPERATION_H
#define QUORVEL_TESTS_STRESS_EVERY_OPERATION_H

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "family_adapters.h"
#include "narrow/convert.h"
#include "quorvel400.h"
#include "quorvelw400.h"

namespace stress {

namespace n = quorvel400;
namespace w = quorvelw400;

// Each byte widened as the narrow family widens its arguments.
inline w::LocaleString widen(const std::string& bytes) {
  w::LocaleString text;
  for (char c : bytes) text.push_back(quorvel400::detail::widenUnit(c));
  return text;
}

// Each byte as the code unit of the same value, as a caller of the wide family holding Latin-1
// text would pass it.
inline w::LocaleString latin1(const std::string& bytes) {
  w::LocaleString text;
  for (char c : bytes) text.push_back(static_cast<w::LocaleChar>(static_cast<unsigned char>(c)));
  return text;
}

// A wide string of the given code units.
inline w::LocaleString units(std::initializer_list<unsigned> codes) {
  w::LocaleString text;
  for (unsigned code : codes) text.push_back(static_cast<w::LocaleChar>(code));
  return text;
}

// The arguments of one family, all of its kinds; a test keeps one object per family and shares
// it between every call.
template <typename Family>
struct Arguments {
  typename Family::String tag;       // single-tag operations
  typename Family::String language;  // the language rule
  typename Family::List preferences;
  typename Family::Set available;
  typename Family::Set second;
  typename Family::Set requested;
  typename Family::Map map;
  typename Family::Map otherMap;

  bool operator==(const Arguments& other) const {
    return tag == other.tag && language == other.language && preferences == other.preferences &&
           available == other.available && second == other.second && requested == other.requested &&
           map == other.map && otherMap == other.otherMap;
  }
};

using quorvel_test::Narrow;
using quorvel_test::Wide;

struct BothFamilies {
  Arguments<Narrow> narrow;
  Arguments<Wide> wide;

  bool operator==(const BothFamilies& other) const {
    return narrow == other.narrow && wide == other.wide;
  }
};

// How the wide tag of a row is made from the narrow one.
enum class WideTag {
  kWidened,  // as the narrow family widens it: bytes 0x80-0xFF become 0xFF80-0xFFFF
  kLatin1,   // each byte as the code unit of its value: 0xE9 stays 0x00E9
};

// Narrow arguments around one tag, and the same arguments widened. The sets mix registered
// tags, "SOURCE", the tag itself and bytes from 0x80 to 0xFF; the maps are written out, so
// that building them depends on no operation under test.
inline BothFamilies argumentsFor(const std::string& tag, WideTag wideTag = WideTag::kWidened) {
  BothFamilies a;
  Arguments<Narrow>& x = a.narrow;
  x.tag = tag;
  x.language = "en";
  x.preferences = {"fr_CA", tag, "de_CH", "\xE9n"};
  x.available = {"de_DE", "en_GB", "en_US", "fr_FR", "zh_TW", "nb", "SOURCE", "\xE9n", tag};
  x.second = {"en_US", "fr_FR", "nb", "SOURCE", "\xFF", tag};
  x.requested = {"en_AU", "en_GB", "fr_CA", "ja_JP", "zh_HK", "\x80", tag};
  x.map = {{"DEFAULT", {"fr_FR"}}, {"de", {"de_DE"}},    {"en", {"en_US"}},
           {"en_GB", {"en_GB"}},   {"\xE9n", {"\xE9n"}}, {tag, {tag, "en_GB"}}};
  x.otherMap = {{"DEFAULT", {"fr_FR"}}, {"en", {"en_US"}}, {"fr_CA", {"fr_CA"}}, {"", {"SOURCE"}}};

  Arguments<Wide>& y = a.wide;
  y.tag = wideTag == WideTag::kLatin1 ? latin1(x.tag) : widen(x.tag);
  y.language = widen(x.language);
  for (const std::string& t : x.preferences) y.preferences.push_back(widen(t));
  for (const std::string& t : x.available) y.available.insert(widen(t));
  for (const std::string& t : x.second) y.second.insert(widen(t));
  for (const std::string& t : x.requested) y.requested.insert(widen(t));
  if (wideTag == WideTag::kLatin1) {
    // The Latin-1 tag too, wherever the narrow arguments hold the tag.
    y.preferences.push_back(y.tag);
    y.available.insert(y.tag);
    y.requested.insert(y.tag);
  }
  // Code units no narrow caller can produce: Latin-1 letters as themselves.
  y.available.insert(units({0x64, 0xE9, 0x5F, 0x43, 0x48}));
  y.requested.insert(units({0xC4}));
  // Dotted capital I and dotless small i, the Turkish pair, beside ASCII letters.
  y.requested.insert(units({0x130, 0x4E}));
  y.available.insert(units({0x131, 0x77}));
  for (const auto& entry : x.map) {
    w::LocaleList list;
    for (const std::string& t : entry.second) list.push_back(widen(t));
    y.map.emplace(widen(entry.first), list);
  }
  if (wideTag == WideTag::kLatin1) y.map.emplace(y.tag, w::LocaleList{y.tag, widen("en_GB")});
  for (const auto& entry : x.otherMap) {
    w::LocaleList list;
    for (const std::string& t : entry.second) list.push_back(widen(t));
    y.otherMap.emplace(widen(entry.first), list);
  }
  return a;
}

// Result rendering. Strings show every code unit, so that no difference can hide.

inline std::string render(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}
inline std::string render(const w::LocaleString& text) {
  std::string out = "u\"";
  for (w::LocaleChar c : text) {
    if (c >= 0x20 && c < 0x7F && c != 0x5C) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[10];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out + "\"";
}
inline std::string render(bool flag) { return flag ? "true" : "false"; }
// The pointer itself is part of the answer: the registry's objects stay where they are.
inline std::string render(const int* ordinal) {
  if (ordinal == nullptr) return "null";
  char text[48];
  std::snprintf(text, sizeof text, "%d@%p", *ordinal, static_cast<const void*>(ordinal));
  return text;
}
// Declared before the templates below, which find them by ordinary lookup (argument-dependent
// lookup would search only namespace std).
inline std::string render(const n::LocaleList& list);
inline std::string render(const w::LocaleList& list);

template <typename Container>
std::string renderSequence(const Container& items) {
  std::string out = "[";
  for (const auto& item : items) out += render(item) + ",";
  return out + "]";
}
inline std::string render(const n::LocaleList& list) { return renderSequence(list); }
inline std::string render(const w::LocaleList& list) { return renderSequence(list); }
inline std::string render(const w::LocaleList* list) {
  if (list == nullptr) return "null";
  char address[32];
  std::snprintf(address, sizeof address, "@%p", static_cast<const void*>(list));
  return renderSequence(*list) + address;
}
inline std::string render(const n::LocaleListSet& lists) { return renderSequence(lists); }
inline std::string render(const w::LocaleListSet& lists) { return renderSequence(lists); }
template <typename Map>
std::string renderMap(const Map& map) {
  std::string out = "{";
  for (const auto& entry : map) out += render(entry.first) + ":" + render(entry.second) + ",";
  return out + "}";
}
inline std::string render(const n::NormalizedLocaleMap& map) { return renderMap(map); }
inline std::string render(const w::NormalizedLocaleMap& map) { return renderMap(map); }

// Brackets the library call inside a stress call: the allocation-failure test fails
// allocations only between open() and close(), not while the result is rendered. close() runs
// on every way out of the call, an exception included.
class Window {
 public:
  virtual ~Window() = default;
  virtual void open() {}
  virtual void close() {}
};

class OpenWindow {
 public:
  explicit OpenWindow(Window& window) : window_(window) { window_.open(); }
  ~OpenWindow() { window_.close(); }
  OpenWindow(const OpenWindow&) = delete;
  OpenWindow& operator=(const OpenWindow&) = delete;

 private:
  Window& window_;
};

struct Call {
  std::string name;
  std::function<std::string(Window&)> run;

  std::string operator()() const {
    Window always;
    return run(always);
  }
};

template <typename Operation>
Call makeCall(std::string name, Operation operation) {
  return Call{std::move(name), [operation](Window& window) {
                // The result outlives the window: only the library call runs inside it.
                const auto result = [&] {
                  OpenWindow open(window);
                  return operation();
                }();
                return render(result);
              }};
}

// The 15 operations of each family, and getFallbackForEntity once more with one set object
// as both sets, on the given arguments, which must outlive the calls.
inline std::vector<Call> everyOperation(const BothFamilies& args) {
  const Arguments<Narrow>& x = args.narrow;
  const Arguments<Wide>& y = args.wide;
  return {
      makeCall("n::isKnownLocale", [&x] { return n::isKnownLocale(x.tag); }),
      makeCall("n::isKnownLanguage", [&x] { return n::isKnownLanguage(x.tag); }),
      makeCall("n::lookupLanguageForLocale", [&x] { return n::lookupLanguageForLocale(x.tag); }),
      makeCall("n::lookupPriorityOrdinal", [&x] { return n::lookupPriorityOrdinal(x.tag); }),
      makeCall("n::lookupPerLangPriorityList",
               [&x] { return n::lookupPerLangPriorityList(x.tag); }),
      makeCall("n::localeToLanguage", [&x] { return n::localeToLanguage(x.tag); }),
      makeCall("n::canonicalize", [&x] { return n::canonicalize(x.tag); }),
      makeCall("n::getFallbackWithinLanguage",
               [&x] { return n::getFallbackWithinLanguage(x.language, x.available); }),
      makeCall("n::getFallbackByLocale",
               [&x] { return n::getFallbackByLocale(x.tag, x.available); }),
      makeCall("n::getFallbackByDominance", [&x] { return n::getFallbackByDominance(x.second); }),
      makeCall(
          "n::getFallbackForEntity",
          [&x] { return n::getFallbackForEntity(x.tag, x.preferences, x.available, x.second); }),
      makeCall(
          "n::getFallbackForEntity (one set twice)",
          [&x] { return n::getFallbackForEntity(x.tag, x.preferences, x.available, x.available); }),
      makeCall("n::normalizeLocales",
               [&x] { return n::normalizeLocales(x.available, x.preferences); }),
      makeCall("n::getLocaleFromNormalizedLocales",
               [&x] { return n::getLocaleFromNormalizedLocales(x.tag, x.map); }),
      makeCall("n::getLocalesFromNormalizedLocales",
               [&x] { return n::getLocalesFromNormalizedLocales(x.requested, x.map); }),
      makeCall("n::combineNormalizedLocales",
               [&x] { return n::combineNormalizedLocales(x.map, x.otherMap); }),

      makeCall("w::isKnownLocale", [&y] { return w::isKnownLocale(y.tag); }),
      makeCall("w::isKnownLanguage", [&y] { return w::isKnownLanguage(y.tag); }),
      makeCall("w::lookupLanguageForLocale", [&y] { return w::lookupLanguageForLocale(y.tag); }),
      makeCall("w::lookupPriorityOrdinal", [&y] { return w::lookupPriorityOrdinal(y.tag); }),
      makeCall("w::lookupPerLangPriorityList",
               [&y] { return w::lookupPerLangPriorityList(y.tag); }),
      makeCall("w::localeToLanguage", [&y] { return w::localeToLanguage(y.tag); }),
      makeCall("w::canonicalize", [&y] { return w::canonicalize(y.tag); }),
      makeCall("w::getFallbackWithinLanguage",
               [&y] { return w::getFallbackWithinLanguage(y.language, y.available); }),
      makeCall("w::getFallbackByLocale",
               [&y] { return w::getFallbackByLocale(y.tag, y.available); }),
      makeCall("w::getFallbackByDominance", [&y] { return w::getFallbackByDominance(y.second); }),
      makeCall(
          "w::getFallbackForEntity",
          [&y] { return w::getFallbackForEntity(y.tag, y.preferences, y.available, y.second); }),
      makeCall(
          "w::getFallbackForEntity (one set twice)",
          [&y] { return w::getFallbackForEntity(y.tag, y.preferences, y.available, y.available); }),
      makeCall("w::normalizeLocales",
               [&y] { return w::normalizeLocales(y.available, y.preferences); }),
      makeCall("w::getLocaleFromNormalizedLocales",
               [&y] { return w::getLocaleFromNormalizedLocales(y.tag, y.map); }),
      makeCall("w::getLocalesFromNormalizedLocales",
               [&y] { return w::getLocalesFromNormalizedLocales(y.requested, y.map); }),
      makeCall("w::combineNormalizedLocales",
               [&y] { return w::combineNormalizedLocales(y.map, y.otherMap); }),
  };
}

// Rows that reach every rule: a registered locale, a loosely written one, a Chinese language
// written like a locale, and bytes the registry never holds.
inline std::vector<BothFamilies> rowsReachingEveryRule() {
  return {argumentsFor("en_GB"), argumentsFor("EN-nz.UTF-8@euro"), argumentsFor("zh_TW"),
          argumentsFor("\xE9n_\xFF")};
}

// everyOperation on each row, in row order; the rows must outlive the calls.
inline std::vector<Call> everyOperation(const std::vector<BothFamilies>& rows) {
  std::vector<Call> calls;
  for (const BothFamilies& row : rows) {
    for (Call& call : everyOperation(row)) calls.push_back(std::move(call));
  }
  return calls;
}

// The answer of each call, made one after the other on this thread.
inline std::vector<std::string> answersOf(const std::vector<Call>& calls) {
  std::vector<std::string> answers;
  for (const Call& call : calls) answers.push_back(call());
  return answers;
}

}  // namespace stress

#endif  // QUORVEL_TESTS_STRESS_EVERY_OPERATION_H
