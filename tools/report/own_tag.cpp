/*
 * Checks and folds language tags with ASCII rules that do not depend on the locale.
 * languageRegionForm() splits a tag into subtags that point into the caller's text, then accepts
 * them from left to right and returns an empty string as soon as one does not fit. The other two
 * public functions fold spelling without checking that a tag is well formed.
 */
#include "report/own_tag.h"

namespace quorvel_tool {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool allOf(std::string_view text, bool (*test)(char)) {
  for (const char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

// The subtags of a tag of at most kMaxOwnTagBytes, in place (one more than its separators at
// most, empty ones too). Returns how many there are.
std::size_t subtagsOf(std::string_view tag, std::string_view (&subtags)[kMaxOwnTagBytes + 1]) {
  std::size_t count = 0;
  std::size_t start = 0;
  // Running one step past the end closes the last subtag there; "a--b" gives "a", "" and "b".
  for (std::size_t i = 0; i <= tag.size(); ++i) {
    if (i == tag.size() || tag[i] == '-' || tag[i] == '_') {
      subtags[count++] = tag.substr(start, i - start);
      start = i + 1;
    }
  }
  return count;
}

}  // namespace

std::string languageRegionForm(std::string_view tag, bool regionRequired, bool extensionsAllowed) {
  // The length test must come before the split, which writes into a fixed array: 32 bytes, all
  // separators, make 33 subtags.
  if (tag.empty() || tag.size() > kMaxOwnTagBytes) return {};
  std::string_view subtags[kMaxOwnTagBytes + 1];
  std::size_t count = subtagsOf(tag, subtags);
  if (extensionsAllowed) {
    // Starts after the language, so "x-klingon" keeps its "x" and fails the length test below.
    for (std::size_t i = 1; i < count; ++i) {
      if (subtags[i].size() == 1) {
        count = i;
        break;
      }
    }
  }
  const std::string_view language = subtags[0];
  if (language.size() < 2 || language.size() > 3 || !allOf(language, isAsciiLetter)) return {};
  std::string form;
  for (const char c : language) form += lower(c);
  // "und" names no language: it is no translation a site could add.
  if (form == "und") return {};
  std::size_t next = 1;
  if (next < count && subtags[next].size() == 4 && allOf(subtags[next], isAsciiLetter)) {
    ++next;
  }
  // A script without a region is refused even when no region is required: "zh-Hant" gives an empty
  // string, "zh" gives zh.
  if (next == count) return regionRequired || next > 1 ? std::string() : form;
  const std::string_view region = subtags[next];
  if (next + 1 != count) return {};
  if (region.size() == 2 && allOf(region, isAsciiLetter)) {
    form += '_';
    for (const char c : region) form += upper(c);
    return form;
  }
  if (region.size() == 3 && allOf(region, isAsciiDigit)) return form + '_' + std::string(region);
  return {};
}

std::string languageCodeOf(std::string_view tag) {
  std::string code;
  for (const char c : tag.substr(0, tag.find_first_of("-_"))) code += lower(c);
  return code;
}

bool sameFoldedTag(std::string_view a, std::string_view b) {
  // Folding keeps the length, so tags of different lengths cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '-' ? '_' : lower(a[i]);
    const char y = b[i] == '-' ? '_' : lower(b[i]);
    if (x != y) return false;
  }
  return true;
}

}  // namespace quorvel_tool
