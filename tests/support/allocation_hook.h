// A replacement of the global operator new and delete for the programs that measure or break
// allocation: it counts calls and bytes, keeps the number of live blocks, and can fail the k-th
// allocation from a chosen point with std::bad_alloc.
//
// An executable's replacement serves every shared library it loads, the library under test
// included, so the figures cover the library's own allocations. Link the hook only into the
// programs that want it (quorvel_allocation_hook): a program has one operator new. The
// counters are relaxed atomics read and written apart (no locked add), at the cost of a plain
// increment; they are meant for one thread at a time, and a count lost to a race would blur a
// figure, never the program. ThreadSanitizer's runtime defines operator new itself, so the
// hook cannot be linked under it.
#ifndef QUORVEL_TESTS_SUPPORT_ALLOCATION_HOOK_H
#define QUORVEL_TESTS_SUPPORT_ALLOCATION_HOOK_H

#include <cstddef>

namespace quorvel_test {

struct AllocationCount {
  std::size_t calls = 0;
  std::size_t bytes = 0;
};

// Returns the totals since the process started; subtract two readings to count a stretch.
AllocationCount allocationsSoFar();

// Returns the blocks allocated through operator new and not yet deleted.
long liveBlocks();

// Makes the k-th allocation from now throw std::bad_alloc (k counted from 1); 0 disarms the
// failure not yet thrown.
void failAllocation(long k);

// Returns whether the failure armed by the last failAllocation() with a positive k has been
// thrown; disarming keeps the answer.
bool allocationFailed();

}  // namespace quorvel_test

#endif  // QUORVEL_TESTS_SUPPORT_ALLOCATION_HOOK_H
