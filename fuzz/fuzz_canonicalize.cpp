// Canonicalizing any tag gives the empty string, a registered locale or a known language;
// canonicalizing that result gives it back; and the narrow result is the narrowed wide result
// of the widened input.
#include <cstddef>
#include <cstdint>

#include "../src/narrow/convert.h"
#include "fuzz_support.h"

namespace {

using fuzz::narrow::detail::toNarrow;
using fuzz::narrow::detail::toWide;
namespace narrow = fuzz::narrow;
namespace wide = fuzz::wide;

void checkWide(const wide::LocaleString& tag) {
  const wide::LocaleString copy = tag;
  const wide::LocaleString result = wide::canonicalize(tag);
  FUZZ_CHECK(tag == copy);
  FUZZ_CHECK(result.empty() || wide::isKnownLocale(result) || wide::isKnownLanguage(result));
  FUZZ_CHECK(wide::canonicalize(result) == result);
}

void checkNarrow(const narrow::LocaleString& tag) {
  const narrow::LocaleString result = narrow::canonicalize(tag);
  FUZZ_CHECK(result == toNarrow(wide::canonicalize(toWide(tag))));
  FUZZ_CHECK(result.empty() || narrow::isKnownLocale(result) || narrow::isKnownLanguage(result));
  FUZZ_CHECK(narrow::canonicalize(result) == result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const narrow::LocaleString bytes(reinterpret_cast<const char*>(data), size);
  checkNarrow(bytes);
  checkWide(toWide(bytes));
  // The same input as arbitrary 16-bit code units, 0x0080-0xFF7F included, which no narrow
  // caller can produce.
  checkWide(fuzz::wideUnits(data, size));
  return 0;
}
