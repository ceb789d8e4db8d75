// Any number of threads may call any operations at once: 16 threads call every operation of
// both families, many times each, on argument objects they all share, and every result must be
// the one computed before the threads started. Built into the ThreadSanitizer run as well,
// where a data race inside the library fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "every_operation.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 200;

struct Mismatch {
  std::string call;
  std::string result;
};

TEST(Concurrency, SixteenThreadsOnSharedArgumentsGetTheAnswersComputedBefore) {
  const std::vector<stress::BothFamilies> rows = stress::rowsReachingEveryRule();
  const std::vector<stress::BothFamilies> untouched = rows;

  const std::vector<stress::Call> calls = stress::everyOperation(rows);
  const std::vector<std::string> expected = stress::answersOf(calls);

  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::vector<Mismatch>> mismatches(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      // Each thread walks the calls from its own starting point, so that at any moment the
      // threads are in different operations.
      const std::size_t offset = static_cast<std::size_t>(t) * calls.size() / kThreads;
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
          const std::size_t k = (offset + i) % calls.size();
          std::string result = calls[k]();
          if (result != expected[k]) mismatches[t].push_back({calls[k].name, std::move(result)});
        }
      }
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();
  go.store(true);
  for (std::thread& thread : threads) thread.join();

  std::size_t failed = 0;
  for (int t = 0; t < kThreads; ++t) {
    for (const Mismatch& m : mismatches[t]) {
      if (++failed <= 20) ADD_FAILURE() << "thread " << t << ", " << m.call << ": " << m.result;
    }
  }
  EXPECT_EQ(failed, 0u) << "results that differ from the single-threaded answer";
  EXPECT_TRUE(rows == untouched) << "an operation changed a shared argument";
  RecordProperty("calls", static_cast<int>(kThreads * kRounds * calls.size()));
  std::printf("%d threads x %d rounds x %zu calls = %zu calls\n", kThreads, kRounds, calls.size(),
              static_cast<std::size_t>(kThreads) * kRounds * calls.size());
}

}  // namespace
