/*
 * Runs work on a new thread with the given stack size, answering false when that thread cannot be
 * set up, started or joined.
 */
#include <pthread.h>

#include "engine/test_support/small_stack.hpp"

namespace tarvex::testing {
namespace {

void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

bool run_on_small_stack(const std::function<void()>& work, std::size_t stack_bytes) {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  const bool started = ::pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                       ::pthread_create(&thread, &attributes, run_work,
                                        const_cast<std::function<void()>*>(&work)) == 0;
  ::pthread_attr_destroy(&attributes);
  // Joining before returning keeps the caller's work alive while the thread uses it by pointer.
  return started && ::pthread_join(thread, nullptr) == 0;
}

}  // namespace tarvex::testing
