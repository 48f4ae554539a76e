/*
 * Keeps timer resolution requests on a stack and derives the resolution in force from those still
 * held, logging calls under the same mutex.
 */
#include "engine/sim/sim_timer.hpp"

#include <algorithm>

namespace tarvex::engine {

std::optional<std::int32_t> SimTimer::nt_set_timer_resolution(std::uint32_t desired_100ns, bool set) {
  std::lock_guard lock(state_mutex_);
  if (missing_) return std::nullopt;
  calls_.push_back({desired_100ns, set});
  if (!set) {
    if (requests_.empty()) return k_status_not_set;
    // Withdraws the newest request, whatever desired_100ns says; the call is logged even when
    // nothing is held.
    requests_.pop_back();
    return 0;
  }
  if (failing_) return k_status_failed;
  requests_.push_back(desired_100ns);
  return 0;
}

void SimTimer::set_missing(bool missing) {
  std::lock_guard lock(state_mutex_);
  missing_ = missing;
}

void SimTimer::set_failing(bool failing) {
  std::lock_guard lock(state_mutex_);
  failing_ = failing;
}

std::vector<SimTimer::Call> SimTimer::calls() const {
  std::lock_guard lock(state_mutex_);
  return calls_;
}

std::vector<std::uint32_t> SimTimer::requests() const {
  std::lock_guard lock(state_mutex_);
  return requests_;
}

std::uint32_t SimTimer::resolution_in_force() const {
  std::lock_guard lock(state_mutex_);
  // Starting from the base keeps a coarser request from counting: 200000 alone gives 156250, while
  // 10000 and 5000 together give 5000.
  std::uint32_t finest = k_base_resolution;
  for (const auto request : requests_) finest = std::min(finest, request);
  return finest;
}

}  // namespace tarvex::engine
