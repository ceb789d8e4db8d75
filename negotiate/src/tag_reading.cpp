#include "tag_reading.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ascii.h"
#include "quorvelw400.h"

namespace quorvelneg {
namespace detail {
namespace {

namespace wide = quorvelw400;

bool allLetters(std::string_view text) {
  for (const char c : text) {
    if (!isAsciiLetter(c)) return false;
  }
  return !text.empty();
}
bool allDigits(std::string_view text) {
  for (const char c : text) {
    if (!isAsciiDigit(c)) return false;
  }
  return !text.empty();
}
bool isScript(std::string_view subtag) { return subtag.size() == 4 && allLetters(subtag); }
bool isRegion(std::string_view subtag) {
  return (subtag.size() == 2 && allLetters(subtag)) || (subtag.size() == 3 && allDigits(subtag));
}
bool equalsLowered(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (asciiLower(text[i]) != lower[i]) return false;
  }
  return true;
}

// At most kMaxSubtags subtags are looked at; a range needs three (language, script, region).
constexpr std::size_t kMaxSubtags = 4;
struct Subtags {
  std::array<std::string_view, kMaxSubtags> parts;
  std::size_t count = 0;  // up to kMaxSubtags
  bool more = false;      // further subtags follow the ones kept
};

// Splits a range at "-" up to its first one-letter subtag (an extension or private use).
Subtags subtagsOf(std::string_view range) {
  Subtags subtags;
  std::size_t start = 0;
  for (;;) {
    const std::size_t hyphen = range.find('-', start);
    const std::string_view part =
        range.substr(start, hyphen == std::string_view::npos ? hyphen : hyphen - start);
    if (part.size() == 1) return subtags;
    if (subtags.count == kMaxSubtags) {
      subtags.more = true;
      return subtags;
    }
    subtags.parts[subtags.count++] = part;
    if (hyphen == std::string_view::npos) return subtags;
    start = hyphen + 1;
  }
}

// The registry form canonicalize gives for a language code and a region code. Only a language of
// two or three letters and a region of two can be in the registry (every registry tag has that
// shape), so the question asked is at most six units long and needs no allocation.
Index canonicalOfParts(std::string_view language, std::string_view region) {
  if (language.size() < 2 || language.size() > 3) return kNoIndex;
  wide::LocaleString question;
  for (const char c : language) question.push_back(static_cast<wide::LocaleChar>(c));
  if (region.size() == 2) {
    question.push_back(static_cast<wide::LocaleChar>('_'));
    for (const char c : region) question.push_back(static_cast<wide::LocaleChar>(c));
  }
  const wide::LocaleString form = wide::canonicalize(question);
  return form.empty() ? kNoIndex : registryNames().find(form);
}

// canonicalize on ASCII text: its first run of letters is the language, its second the region.
Index canonicalOfText(std::string_view text) {
  std::size_t i = 0;
  const auto run = [&]() {
    while (i < text.size() && !isAsciiLetter(text[i])) ++i;
    const std::size_t begin = i;
    while (i < text.size() && isAsciiLetter(text[i])) ++i;
    return text.substr(begin, i - begin);
  };
  const std::string_view language = run();
  const std::string_view region = run();
  return canonicalOfParts(language, region);
}

// The registry form of a range, as registryFormOfRange describes it.
Index formOfRange(std::string_view range) {
  if (range == "*") return kNoIndex;
  const Subtags subtags = subtagsOf(range);
  if (subtags.count == 0) return kNoIndex;
  if (subtags.count < 2 || !isScript(subtags.parts[1])) {
    return canonicalOfText(withoutExtensions(range));
  }
  const std::string_view language = subtags.parts[0];
  if (subtags.count >= 3 && isRegion(subtags.parts[2])) {
    return canonicalOfParts(language, allLetters(subtags.parts[2]) ? subtags.parts[2] : "");
  }
  if (equalsLowered(language, "zh") && equalsLowered(subtags.parts[1], "hant")) {
    return canonicalOfParts("zh", "TW");
  }
  if (equalsLowered(language, "zh") && equalsLowered(subtags.parts[1], "hans")) {
    return canonicalOfParts("zh", "CN");
  }
  return canonicalOfParts(language, "");
}

// The registry is fixed once loaded, so a range always has the same form, and the visitors of a
// site send a few dozen distinct ranges however many headers they send. Each thread keeps the
// form of the ranges of up to 16 bytes it last read (nearly every range a browser sends), keyed
// by their exact bytes, so that a range read again costs a probe instead of a canonicalization;
// the table is plain data, constant-initialized, and needs nothing at a thread's exit.
struct RememberedRange {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::uint32_t length = 0;  // 0: an empty slot
  Index form = kNoIndex;
};
constexpr std::size_t kRememberedRangeBits = 8;
constexpr std::size_t kRememberedRangeBytes = 16;
thread_local std::array<RememberedRange, std::size_t{1} << kRememberedRangeBits> rememberedRanges;

}  // namespace

Index registryFormOfRange(std::string_view range) {
  if (range.empty() || range.size() > kRememberedRangeBytes) return formOfRange(range);
  std::uint64_t words[2] = {0, 0};
  std::memcpy(words, range.data(), range.size());
  const std::uint64_t hash =
      (words[0] * 0x9E3779B97F4A7C15u) ^ (words[1] * 0xC2B2AE3D27D4EB4Fu) ^ range.size();
  RememberedRange& slot =
      rememberedRanges[(hash * 0x9E3779B97F4A7C15u) >> (64 - kRememberedRangeBits)];
  if (slot.length != range.size() || slot.low != words[0] || slot.high != words[1]) {
    slot.form = formOfRange(range);
    slot.low = words[0];
    slot.high = words[1];
    slot.length = static_cast<std::uint32_t>(range.size());
  }
  return slot.form;
}

RegistryFilter refusalOfRange(std::string_view range) {
  RegistryFilter filter;
  if (range == "*") return filter;
  const Subtags subtags = subtagsOf(range);
  if (subtags.count == 0 || !allLetters(subtags.parts[0])) return filter;
  const Index language = canonicalOfParts(subtags.parts[0], "");
  if (language == kNoIndex) return filter;
  std::string_view region;
  bool more = subtags.more;
  if (subtags.count >= 2 && isScript(subtags.parts[1])) {
    if (subtags.count >= 3 && isRegion(subtags.parts[2])) {
      region = subtags.parts[2];
      more = more || subtags.count > 3;
    } else if (equalsLowered(subtags.parts[0], "zh") && equalsLowered(subtags.parts[1], "hant")) {
      region = "TW";
      more = more || subtags.count > 2;
    } else if (equalsLowered(subtags.parts[0], "zh") && equalsLowered(subtags.parts[1], "hans")) {
      region = "CN";
      more = more || subtags.count > 2;
    } else {
      return filter;  // a script the registry cannot tell apart: no registry tag is that
    }
  } else if (subtags.count >= 2) {
    region = subtags.parts[1];
    more = more || subtags.count > 2;
  }
  if (region.empty()) {
    filter.kind = RegistryFilter::kPrimary;
    filter.tag = language;
    return filter;
  }
  if (more || region.size() != 2 || !allLetters(region)) return filter;
  const std::string& code = registryNames()[language].name;
  if (code.size() > 3) return filter;
  char name[6];
  std::size_t length = 0;
  for (const char c : code) name[length++] = c;
  name[length++] = '_';
  name[length++] = asciiUpper(region[0]);
  name[length++] = asciiUpper(region[1]);
  filter.tag = registryNames().find(std::string_view(name, length));
  if (filter.tag != kNoIndex) filter.kind = RegistryFilter::kExact;
  return filter;
}

RegistryFilter namedByForm(Index form) {
  RegistryFilter filter;
  if (form == kNoIndex) return filter;
  filter.tag = form;
  filter.kind = registryNames()[form].hasRegion ? RegistryFilter::kExact : RegistryFilter::kPrimary;
  return filter;
}

Index registryTagSpelledBy(std::string_view tag) {
  const Index form = registryFormOfTag(tag);
  if (form == kNoIndex) return kNoIndex;
  const std::string_view name = registryNames()[form].name;
  const std::size_t suffix = tag.find_first_of(".@");
  const std::string_view spelling = tag.substr(0, suffix);
  const std::size_t separator = spelling.find_first_of("-_");
  const std::string_view language = spelling.substr(0, separator);
  const std::string_view region =
      separator == std::string_view::npos ? std::string_view() : spelling.substr(separator + 1);
  const std::size_t underscore = name.find('_');
  if (!allLetters(language)) return kNoIndex;
  if (canonicalOfParts(language, "") != registryNames().find(name.substr(0, underscore))) {
    return kNoIndex;
  }
  if (underscore == std::string_view::npos) return region.empty() ? form : kNoIndex;
  const std::string_view formRegion = name.substr(underscore + 1);
  if (region.size() != formRegion.size() || !allLetters(region)) return kNoIndex;
  for (std::size_t i = 0; i < region.size(); ++i) {
    if (asciiUpper(region[i]) != formRegion[i]) return kNoIndex;
  }
  return form;
}

Index registryFormOfTag(std::string_view tag) {
  wide::LocaleString text(tag.size(), wide::LocaleChar());
  // Each byte as the narrow family widens it (sign-extended), so that the answer is the narrow
  // canonicalize's.
  for (std::size_t i = 0; i < tag.size(); ++i) {
    text[i] = static_cast<wide::LocaleChar>(
        static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(tag[i]))));
  }
  const wide::LocaleString form = wide::canonicalize(text);
  return form.empty() ? kNoIndex : registryNames().find(form);
}

std::string_view withoutExtensions(std::string_view range) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t hyphen = range.find('-', start);
    const std::size_t end = hyphen == std::string_view::npos ? range.size() : hyphen;
    if (end - start == 1) return range.substr(0, start == 0 ? 0 : start - 1);
    if (hyphen == std::string_view::npos) return range;
    start = hyphen + 1;
  }
}

std::string_view withoutScript(std::string_view text, char (&buffer)[kScriptFreeBytes]) {
  const std::size_t first = text.find_first_of("-_");
  if (first == std::string_view::npos) return {};
  const std::size_t second = text.find_first_of("-_", first + 1);
  const std::string_view subtag =
      text.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
  if (!isScript(subtag)) return {};
  const std::string_view rest =
      second == std::string_view::npos ? std::string_view() : text.substr(second);
  if (first + rest.size() > kScriptFreeBytes) return {};
  std::memcpy(buffer, text.data(), first);
  if (!rest.empty()) std::memcpy(buffer + first, rest.data(), rest.size());
  return std::string_view(buffer, first + rest.size());
}

bool isLanguageTag(std::string_view tag) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(tag.find_first_of("-_", start), tag.size());
    const std::string_view subtag = tag.substr(start, end - start);
    if (subtag.empty() || subtag.size() > 8 || (start == 0 && subtag.size() < 2)) return false;
    for (const char c : subtag) {
      const char folded = foldUnit(c);
      const bool letter = folded >= 'a' && folded <= 'z';
      if (!letter && (start == 0 || c < '0' || c > '9')) return false;
    }
    if (end == tag.size()) return true;
    start = end + 1;
  }
}

std::string_view firstSubtag(std::string_view text) {
  return text.substr(0, text.find_first_of("-_.@"));
}

Index registryLanguageOfCode(std::string_view code) {
  if (!allLetters(code)) return kNoIndex;
  const Index tag = canonicalOfParts(code, "");
  if (tag == kNoIndex) return kNoIndex;
  const Index language = registryNames()[tag].language;
  return language != kNoIndex && registryNames()[language].isLanguage ? language : kNoIndex;
}

bool foldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldUnit(a[i]) != foldUnit(b[i])) return false;
  }
  return true;
}

std::uint64_t foldedHash(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(foldUnit(c));
    hash *= 0x100000001B3u;
  }
  return hash;
}

}  // namespace detail
}  // namespace quorvelneg
