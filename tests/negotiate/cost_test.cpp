// What a negotiation must not cost: no allocation for an ordinary header or for its answer, at
// most one for a header of very many ranges, and none for a reused account once it has grown.
// Counted through the allocation hook, which also sees the libraries' own allocations.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "allocation_hook.h"
#include "quorvel_negotiate.h"
#include "quorvel_negotiate.hpp"

namespace {

using quorvel_test::allocationsSoFar;

std::size_t allocationsOf(const std::function<void()>& work) {
  const std::size_t before = allocationsSoFar().calls;
  work();
  return allocationsSoFar().calls - before;
}

// Built, and asked once, before anything is counted: the registry's names are read on first use.
const quorvel::Entity& entity() {
  static const quorvel::Entity built = [] {
    quorvel::Entity made({"de-DE", "de_AT", "en_US", "en-GB", "fr_FR", "es_ES", "zh_TW", "ja_JP",
                          "pt_BR", "it_IT", "nl_NL", "es-419", "en_IN", "sr_RS", "fil_PH"},
                         {"en_US"}, true);
    made.negotiate("en");
    return made;
  }();
  return built;
}

TEST(NegotiateCost, AnOrdinaryHeaderAllocatesNothing) {
  const char* const headers[] = {
      "de-DE,de;q=0.9,en-US;q=0.8,en;q=0.7",
      "fr-CH, fr;q=0.9, en-US;q=0.7, en;q=0.3",
      "*, en;q=0, zh-Hant-HK;q=0.9, sr-Latn;q=0.8, es-419;q=0.5, x-private;q=0.2",
      "xx-YY, qq;q=0.5, abcdefgh-12345678;q=0.4",
      "sr-Latn-RS;q=0, ko, fil-US;q=0.9, sr-Latn-RS-u-nu-latn;q=0.5, *;q=0.1",
      "",
  };
  entity();
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    quorvel_answer answer;
    char error[256];
    EXPECT_EQ(allocationsOf([&] {
                quorvel_negotiate(entity().get(), header, std::strlen(header), &answer, error,
                                  sizeof error);
              }),
              0u);
    EXPECT_EQ(allocationsOf([&] { quorvel_serve(entity().get(), "EN-nz", 5, &answer); }), 0u);
    EXPECT_EQ(allocationsOf([&] { quorvel_serve(entity().get(), "sr_Latn_RS", 10, &answer); }), 0u);
  }
}

TEST(NegotiateCost, AHeaderOfThousandsOfRangesAllocatesOnce) {
  entity();
  std::string header;
  for (int i = 0; i < 4000; ++i) header += (i % 3 == 0 ? "en-IN;q=0, " : "xx-YY;q=0.5, ");
  header += "de";
  quorvel_answer answer;
  EXPECT_EQ(allocationsOf([&] {
              EXPECT_EQ(quorvel_negotiate(entity().get(), header.data(), header.size(), &answer,
                                          nullptr, 0),
                        QUORVEL_ANSWERED);
            }),
            1u);
  EXPECT_STREQ(answer.tag, "de-DE");
}

TEST(NegotiateCost, AReusedAccountAllocatesNothing) {
  entity();
  quorvel_negotiation* negotiation = quorvel_negotiation_new();
  const std::string header = "de-DE,de;q=0.9,en-US;q=0.8,*;q=0.7,fr;q=0";
  char explanation[512];
  quorvel_negotiate_detailed(entity().get(), header.data(), header.size(), 0, negotiation, nullptr,
                             0);
  EXPECT_EQ(allocationsOf([&] {
              for (int i = 0; i < 10; ++i) {
                quorvel_negotiate_detailed(entity().get(), header.data(), header.size(), 0,
                                           negotiation, nullptr, 0);
                quorvel_negotiation_explain(negotiation, explanation, sizeof explanation);
              }
            }),
            0u);
  quorvel_negotiation_free(negotiation);
}

}  // namespace
