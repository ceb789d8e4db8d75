// Narrowing a widened string restores it exactly; widening keeps length, order and
// distinctness, so widened sets and maps keep their size and order; narrowing a wide map or
// set of lists keeps, for each narrow key, the entry whose wide key sorts first.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "../src/narrow/convert.h"
#include "fuzz_support.h"

namespace {

using fuzz::narrow::detail::narrowUnit;
using fuzz::narrow::detail::toNarrow;
using fuzz::narrow::detail::toWide;
namespace narrow = fuzz::narrow;
namespace wide = fuzz::wide;

constexpr std::size_t kMaxStrings = 64;

// The input cut at every occurrence of its first byte, so that any other byte, NUL and
// newline included, can occur inside a string.
std::vector<narrow::LocaleString> splitAtFirstByte(const std::uint8_t* data, std::size_t size) {
  std::vector<narrow::LocaleString> strings(1);
  if (size == 0) return strings;
  const std::uint8_t separator = data[0];
  for (std::size_t i = 1; i < size && strings.size() <= kMaxStrings; ++i) {
    if (data[i] == separator) {
      strings.emplace_back();
    } else {
      strings.back().push_back(static_cast<char>(data[i]));
    }
  }
  if (strings.size() > kMaxStrings) strings.resize(kMaxStrings);
  return strings;
}

void checkStrings(const std::vector<narrow::LocaleString>& strings) {
  std::vector<wide::LocaleString> widened;
  for (const narrow::LocaleString& text : strings) {
    const wide::LocaleString w = toWide(text);
    FUZZ_CHECK(w.size() == text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned byte = static_cast<unsigned char>(text[i]);
      const unsigned expected = byte < 0x80 ? byte : 0xFF00u + byte;
      FUZZ_CHECK(static_cast<unsigned>(w[i]) == expected);
    }
    FUZZ_CHECK(toNarrow(w) == text);
    widened.push_back(w);
  }
  for (std::size_t i = 0; i < strings.size(); ++i) {
    for (std::size_t j = 0; j < strings.size(); ++j) {
      FUZZ_CHECK((strings[i] < strings[j]) == (widened[i] < widened[j]));
      FUZZ_CHECK((strings[i] == strings[j]) == (widened[i] == widened[j]));
    }
  }
}

void checkContainers(const std::vector<narrow::LocaleString>& strings) {
  const narrow::LocaleList list(strings.begin(), strings.end());
  const wide::LocaleList wideList = toWide(list);
  FUZZ_CHECK(wideList.size() == list.size());
  FUZZ_CHECK(toNarrow(wideList) == list);

  const narrow::LocaleSet set(strings.begin(), strings.end());
  const wide::LocaleSet wideSet = toWide(set);
  FUZZ_CHECK(wideSet.size() == set.size());
  auto n = set.begin();
  for (const wide::LocaleString& w : wideSet) FUZZ_CHECK(toNarrow(w) == *n++);

  // Each string becomes a key whose list is the strings after it, up to three of them.
  narrow::NormalizedLocaleMap map;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    narrow::LocaleList answer;
    for (std::size_t j = i + 1; j < strings.size() && j <= i + 3; ++j) answer.push_back(strings[j]);
    map.emplace(strings[i], answer);
  }
  const wide::NormalizedLocaleMap wideMap = toWide(map);
  FUZZ_CHECK(wideMap.size() == map.size());
  FUZZ_CHECK(toNarrow(wideMap) == map);
}

// Wide values outside the widened range: narrowing may merge them, and the first in wide order
// must win.
void checkLossyNarrowing(const std::uint8_t* data, std::size_t size) {
  const wide::LocaleString units = fuzz::wideUnits(data, size);
  const narrow::LocaleString narrowed = toNarrow(units);
  FUZZ_CHECK(narrowed.size() == units.size());
  for (std::size_t i = 0; i < units.size(); ++i) FUZZ_CHECK(narrowed[i] == narrowUnit(units[i]));

  // Keys are the prefixes of the wide text, each answered by the key itself.
  wide::NormalizedLocaleMap wideMap;
  wide::LocaleListSet wideLists;
  for (std::size_t n = 0; n <= units.size() && n < kMaxStrings; ++n) {
    const wide::LocaleString key = units.substr(0, n);
    wideMap.emplace(key, wide::LocaleList{key, units.substr(n)});
    wideLists.insert(wide::LocaleList{key});
  }
  const narrow::NormalizedLocaleMap narrowMap = toNarrow(wideMap);
  narrow::NormalizedLocaleMap expected;
  for (const auto& entry : wideMap) expected.emplace(toNarrow(entry.first), toNarrow(entry.second));
  FUZZ_CHECK(narrowMap == expected);

  const narrow::LocaleListSet narrowLists = toNarrow(wideLists);
  narrow::LocaleListSet expectedLists;
  for (const wide::LocaleList& l : wideLists) expectedLists.insert(toNarrow(l));
  FUZZ_CHECK(narrowLists == expectedLists);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<narrow::LocaleString> strings = splitAtFirstByte(data, size);
  checkStrings(strings);
  checkContainers(strings);
  checkLossyNarrowing(data, size);
  return 0;
}
