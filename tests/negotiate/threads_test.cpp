// One entity shared by 16 threads: an entity is immutable once built, so every thread must get
// the answers one thread got, while the ThreadSanitizer stage watches for any race.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
