// Reading any Accept-Language header never crashes; a header that parses, written out again,
// parses to the same ranges; a refused header gives one line with no raw control byte; and the
// negotiation over a fixed entity answers with one of its tags (or none), refusing only tags
// it has.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/entity.h"
#include "fuzz_support.h"
#include "input/tag_input.h"
#include "negotiation/accept_language.h"
#include "negotiation/negotiation.h"
#include "tool_fuzz_support.h"

namespace {

namespace tool = quorvel_tool;

// Returns the ranges written as a header: "en;q=0.5,de".
std::string headerOf(const std::vector<tool::LanguageRange>& ranges) {
  std::string header;
  for (const auto& range : ranges) {
    if (!header.empty()) header += ',';
    header += range.range;
    if (range.weight != 1000) {
      header += ";q=0." + std::to_string(1000 + range.weight).substr(1);
    }
  }
  return header;
}

bool sameRanges(const std::vector<tool::LanguageRange>& a,
                const std::vector<tool::LanguageRange>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].range != b[i].range || a[i].weight != b[i].weight) return false;
  }
  return true;
}

const tool::Entity& entity() {
  static const tool::Entity kEntity = [] {
    tool::Diagnostics diagnostics;
    tool::EntityOptions options;
    options.available = "de_DE,en_GB,en_US,fr_FR,zh_CN,zh_TW,sr_BA,es,xx";
    options.prefer = "fr_FR";
    options.source = false;
    return tool::entityOf(options, diagnostics);
  }();
  return kEntity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  std::vector<tool::LanguageRange> ranges;
  try {
    ranges = tool::parseAcceptLanguage(header);
  } catch (const tool::InputError& error) {
    FUZZ_CHECK(fuzz::isSafeLine(error.what()));
    return 0;
  }
  bool reparsed = true;
  std::vector<tool::LanguageRange> again;
  try {
    again = tool::parseAcceptLanguage(headerOf(ranges));
  } catch (const tool::InputError&) {
    reparsed = false;
  }
  FUZZ_CHECK(reparsed);
  FUZZ_CHECK(sameRanges(ranges, again));

  for (const bool strict : {false, true}) {
    const tool::Negotiation negotiation = tool::negotiate(entity(), ranges, strict);
    const std::string& answer = negotiation.decision.answer;
    FUZZ_CHECK(answer.empty() || entity().available.count(answer) != 0);
    for (const auto& tag : negotiation.refused) FUZZ_CHECK(entity().available.count(tag) != 0);
    FUZZ_CHECK(negotiation.refused.size() < entity().available.size() ||
               negotiation.decision.rule == tool::Rule::kHeaderIgnored);
    FUZZ_CHECK(fuzz::isSafeLine(tool::explanation(negotiation)));
  }
  return 0;
}
