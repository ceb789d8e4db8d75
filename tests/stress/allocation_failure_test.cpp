// A failed allocation reaches the caller as std::bad_alloc, leaves the caller's arguments as
// they were and leaks nothing; the next call gives the normal answer. The program links the
// allocation hook, which replaces the global operator new, so that the k-th allocation of a call
// fails, and tries every k from 1 until the call completes, for every operation of both families.
//
// The library allocates through the process's operator new, so the replacement sees its
// allocations too. ThreadSanitizer's runtime defines operator new itself, so this program is
// not built under it.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "allocation_hook.h"
#include "every_operation.h"

namespace {

using quorvel_test::liveBlocks;

// Fails the k-th allocation made while it is open.
class FailingWindow : public stress::Window {
 public:
  explicit FailingWindow(long k) : k_(k) {}
  void open() override { quorvel_test::failAllocation(k_); }
  void close() override { quorvel_test::failAllocation(0); }

 private:
  long k_;
};

// Counts the allocations made while it is open.
class CountingWindow : public stress::Window {
 public:
  void open() override { before_ = liveBlocks(); }
  void close() override { held = liveBlocks() - before_; }
  long held = 0;

 private:
  long before_ = 0;
};

// No operation needs more allocations than this; reaching it means the loop cannot end.
constexpr long kMostFailurePoints = 100000;

struct Row {
  const char* name;
  stress::BothFamilies arguments;
};

TEST(AllocationFailure, EveryFailurePointOfEveryOperationReachesTheCallerAndLeaksNothing) {
  const std::vector<Row> rows = {
      {"registered locale", stress::argumentsFor("en_GB")},
      // Long enough that the narrow and wide copies of the tag leave the string's inline
      // buffer, so that even the single-tag queries allocate.
      {"loose tag", stress::argumentsFor("EN-nz.ISO-8859-15@euro")},
      {"Chinese", stress::argumentsFor("zh_TW")},
      // Runs longer than the inline buffer of a wide string, so that canonicalization
      // allocates its parts.
      {"long runs", stress::argumentsFor("Portuguese-Brazilian.UTF-8")},
  };
  long pointsTried = 0;
  for (const Row& row : rows) {
    for (const stress::Call& call : stress::everyOperation(row.arguments)) {
      SCOPED_TRACE(std::string(row.name) + ": " + call.name);
      const std::string expected = call();
      long k = 1;
      for (; k <= kMostFailurePoints; ++k) {
        const stress::BothFamilies before = row.arguments;
        const long liveBefore = liveBlocks();
        std::optional<std::string> result;
        bool caught = false;
        FailingWindow window(k);
        try {
          result = call.run(window);
        } catch (const std::bad_alloc&) {
          caught = true;
        }
        if (!quorvel_test::allocationFailed()) {
          // k is past the call's last allocation: it completed untouched.
          ASSERT_FALSE(caught);
          EXPECT_EQ(*result, expected);
          result.reset();
          EXPECT_EQ(liveBlocks(), liveBefore) << "blocks leaked by a completed call";
          break;
        }
        ASSERT_TRUE(caught) << "allocation " << k << " failed, yet the call returned "
                            << (result ? *result : std::string());
        EXPECT_EQ(liveBlocks(), liveBefore) << "blocks leaked when allocation " << k << " failed";
        EXPECT_TRUE(row.arguments == before) << "allocation " << k << " failed";
        EXPECT_EQ(call(), expected) << "the call after allocation " << k << " failed";
        if (::testing::Test::HasFailure()) return;
      }
      ASSERT_LE(k, kMostFailurePoints);
      pointsTried += k - 1;
      std::printf("%-20s %-42s %4ld failure points\n", row.name, call.name.c_str(), k - 1);
    }
  }
  std::printf("%ld failure points in all\n", pointsTried);
  RecordProperty("failure_points", static_cast<int>(pointsTried));
}

// The replacement must see the library's own allocations and fail them when asked, or the test
// above proves nothing: a hook that never fails would end every loop at k = 1.
TEST(AllocationFailure, TheReplacedOperatorNewSeesTheLibrarysAllocations) {
  const stress::BothFamilies arguments = stress::argumentsFor("en_GB");
  for (const stress::Call& call : stress::everyOperation(arguments)) {
    if (call.name != "w::normalizeLocales" && call.name != "n::normalizeLocales") continue;
    SCOPED_TRACE(call.name);
    CountingWindow window;
    call.run(window);
    // The result map alone holds a node per key.
    EXPECT_GT(window.held, 3);
    FailingWindow failing(1);
    EXPECT_THROW(call.run(failing), std::bad_alloc);
    EXPECT_TRUE(quorvel_test::allocationFailed());
  }
}

}  // namespace
