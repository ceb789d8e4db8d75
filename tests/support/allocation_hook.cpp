/*
 * Sends each form of operator new defined here through allocate() and each delete through
 * release(), which sit on malloc and free, so a block from one form can be freed by another. Both
 * update process-wide counters, and allocate() first asks failsNow() whether the armed countdown
 * ends here. The functions in quorvel_test read or set this shared state and allocate nothing
 * themselves.
 */
#include "allocation_hook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> callCount{0};
std::atomic<std::size_t> byteCount{0};
std::atomic<long> liveCount{0};
// When positive, the allocation that brings it to zero fails.
std::atomic<long> allocationsLeft{0};
std::atomic<bool> failureThrown{false};

// One thread at a time: a load and a store keep each update at the cost of a plain one.
template <typename T>
void add(std::atomic<T>& counter, T amount) {
  counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

bool failsNow() {
  const long left = allocationsLeft.load(std::memory_order_relaxed);
  // Zero means disarmed. Armed with 2, the first call stores 1 and passes, the second stores 0 and
  // fails, and later calls pass again, so one arming gives one failure.
  if (left <= 0) return false;
  allocationsLeft.store(left - 1, std::memory_order_relaxed);
  return left == 1;
}

void* allocate(std::size_t size) {
  // A forced failure leaves before the counters move and without asking the new-handler.
  if (failsNow()) {
    failureThrown.store(true, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
  add(callCount, std::size_t{1});
  add(byteCount, size);
  // malloc(0) may return null, which would look like exhaustion; byteCount has already taken the
  // size as asked.
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = std::malloc(size)) {
      add(liveCount, 1L);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // The handler must free memory, throw or end the program, or the loop goes on.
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

void release(void* block) noexcept {
  // Deleting null is legal and was never counted as a live block.
  if (block == nullptr) return;
  add(liveCount, -1L);
  std::free(block);
}

}  // namespace

namespace quorvel_test {

AllocationCount allocationsSoFar() {
  AllocationCount count;
  count.calls = callCount.load(std::memory_order_relaxed);
  count.bytes = byteCount.load(std::memory_order_relaxed);
  return count;
}

long liveBlocks() { return liveCount.load(std::memory_order_relaxed); }

void failAllocation(long k) {
  if (k > 0) failureThrown.store(false, std::memory_order_relaxed);
  allocationsLeft.store(k > 0 ? k : 0, std::memory_order_relaxed);
}

bool allocationFailed() { return failureThrown.load(std::memory_order_relaxed); }

}  // namespace quorvel_test

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
