// Two copies of the library in one process: the test program links one, and a second copy,
// loaded by path (the same file under another directory, or one built with another SONAME),
// comes and goes again and again while 16 threads call every operation of both families
// through the first. Each copy constructs, uses and destroys only its own objects, so every
// answer of the first copy stays the one computed before the threads started, and the second
// copy answers rightly on each of its loads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../stress/every_operation.h"
#include "second_copy.h"

#if !defined(QUORVEL_COPY_IN_OTHER_DIRECTORY) || !defined(QUORVEL_COPY_WITH_OTHER_NAME)
#error "QUORVEL_COPY_IN_OTHER_DIRECTORY and QUORVEL_COPY_WITH_OTHER_NAME must name the copies"
#endif

namespace {

constexpr int kThreads = 16;
#if defined(_WIN32)
// Under wine each load of a DLL costs tens of milliseconds while 16 threads compete for the
// heap; a hundred loads keep the test within seconds.
constexpr int kLoadCycles = 100;
#else
constexpr int kLoadCycles = 1000;
#endif
constexpr std::size_t kMismatchesShown = 20;

struct CopyCase {
  const char* name;
  const char* path;
};

// Names the case in gtest's messages, instead of the struct's bytes.
void PrintTo(const CopyCase& copyCase, std::ostream* out) { *out << copyCase.name; }

struct Mismatch {
  std::string call;
  std::string result;
};

class TwoCopies : public testing::TestWithParam<CopyCase> {};

TEST_P(TwoCopies, FirstCopyAnswersStayWhileTheSecondComesAndGoes) {
  const std::vector<stress::BothFamilies> rows = stress::rowsReachingEveryRule();
  const std::vector<stress::Call> calls = stress::everyOperation(rows);
  const std::vector<std::string> expected = stress::answersOf(calls);

  std::atomic<int> running{0};
  std::atomic<bool> stop{false};
  std::vector<std::vector<Mismatch>> mismatches(kThreads);
  std::vector<std::size_t> wrong(kThreads, 0), made(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      running.fetch_add(1);
      // Each thread walks the calls from its own starting point, so that at any moment the
      // threads are in different operations.
      std::size_t k = static_cast<std::size_t>(t) * calls.size() / kThreads;
      while (!stop.load()) {
        std::string result = calls[k]();
        ++made[t];
        if (result != expected[k] && ++wrong[t] <= kMismatchesShown) {
          mismatches[t].push_back({calls[k].name, std::move(result)});
        }
        k = (k + 1) % calls.size();
      }
    });
  }
  while (running.load() < kThreads) std::this_thread::yield();

  int secondCopyFaults = 0;
  for (int cycle = 0; cycle < kLoadCycles; ++cycle) {
    const copies::SecondCopy copy(GetParam().path);
    if (!copy.isOpen()) break;
    secondCopyFaults += copy.faults();
  }
  stop.store(true);
  for (std::thread& thread : threads) thread.join();

  std::size_t failed = 0, total = 0, shown = 0;
  for (int t = 0; t < kThreads; ++t) {
    failed += wrong[t];
    total += made[t];
    for (const Mismatch& m : mismatches[t]) {
      if (++shown <= kMismatchesShown) {
        ADD_FAILURE() << "thread " << t << ", " << m.call << ": " << m.result;
      }
    }
  }
  EXPECT_EQ(failed, 0u) << "answers of the first copy unlike those computed before";
  EXPECT_EQ(secondCopyFaults, 0) << "wrong constants or maps from the second copy";
  std::printf("%d loads of the second copy; %zu calls of the first copy, %zu wrong\n", kLoadCycles,
              total, failed);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, TwoCopies,
    testing::Values(CopyCase{"SameFileInAnotherDirectory", QUORVEL_COPY_IN_OTHER_DIRECTORY},
                    CopyCase{"AnotherName", QUORVEL_COPY_WITH_OTHER_NAME}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

}  // namespace
