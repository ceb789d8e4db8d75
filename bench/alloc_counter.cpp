// Replacement of the global operator new and delete that keeps two running totals.
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Benchmarks run on one thread; a load and a store (no locked add) keep the hook at the cost of
// a plain increment, and a lost count under a race would only blur a figure, never the program.
std::atomic<std::size_t> callCount{0};
std::atomic<std::size_t> byteCount{0};

void* allocate(std::size_t size) {
  callCount.store(callCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  byteCount.store(byteCount.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
  if (size == 0) size = 1;
  for (;;) {
    if (void* memory = std::malloc(size)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

namespace bench {

AllocationCount allocationsSoFar() {
  AllocationCount count;
  count.calls = callCount.load(std::memory_order_relaxed);
  count.bytes = byteCount.load(std::memory_order_relaxed);
  return count;
}

}  // namespace bench

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
