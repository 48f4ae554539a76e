#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/tweaks/groups/timer_resolution.hpp"

namespace tarvex::engine {

// A simulated system timer. Requests are kept as a stack, one entry per
// NtSetTimerResolution(…, TRUE) not yet withdrawn, so a request made without
// withdrawing the earlier one shows up as a second entry.
class SimTimer final : public TimerResolutionApi {
 public:
  // Windows' own resolution when nobody asks for a finer one.
  static constexpr std::uint32_t k_base_resolution = 156250;
  // STATUS_TIMER_RESOLUTION_NOT_SET: a withdrawal with no request held.
  static constexpr std::int32_t k_status_not_set = static_cast<std::int32_t>(0xC0000245u);
  // STATUS_UNSUCCESSFUL, answered while failing.
  static constexpr std::int32_t k_status_failed = static_cast<std::int32_t>(0xC0000001u);

  struct Call {
    std::uint32_t desired = 0;
    bool set = false;
    bool operator==(const Call&) const = default;
  };

  std::optional<std::int32_t> nt_set_timer_resolution(std::uint32_t desired_100ns, bool set) override;

  // The entry point cannot be found: every call answers nothing.
  void set_missing(bool missing);
  // Requests (set = TRUE) are refused; withdrawals still work.
  void set_failing(bool failing);

  std::vector<Call> calls() const;
  std::vector<std::uint32_t> requests() const;
  // The resolution in force: the finest request held, else the base.
  std::uint32_t resolution_in_force() const;

 private:
  mutable std::mutex state_mutex_;
  bool missing_ = false;
  bool failing_ = false;
  std::vector<Call> calls_;
  std::vector<std::uint32_t> requests_;
};

}  // namespace tarvex::engine
