// The ICU objects that stand beside the library's fallback and normalization.
#ifndef QUORVEL_BENCH_ICU_PEERS_H
#define QUORVEL_BENCH_ICU_PEERS_H

#include <unicode/localematcher.h>
#include <unicode/locid.h>

#include <memory>
#include <vector>

#include "quorvel400.h"

namespace bench {

// ICU's matcher for an entity: its locales supported, its preference as the default.
std::shared_ptr<const icu::LocaleMatcher> buildMatcher(const std::vector<icu::Locale>& supported,
                                                       const icu::Locale& defaultLocale);
std::vector<icu::Locale> icuLocales(const quorvel400::LocaleSet& tags);

}  // namespace bench

#endif  // QUORVEL_BENCH_ICU_PEERS_H
