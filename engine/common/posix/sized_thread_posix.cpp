/*
 * Starts a pthread with the asked stack size and joins it before returning, so the caller's `work`
 * can be passed by pointer without a copy.
 */
#include <pthread.h>

#include "engine/common/sized_thread.hpp"

namespace tarvex {
namespace {

void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

bool run_on_sized_thread(std::size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  // A stack size that pthread_attr_setstacksize refuses, such as one below PTHREAD_STACK_MIN,
  // starts no thread.
  const bool created = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace tarvex
