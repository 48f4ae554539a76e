#pragma once

#include <chrono>
#include <thread>

namespace tarvex::testing {

// Asks `condition` until it holds or `limit` has passed, and answers its last
// value. What another process writes is checked by its content, never by the
// file's mere existence: a file appears before its first line is in it.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

}  // namespace tarvex::testing
