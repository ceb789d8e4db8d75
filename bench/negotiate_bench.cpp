// The negotiation library beside ICU's LocaleMatcher::getBestMatchForListString on the same
// Accept-Language headers and the same 12-locale entity, the matcher built once, outside the
// loop. Each class holds thousands of distinct headers, negotiated in turn, so that nothing
// an implementation (or the processor) keeps from one header serves the next: Chrome-style and
// Firefox-style headers, headers written by hand (with "*", refusals and scripts), headers of
// languages the registry lacks, and headers whose every range is new to the class (what a
// thread keeps of the ranges it has read never serves them). The scaling inputs are single headers
// of many ranges or many bytes. Each iteration is one negotiation; "allocs" is the mean number of
// heap allocations of one negotiation over the whole class (counted by the allocation hook),
// "max_allocs" the most any header took.
#include <benchmark/benchmark.h>
#include <unicode/localematcher.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <cstddef>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "icu_peers.h"
#include "quorvel_negotiate.h"
#include "registration.h"

namespace bench {
namespace {

// The entity: twelve locales, written as a site would (BCP 47), preferring en-US.
const std::vector<std::string> kEntity = {"de-DE", "en-US", "en-GB", "fr-FR", "es-ES", "it-IT",
                                          "ja-JP", "pt-BR", "zh-CN", "zh-TW", "nl-NL", "ru-RU"};
constexpr const char* kPreferred = "en-US";
constexpr std::size_t kHeadersPerClass = 4096;

// Languages browsers send, most with regions the registry holds, some without.
const std::vector<std::pair<std::string, std::vector<std::string>>> kLanguages = {
    {"de", {"DE", "AT", "CH", "LU"}},
    {"en", {"US", "GB", "AU", "CA", "IN", "NZ", "IE", "ZA"}},
    {"fr", {"FR", "CA", "BE", "CH"}},
    {"es", {"ES", "MX", "AR", "419", "CO", "US"}},
    {"it", {"IT", "CH"}},
    {"pt", {"BR", "PT"}},
    {"nl", {"NL", "BE"}},
    {"sv", {"SE", "FI"}},
    {"da", {"DK"}},
    {"fi", {"FI"}},
    {"nb", {"NO"}},
    {"pl", {"PL"}},
    {"cs", {"CZ"}},
    {"ru", {"RU", "UA"}},
    {"uk", {"UA"}},
    {"tr", {"TR"}},
    {"ar", {"SA", "EG", "AE"}},
    {"he", {"IL"}},
    {"ja", {"JP"}},
    {"ko", {"KR"}},
    {"zh", {"CN", "TW", "HK", "SG"}},
    {"hi", {"IN"}},
    {"th", {"TH"}},
    {"vi", {"VN"}},
    {"id", {"ID"}},
    {"el", {"GR"}},
    {"hu", {"HU"}},
    {"ro", {"RO"}},
};
// Languages the registry does not hold.
const std::vector<std::string> kUnknownLanguages = {"ga",  "eo",  "yo",  "ha", "ig", "ku", "lo",
                                                    "my",  "ne",  "si",  "so", "am", "km", "mi",
                                                    "haw", "tlh", "qaa", "bo", "ps", "ug"};
const std::vector<std::string> kScripts = {"Latn", "Cyrl", "Hant", "Hans", "Arab"};

class HeaderMaker {
 public:
  explicit HeaderMaker(unsigned seed) : random_(seed) {}

  std::size_t pick(std::size_t count) { return random_() % count; }
  std::string weight(int thousandths) {
    if (thousandths >= 1000) return "";
    std::string digits = std::to_string(1000 + thousandths).substr(1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return ";q=0." + digits;
  }
  const std::pair<std::string, std::vector<std::string>>& language() {
    return kLanguages[pick(kLanguages.size())];
  }
  std::string locale(const std::pair<std::string, std::vector<std::string>>& language) {
    return language.first + "-" + language.second[pick(language.second.size())];
  }
  std::string unknown() {
    const std::string& language = kUnknownLanguages[pick(kUnknownLanguages.size())];
    return pick(2) == 0 ? language : language + "-" + std::string(1, 'A' + pick(26)) + "Q";
  }

  // de-DE,de;q=0.9,en-US;q=0.8,en;q=0.7
  std::string chrome() {
    const auto& first = language();
    const auto& second = language();
    std::string header = locale(first) + "," + first.first + ";q=0.9";
    if (pick(4) != 0) header += "," + locale(second) + ";q=0.8," + second.first + ";q=0.7";
    if (pick(3) == 0) header += ",*;q=0.5";
    return header;
  }
  // fr-CH, fr;q=0.8, en-US;q=0.5, en;q=0.3
  std::string firefox() {
    const auto& first = language();
    std::string header = locale(first) + "," + first.first + ";q=0.8";
    if (pick(2) == 0) {
      const auto& second = language();
      header += "," + locale(second) + ";q=0.6," + second.first + ";q=0.4";
    }
    header += ",en-US;q=0.3,en;q=0.2";
    return header;
  }
  // Written by hand: scripts, refusals, "*", blanks and odd weights.
  std::string handwritten() {
    const auto& first = language();
    const auto& refused = language();
    std::string header;
    switch (pick(4)) {
      case 0:
        header = first.first + "-" + kScripts[pick(kScripts.size())] + "-" +
                 first.second[pick(first.second.size())] + ", " + first.first + weight(800) +
                 ", *" + weight(500) + ", " + refused.first + ";q=0";
        break;
      case 1:
        header = "*, " + locale(refused) + ";q=0, " + refused.first + weight(100 + pick(400)) +
                 ", zh-Hant" + weight(700);
        break;
      case 2:
        header = locale(first) + weight(900 + pick(100)) + " , sr-Latn-RS" + weight(500) +
                 ", *;q=0, " + locale(refused) + weight(1 + pick(300));
        break;
      default:
        header = "zh-Hans-CN, " + locale(first) + weight(600 + pick(300)) + ", " + refused.first +
                 ";q=0, *" + weight(10 + pick(90));
        break;
    }
    return header;
  }
  // Ranges no other header of the class repeats (a known language with any two-letter region),
  // so that nothing a reading thread keeps of the ranges it has read serves the next header.
  std::string distinctRanges() {
    std::string header;
    for (std::size_t i = 0; i < 3; ++i) {  // 12 288 of the 18 928 such ranges for the class
      std::string range;
      do {
        range = language().first + "-" + std::string(1, 'A' + pick(26)) +
                std::string(1, 'A' + pick(26));
      } while (!ranges_.insert(range).second);
      header += (i == 0 ? "" : ",") + range + weight(1000 - 200 * static_cast<int>(i));
    }
    return header;
  }
  // Only languages the registry lacks.
  std::string unknownLanguages() {
    std::string header = unknown();
    for (std::size_t i = 1 + pick(4); i > 0; --i) header += "," + unknown() + weight(200 * i);
    return header;
  }

 private:
  std::mt19937 random_;
  std::set<std::string> ranges_;  // those distinctRanges has given
};

template <typename Make>
std::shared_ptr<const std::vector<std::string>> distinctHeaders(Make make) {
  std::vector<std::string> headers;
  std::set<std::string> seen;
  for (std::size_t tries = 0; headers.size() < kHeadersPerClass && tries < 100 * kHeadersPerClass;
       ++tries) {
    std::string header = make();
    if (seen.insert(header).second) headers.push_back(std::move(header));
  }
  return std::make_shared<const std::vector<std::string>>(std::move(headers));
}

// The entity, built once for the whole run.
std::shared_ptr<quorvel_entity> entity() {
  static const std::shared_ptr<quorvel_entity> built = [] {
    std::vector<const char*> tags;
    for (const std::string& tag : kEntity) tags.push_back(tag.c_str());
    const char* preferred[] = {kPreferred};
    char error[256];
    quorvel_entity* made =
        quorvel_entity_new(tags.data(), tags.size(), preferred, 1, 0, error, sizeof error);
    if (made == nullptr) throw std::runtime_error(error);
    return std::shared_ptr<quorvel_entity>(made, quorvel_entity_free);
  }();
  return built;
}

std::shared_ptr<const icu::LocaleMatcher> icuMatcher() {
  static const std::shared_ptr<const icu::LocaleMatcher> matcher = [] {
    std::vector<icu::Locale> supported;
    for (const std::string& tag : kEntity) {
      UErrorCode status = U_ZERO_ERROR;
      supported.push_back(icu::Locale::forLanguageTag(tag, status));
      if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale preferred = icu::Locale::forLanguageTag(kPreferred, status);
    return buildMatcher(supported, preferred);
  }();
  return matcher;
}

int negotiateOnce(const quorvel_entity* negotiating, const std::string& header) {
  quorvel_answer answer;
  const int status =
      quorvel_negotiate(negotiating, header.data(), header.size(), &answer, nullptr, 0);
  benchmark::DoNotOptimize(answer.tag);
  return status;
}

void addNegotiation(const std::string& name,
                    std::shared_ptr<const std::vector<std::string>> headers) {
  benchmark::RegisterBenchmark(
      ("NEG/negotiate/" + name).c_str(), [headers](benchmark::State& state) {
        const std::shared_ptr<quorvel_entity> negotiating = entity();
        std::size_t next = 0;
        for (auto _ : state) {
          benchmark::DoNotOptimize(negotiateOnce(negotiating.get(), (*headers)[next]));
          if (++next == headers->size()) next = 0;
        }
#if QUORVEL_BENCH_COUNTS_ALLOCATIONS
        std::size_t total = 0;
        std::size_t most = 0;
#endif
        for (const std::string& header : *headers) {
#if QUORVEL_BENCH_COUNTS_ALLOCATIONS
          const std::size_t before = quorvel_test::allocationsSoFar().calls;
#endif
          const int status = negotiateOnce(negotiating.get(), header);
#if QUORVEL_BENCH_COUNTS_ALLOCATIONS
          const std::size_t made = quorvel_test::allocationsSoFar().calls - before;
          total += made;
          if (made > most) most = made;
#endif
          if (status != QUORVEL_ANSWERED && status != QUORVEL_NO_ANSWER) {
            state.SkipWithError(("a header failed: " + header).c_str());
          }
        }
#if QUORVEL_BENCH_COUNTS_ALLOCATIONS
        state.counters["allocs"] =
            static_cast<double>(total) / static_cast<double>(headers->size());
        state.counters["max_allocs"] = static_cast<double>(most);
#endif
        state.counters["headers"] = static_cast<double>(headers->size());
        state.counters["bytes"] = static_cast<double>(headers->front().size());
      });
}

void addIcu(const std::string& name, std::shared_ptr<const std::vector<std::string>> headers) {
  benchmark::RegisterBenchmark(
      ("ICU/getBestMatchForListString/" + name).c_str(), [headers](benchmark::State& state) {
        const std::shared_ptr<const icu::LocaleMatcher> matcher = icuMatcher();
        std::size_t next = 0;
        for (auto _ : state) {
          UErrorCode status = U_ZERO_ERROR;
          const icu::Locale* best = matcher->getBestMatchForListString(
              icu::StringPiece((*headers)[next].data(),
                               static_cast<int32_t>((*headers)[next].size())),
              status);
          benchmark::DoNotOptimize(best);
          if (++next == headers->size()) next = 0;
        }
        state.counters["headers"] = static_cast<double>(headers->size());
      });
}

// One header of `ranges` ranges: mostly languages the registry lacks, with refusals among them,
// and a known language last, so that every range is read.
std::string manyRanges(std::size_t ranges) {
  HeaderMaker maker(7);
  std::string header;
  for (std::size_t i = 0; i + 1 < ranges; ++i) {
    header += maker.unknown() + (i % 5 == 0 ? ";q=0" : maker.weight(1 + maker.pick(998))) + ", ";
  }
  return header + "de";
}

// One header of about `bytes` bytes of long ranges.
std::string manyBytes(std::size_t bytes) {
  std::string header;
  const std::string range = "abcdefgh-12345678-qwertyui;q=0.5, ";
  while (header.size() + range.size() < bytes) header += range;
  return header + "en";
}

}  // namespace

void registerNegotiationBenchmarks() {
  const std::vector<std::pair<std::string, std::shared_ptr<const std::vector<std::string>>>>
      classes = {
          {"chrome",
           distinctHeaders([maker = std::make_shared<HeaderMaker>(1)] { return maker->chrome(); })},
          {"firefox", distinctHeaders(
                          [maker = std::make_shared<HeaderMaker>(2)] { return maker->firefox(); })},
          {"handwritten", distinctHeaders([maker = std::make_shared<HeaderMaker>(3)] {
             return maker->handwritten();
           })},
          {"unknown", distinctHeaders([maker = std::make_shared<HeaderMaker>(4)] {
             return maker->unknownLanguages();
           })},
          {"distinct-ranges", distinctHeaders([maker = std::make_shared<HeaderMaker>(5)] {
             return maker->distinctRanges();
           })},
      };
  for (const auto& [name, headers] : classes) {
    addNegotiation(name, headers);
    addIcu(name, headers);
  }
  for (const std::size_t ranges : {1000, 4000, 16000}) {
    addNegotiation("ranges:" + std::to_string(ranges),
                   std::make_shared<const std::vector<std::string>>(1, manyRanges(ranges)));
  }
  for (const std::size_t bytes : {1u << 18, 1u << 20, 1u << 22}) {
    addNegotiation("bytes:" + std::to_string(bytes),
                   std::make_shared<const std::vector<std::string>>(1, manyBytes(bytes)));
  }
}

}  // namespace bench
