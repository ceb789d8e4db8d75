// Counts the calls to the global operator new made by everything in the process, the library
// included: an executable's replacement of operator new serves every shared library it loads.
#ifndef QUORVEL_BENCH_ALLOC_COUNTER_H
#define QUORVEL_BENCH_ALLOC_COUNTER_H

#include <cstddef>

namespace bench {

struct AllocationCount {
  std::size_t calls = 0;
  std::size_t bytes = 0;
};

// The totals since the process started; subtract two readings to count a stretch of code.
AllocationCount allocationsSoFar();

}  // namespace bench

#endif  // QUORVEL_BENCH_ALLOC_COUNTER_H
