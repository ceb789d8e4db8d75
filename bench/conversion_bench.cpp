// The narrow family's conversions alone, by container and size. The code is the library's own
// src/narrow/convert.cpp, compiled into this binary (its functions are not exported).
#include "inputs.h"
#include "registration.h"

namespace bench {

void registerConversionBenchmarks() {
  addLoop(
      "C/toWide(LocaleString)/en_US", [](const std::string& tag) { return toWide(tag); },
      std::vector<std::tuple<std::string>>{{"en_US"}});
  addLoop(
      "C/toNarrow(LocaleString)/en_US", [](const w::LocaleString& tag) { return toNarrow(tag); },
      std::vector<std::tuple<w::LocaleString>>{{toWide(std::string("en_US"))}});
  for (std::size_t size : kScalingSizes) {
    const std::string input = "/unregistered:" + std::to_string(size);
    const n::LocaleSet tags = unregisteredTags(size);
    const n::NormalizedLocaleMap map = selfAnsweringMap(tags);
    const w::NormalizedLocaleMap wideMap = toWide(map);
    addLoop(
        "C/toWide(LocaleSet)" + input, [](const n::LocaleSet& set) { return toWide(set); },
        std::vector<std::tuple<n::LocaleSet>>{{tags}});
    // The floor of the set's conversion: the same wide set built again in order, node by node.
    addLoop(
        "F/build(LocaleSet)" + input,
        [](const w::LocaleSet& set) {
          w::LocaleSet result;
          for (const w::LocaleString& tag : set) result.emplace_hint(result.end(), tag);
          return result;
        },
        std::vector<std::tuple<w::LocaleSet>>{{toWide(tags)}});
    addLoop(
        "C/toWide(NormalizedLocaleMap)" + input,
        [](const n::NormalizedLocaleMap& m) { return toWide(m); },
        std::vector<std::tuple<n::NormalizedLocaleMap>>{{map}});
    addLoop(
        "C/toNarrow(NormalizedLocaleMap)" + input,
        [](const w::NormalizedLocaleMap& m) { return toNarrow(m); },
        std::vector<std::tuple<w::NormalizedLocaleMap>>{{wideMap}});
    addLoop(
        "C/toNarrow(LocaleListSet)" + input,
        [](const w::LocaleListSet& lists) { return toNarrow(lists); },
        std::vector<std::tuple<w::LocaleListSet>>{
            {w::getLocalesFromNormalizedLocales(toWide(tags), wideMap)}});
  }
}

}  // namespace bench
