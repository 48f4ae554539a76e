#include "engine/test_support/counting_allocator.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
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

void* counted_allocation(std::size_t size) {
  const std::size_t total = allocated_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  if (total > allocation_limit.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "%s allocated more than %zu bytes\n", reading.c_str(), allocation_limit.load());
    std::abort();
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

std::size_t bytes_allocated_by(const std::function<void()>& read, std::size_t limit, const std::string& what) {
  reading = what;
  allocated_bytes = 0;
  allocation_limit = limit;
  read();
  allocation_limit = k_unlimited;
  return allocated_bytes;
}

}  // namespace tarvex::testing
