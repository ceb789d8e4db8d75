// One entity shared by 16 threads: an entity is immutable once built, so every thread must get
// the answers one thread got, while the ThreadSanitizer stage watches for any race. And what a
// thread keeps of the ranges it has read never changes how it reads the next.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "quorvel_negotiate.h"
#include "quorvel_negotiate.hpp"

namespace {

TEST(NegotiateThreads, ShareOneEntity) {
  const quorvel::Entity entity({"de-DE", "de_AT", "en_US", "en-GB", "fr_FR", "es-419", "zh_TW",
                                "ja_JP", "pt-BR", "it_IT", "nl_NL", "tlh"},
                               {"en_US"}, true);
  const std::vector<std::string> headers = {
      "de-DE,de;q=0.9,en-US;q=0.8,en;q=0.7",
      "fr-CH, fr;q=0.9, en;q=0.8, *;q=0.5",
      "*, en;q=0, de-AT;q=0",
      "es-419, es;q=0.8",
      "zh-Hant-HK, zh;q=0.5, ja;q=0.1",
      "xx, yy;q=0.5",
      "en;q=0, de;q=0, *;q=0",
      "tlh, en-IN;q=0",
      "",
  };
  // What one thread answers, tags and explanations.
  std::vector<std::string> expected;
  for (const std::string& header : headers) {
    quorvel::Negotiation negotiation;
    const auto answer = negotiation.negotiate(entity, header);
    expected.push_back(std::string(answer ? answer->tag : "-") + " " + negotiation.explanation());
  }

  std::atomic<int> wrong{0};
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      quorvel::Negotiation negotiation;
      for (int round = 0; round < 300; ++round) {
        const std::size_t i = static_cast<std::size_t>(round + t) % headers.size();
        const auto answer = (round % 2 == 0) ? negotiation.negotiate(entity, headers[i])
                                             : entity.negotiate(headers[i]);
        const std::string tag(answer ? answer->tag : "-");
        if (round % 2 == 0) {
          if (tag + " " + negotiation.explanation() != expected[i]) ++wrong;
        } else if (expected[i].compare(0, tag.size() + 1, tag + " ") != 0) {
          ++wrong;
        }
        ++done;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(done.load(), 16 * 300);
}

// The first entities of a process are built at once from several threads: the registry's names
// are read once, whichever thread comes first.
TEST(NegotiateThreads, BuildEntitiesAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&] {
      const quorvel::Entity entity({"de_DE", "en-US"});
      const auto answer = entity.negotiate("en-GB");
      if (!answer || answer->tag != "en-US") ++wrong;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The form a range is taken in, as the header of that range alone gives it; "-" for none.
std::string formOfRange(const quorvel::Entity& entity, quorvel_negotiation* negotiation,
                        const std::string& range) {
  if (quorvel_negotiate_detailed(entity.get(), range.data(), range.size(), 0, negotiation, nullptr,
                                 0) == QUORVEL_MALFORMED) {
    return "malformed";
  }
  quorvel_range first;
  if (quorvel_negotiation_range(negotiation, 0, &first) != QUORVEL_ANSWERED) return "none";
  return first.form == nullptr ? "-" : first.form;
}

// Far more ranges than a thread keeps, differing in case, length and subtags, read in three
// orders on threads of their own, and a sample of them each on a new thread that has read
// nothing before: every reading gives the same form.
TEST(NegotiateThreads, WhatAThreadKeepsOfRangesNeverChangesTheirForm) {
  const quorvel::Entity entity({"de_DE", "en_US", "fr_FR"});
  std::vector<std::string> ranges;
  const char* const kSuffixes[] = {"",      "-US",      "-gb",  "-DE",  "-CN",
                                   "-Hant", "-Hant-TW", "-419", "-x-a", "-Latn-RS-x-y"};
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      for (const char* suffix : kSuffixes) ranges.push_back(std::string{a, b} + suffix);
      ranges.push_back(std::string{static_cast<char>(a - 'a' + 'A'), b} + "-us");
      ranges.push_back(std::string{a, b, 'x'});
    }
  }
  const auto readAll = [&](std::size_t start, std::size_t step, std::vector<std::string>& into) {
    quorvel::Negotiation negotiation;
    into.assign(ranges.size(), std::string());
    for (std::size_t k = 0, i = start; k < ranges.size(); ++k, i = (i + step) % ranges.size()) {
      into[i] = formOfRange(entity, negotiation.get(), ranges[i]);
    }
  };
  std::vector<std::string> forward, strided, again;
  std::thread first([&] { readAll(0, 1, forward); });
  std::thread second([&] { readAll(5, 7919, strided); });  // 7919 is prime to the count
  first.join();
  second.join();
  std::thread third([&] { readAll(ranges.size() - 1, ranges.size() - 1, again); });
  third.join();

  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_EQ(strided[i], forward[i]) << ranges[i];
    EXPECT_EQ(again[i], forward[i]) << ranges[i];
  }
  for (std::size_t i = 0; i < ranges.size(); i += 211) {
    std::string alone;
    std::thread fresh([&] {
      quorvel::Negotiation negotiation;
      alone = formOfRange(entity, negotiation.get(), ranges[i]);
    });
    fresh.join();
    EXPECT_EQ(alone, forward[i]) << ranges[i];
  }
  // And the forms are the ones ranges have.
  const auto formRead = [&](const std::string& range) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      if (ranges[i] == range) return forward[i];
    }
    return std::string("not in the list");
  };
  EXPECT_EQ(formRead("en-US"), "en_US");
  EXPECT_EQ(formRead("En-us"), "en_US");
  EXPECT_EQ(formRead("zh-Hant"), "zh_TW");
  EXPECT_EQ(formRead("de-x-a"), "de");
  EXPECT_EQ(formRead("qq-US"), "-");
}

}  // namespace
