/*
 * Imitates creating restore points: each request is logged, then either refused with a status or
 * kept as a point. Setters choose the outcome, and a mutex guards settings and logs alike.
 */
#include "engine/sim/sim_restore_point.hpp"

#include "engine/common/utf8.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {

RestorePointAnswer SimRestorePoints::set_restore_point(std::u16string_view description) {
  std::lock_guard lock(state_mutex_);
  requests_.emplace_back(description);
  // A forced status comes first, so it hides missing elevation and switched-off protection;
  // lacking elevation in turn hides protection.
  if (failing_) return {false, *failing_};
  if (!elevated_) return {false, k_error_access_denied};
  if (!protection_) return {false, k_error_service_disabled};
  // Refused requests use up no number: after point 1 and a refusal, the next point is 2.
  const std::int64_t sequence = points_.empty() ? 1 : points_.back().sequence + 1;
  points_.push_back({sequence, utf16_to_utf8(description)});
  return {true, 0};
}

void SimRestorePoints::set_protection(bool on) {
  std::lock_guard lock(state_mutex_);
  protection_ = on;
}

void SimRestorePoints::set_elevated(bool elevated) {
  std::lock_guard lock(state_mutex_);
  elevated_ = elevated;
}

void SimRestorePoints::set_failing(std::optional<std::uint32_t> status) {
  std::lock_guard lock(state_mutex_);
  failing_ = status;
}

bool SimRestorePoints::protection() const {
  std::lock_guard lock(state_mutex_);
  return protection_;
}

std::vector<std::u16string> SimRestorePoints::requests() const {
  std::lock_guard lock(state_mutex_);
  return requests_;
}

std::vector<SimRestorePoints::Point> SimRestorePoints::points() const {
  std::lock_guard lock(state_mutex_);
  return points_;
}

}  // namespace tarvex::engine
