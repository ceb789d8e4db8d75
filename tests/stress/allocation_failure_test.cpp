// A failed allocation reaches the caller as std::bad_alloc, leaves the caller's arguments as
// they were and leaks nothing; the next call gives the normal answer. This program replaces the
// global operator new, so that the k-th allocation of a call fails, and tries every k from 1
// until the call completes, for every operation of both families.
//
// The library allocates through the process's operator new, so the replacement sees its
// allocations too. ThreadSanitizer's runtime defines operator new itself, so this program is
// not built under it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "every_operation.h"

namespace {

// Counters of the replaced operator new. The test runs on one thread; the counters are plain
// because nothing else allocates while a call runs.
long liveBlocks = 0;
long allocationsLeft = 0;  // when positive, the allocation that brings it to zero fails
bool failureInjected = false;

void* allocate(std::size_t size) {
  if (allocationsLeft > 0 && --allocationsLeft == 0) {
    failureInjected = true;
    throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  ++liveBlocks;
  return block;
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  --liveBlocks;
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace {

// Fails the k-th allocation made while it is open.
class FailingWindow : public stress::Window {
 public:
  explicit FailingWindow(long k) : k_(k) {}
  void open() override {
    failureInjected = false;
    allocationsLeft = k_;
  }
  void close() override { allocationsLeft = 0; }

 private:
  long k_;
};

// Counts the allocations made while it is open.
class CountingWindow : public stress::Window {
 public:
  void open() override { before_ = liveBlocks; }
  void close() override { held = liveBlocks - before_; }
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
        const long liveBefore = liveBlocks;
        std::optional<std::string> result;
        bool caught = false;
        FailingWindow window(k);
        try {
          result = call.run(window);
        } catch (const std::bad_alloc&) {
          caught = true;
        }
        if (!failureInjected) {
          // k is past the call's last allocation: it completed untouched.
          ASSERT_FALSE(caught);
          EXPECT_EQ(*result, expected);
          result.reset();
          EXPECT_EQ(liveBlocks, liveBefore) << "blocks leaked by a completed call";
          break;
        }
        ASSERT_TRUE(caught) << "allocation " << k << " failed, yet the call returned "
                            << (result ? *result : std::string());
        EXPECT_EQ(liveBlocks, liveBefore) << "blocks leaked when allocation " << k << " failed";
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

// The replacement must see the library's own allocations, or the test above proves nothing.
TEST(AllocationFailure, TheReplacedOperatorNewSeesTheLibrarysAllocations) {
  const stress::BothFamilies arguments = stress::argumentsFor("en_GB");
  for (const stress::Call& call : stress::everyOperation(arguments)) {
    if (call.name != "w::normalizeLocales" && call.name != "n::normalizeLocales") continue;
    SCOPED_TRACE(call.name);
    CountingWindow window;
    call.run(window);
    // The result map alone holds a node per key.
    EXPECT_GT(window.held, 3);
  }
}

}  // namespace
