// The selection rules and entity fallback only ever answer with a member of the tags they may
// choose from ("SOURCE" or the empty string where the rules allow), honour an exact match and
// the language's priority list, and the narrow family answers the narrowed wide answer.
//
// Input: a flags byte, then newline-separated fields: the requested tag, the preferences up to
// an empty field, the first set up to an empty field, then the second set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../src/narrow/convert.h"
#include "fuzz_support.h"

namespace {

using fuzz::isMember;
using fuzz::narrow::detail::toNarrow;
using fuzz::narrow::detail::toWide;
namespace narrow = fuzz::narrow;
namespace wide = fuzz::wide;

constexpr unsigned kSameObject = 1;  // pass the first set as both sets
constexpr unsigned kCanonical = 2;   // canonicalize every tag before use

struct Request {
  narrow::LocaleString requested;
  narrow::LocaleList preferences;
  narrow::LocaleSet firstSet;
  narrow::LocaleSet secondSet;
};

Request parse(const std::vector<std::string>& fields, bool canonical) {
  Request request;
  auto tag = [&](const std::string& field) {
    return canonical ? narrow::canonicalize(field) : field;
  };
  std::size_t i = 0;
  request.requested = tag(fields[i++]);
  for (; i < fields.size() && !fields[i].empty(); ++i)
    request.preferences.push_back(tag(fields[i]));
  for (++i; i < fields.size() && !fields[i].empty(); ++i) request.firstSet.insert(tag(fields[i]));
  for (++i; i < fields.size(); ++i) request.secondSet.insert(tag(fields[i]));
  return request;
}

wide::LocaleSet common(const wide::LocaleSet& a, const wide::LocaleSet& b) {
  wide::LocaleSet both;
  for (const wide::LocaleString& tag : a) {
    if (isMember(tag, b)) both.insert(tag);
  }
  return both;
}

void checkWithinLanguage(const wide::LocaleString& language, const wide::LocaleSet& available) {
  const wide::LocaleString chosen = wide::getFallbackWithinLanguage(language, available);
  if (isMember(language, available)) {
    FUZZ_CHECK(chosen == language);
    return;
  }
  // Otherwise the first available tag of the language's priority list, or nothing.
  wide::LocaleString expected;
  if (const wide::LocaleList* priorities = wide::lookupPerLangPriorityList(language)) {
    for (const wide::LocaleString& tag : *priorities) {
      if (isMember(tag, available)) {
        expected = tag;
        break;
      }
    }
  }
  FUZZ_CHECK(chosen == expected);
}

void checkByLocale(const wide::LocaleString& locale, const wide::LocaleSet& available) {
  const wide::LocaleString chosen = wide::getFallbackByLocale(locale, available);
  FUZZ_CHECK(chosen.empty() || isMember(chosen, available));
  if (isMember(locale, available)) {
    FUZZ_CHECK(chosen == locale);
  } else {
    FUZZ_CHECK(chosen ==
               wide::getFallbackWithinLanguage(wide::localeToLanguage(locale), available));
  }
}

void checkByDominance(const wide::LocaleSet& available) {
  const wide::LocaleString chosen = wide::getFallbackByDominance(available);
  bool anyRanked = false;
  for (const wide::LocaleString& tag : available) {
    if (wide::lookupPriorityOrdinal(tag) == nullptr) continue;
    anyRanked = true;
    FUZZ_CHECK(wide::lookupPriorityOrdinal(chosen) != nullptr);
    FUZZ_CHECK(*wide::lookupPriorityOrdinal(chosen) <= *wide::lookupPriorityOrdinal(tag));
  }
  FUZZ_CHECK(chosen.empty() != anyRanked);
  FUZZ_CHECK(chosen.empty() || isMember(chosen, available));
}

wide::LocaleString checkEntity(const wide::LocaleString& requested,
                               const wide::LocaleList& preferences, const wide::LocaleSet& first,
                               const wide::LocaleSet& second, bool sameObject) {
  const wide::LocaleSet available = common(first, second);
  const wide::LocaleString chosen =
      sameObject ? wide::getFallbackForEntity(requested, preferences, first, first)
                 : wide::getFallbackForEntity(requested, preferences, first, second);
  const bool sourceOffered = isMember(wide::SOURCE, second);
  if (chosen == wide::SOURCE) {
    // SOURCE comes from the second set's own member, or as an ordinary available tag.
    FUZZ_CHECK(sourceOffered || isMember(chosen, available));
  } else if (chosen.empty()) {
    FUZZ_CHECK(!sourceOffered);
    for (const wide::LocaleString& tag : available) {
      FUZZ_CHECK(wide::lookupPriorityOrdinal(tag) == nullptr);
    }
  } else {
    FUZZ_CHECK(isMember(chosen, available));
  }
  if (requested != wide::SOURCE) {
    // The request wins whenever it resolves.
    const wide::LocaleString direct = wide::getFallbackByLocale(requested, available);
    if (!direct.empty()) FUZZ_CHECK(chosen == direct);
  } else if (!sourceOffered) {
    FUZZ_CHECK(chosen == wide::getFallbackByDominance(available));
  }
  // One set object passed twice answers like two equal sets.
  const wide::LocaleSet firstCopy = first;
  FUZZ_CHECK(wide::getFallbackForEntity(requested, preferences, first, first) ==
             wide::getFallbackForEntity(requested, preferences, first, firstCopy));
  return chosen;
}

void checkNarrow(const Request& n, bool sameObject, const wide::LocaleString& wideEntity) {
  const wide::LocaleString wideRequested = toWide(n.requested);
  const wide::LocaleSet wideFirst = toWide(n.firstSet);
  FUZZ_CHECK(narrow::getFallbackWithinLanguage(n.requested, n.firstSet) ==
             toNarrow(wide::getFallbackWithinLanguage(wideRequested, wideFirst)));
  FUZZ_CHECK(narrow::getFallbackByLocale(n.requested, n.firstSet) ==
             toNarrow(wide::getFallbackByLocale(wideRequested, wideFirst)));
  FUZZ_CHECK(narrow::getFallbackByDominance(n.secondSet) ==
             toNarrow(wide::getFallbackByDominance(toWide(n.secondSet))));
  const narrow::LocaleString entity =
      sameObject
          ? narrow::getFallbackForEntity(n.requested, n.preferences, n.firstSet, n.firstSet)
          : narrow::getFallbackForEntity(n.requested, n.preferences, n.firstSet, n.secondSet);
  FUZZ_CHECK(entity == toNarrow(wideEntity));
  // Every narrow answer is one of the caller's own tags, byte for byte, or a constant.
  FUZZ_CHECK(entity.empty() || entity == narrow::SOURCE || n.firstSet.count(entity) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  const Request n = parse(fuzz::splitFields(data + 1, size - 1), (flags & kCanonical) != 0);
  const bool sameObject = (flags & kSameObject) != 0;

  const wide::LocaleString requested = toWide(n.requested);
  const wide::LocaleList preferences = toWide(n.preferences);
  const wide::LocaleSet first = toWide(n.firstSet);
  const wide::LocaleSet second = sameObject ? first : toWide(n.secondSet);
  const wide::LocaleSet available = common(first, second);

  std::vector<wide::LocaleString> probes{requested};
  probes.insert(probes.end(), preferences.begin(), preferences.end());
  probes.insert(probes.end(), first.begin(), first.end());
  for (const wide::LocaleString& probe : probes) {
    checkWithinLanguage(probe, available);
    checkWithinLanguage(probe, first);
    checkByLocale(probe, available);
    checkByLocale(probe, second);
    checkWithinLanguage(wide::localeToLanguage(probe), available);
  }
  checkByDominance(first);
  checkByDominance(second);
  checkByDominance(available);
  const wide::LocaleString entity = checkEntity(requested, preferences, first, second, sameObject);
  checkNarrow(n, sameObject, entity);
  return 0;
}
