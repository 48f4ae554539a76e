#include "engine/test_support/counting_allocator.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <new>

namespace {

constexpr std::size_t k_unlimited = std::numeric_limits<std::size_t>::max();

std::atomic<std::size_t> allocated_bytes{0};
// It cannot fail the one allocation past the limit instead: a read may pass
// it while tearing down what it built (nlohmann's teardown allocates), where
// a throw ends the process too.
std::atomic<std::size_t> allocation_limit{k_unlimited};
std::string reading;

// The processor clock is read once every so many allocations: often enough
// that a read past its time ends within moments, rarely enough to cost
// nothing beside the allocations.
constexpr std::size_t k_allocations_per_clock_read = 1024;
constexpr std::clock_t k_no_deadline = std::numeric_limits<std::clock_t>::max();
std::atomic<std::size_t> allocations{0};
std::atomic<std::clock_t> processor_deadline{k_no_deadline};
double processor_limit = 0;

void* counted_allocation(std::size_t size) {
  const std::size_t total = allocated_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  if (total > allocation_limit.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "%s allocated more than %zu bytes\n", reading.c_str(), allocation_limit.load());
    std::abort();
  }
  if (allocations.fetch_add(1, std::memory_order_relaxed) % k_allocations_per_clock_read == 0) {
    const std::clock_t deadline = processor_deadline.load(std::memory_order_relaxed);
    if (deadline != k_no_deadline && std::clock() > deadline) {
      std::fprintf(stderr, "%s took more than %.0f seconds of processor time\n", reading.c_str(), processor_limit);
      std::abort();
    }
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* counted_allocation(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_allocation(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// Every form without an alignment, so that each block is released by the form
// that matches its allocation; the aligned forms keep the library's own (or
// AddressSanitizer's), which pair with each other.
void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept { return counted_allocation(size, tag); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return counted_allocation(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace tarvex::testing {

std::size_t bytes_allocated_by(const std::function<void()>& read, std::size_t limit, const std::string& what,
                               double processor_seconds) {
  reading = what;
  allocated_bytes = 0;
  allocation_limit = limit;
  processor_limit = processor_seconds;
  if (processor_seconds < static_cast<double>(k_no_deadline - std::clock()) / CLOCKS_PER_SEC) {
    processor_deadline = std::clock() + static_cast<std::clock_t>(processor_seconds * CLOCKS_PER_SEC);
  }
  read();
  processor_deadline = k_no_deadline;
  allocation_limit = k_unlimited;
  return allocated_bytes;
}

}  // namespace tarvex::testing
