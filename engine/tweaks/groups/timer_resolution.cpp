/*
 * Translates timer choices to text and units through one table, and places or withdraws the native
 * request. Setting and releasing share one lock, and a set goes through gate check, withdrawal and
 * new request in that order.
 */
#include "engine/tweaks/groups/timer_resolution.hpp"

#include <array>
#include <mutex>

#include "engine/common/quit_gate.hpp"

namespace tarvex::engine {
namespace {

struct TimerChoiceRow {
  TimerChoice choice;
  std::string_view text;
  std::uint32_t units;
};

// Rows must stay in enum order, because row_of uses the enum value as index: HalfMs is 2 and finds
// 5000 units, half a millisecond.
constexpr std::array<TimerChoiceRow, 3> k_timer_choices = {{
    {TimerChoice::Default, "default", 0},
    {TimerChoice::OneMs, "1ms", 10000},
    {TimerChoice::HalfMs, "0.5ms", 5000},
}};

const TimerChoiceRow& row_of(TimerChoice choice) { return k_timer_choices[static_cast<std::size_t>(choice)]; }

}  // namespace

std::string_view timer_choice_text(TimerChoice choice) { return row_of(choice).text; }

std::optional<TimerChoice> parse_timer_choice(std::string_view text) {
  for (const auto& row : k_timer_choices) {
    if (row.text == text) return row.choice;
  }
  return std::nullopt;
}

std::uint32_t timer_choice_units(TimerChoice choice) { return row_of(choice).units; }

namespace {

// Guards the timer requests, so a set that checked the quit gate ends before
// the quit path's release begins.
std::mutex& timer_lock() {
  static std::mutex lock;
  return lock;
}

// The caller must hold timer_lock. The mutex is not recursive, so set_timer_resolution uses this
// and not the public release.
void release_locked(TimerResolutionApi& api) { (void)api.nt_set_timer_resolution(0, false); }

}  // namespace

void release_timer_resolution(TimerResolutionApi& api) {
  const std::lock_guard guard(timer_lock());
  release_locked(api);
}

bool set_timer_resolution(TimerResolutionApi& api, TimerChoice choice) {
  const std::lock_guard guard(timer_lock());
  // Checked under the lock; checked earlier, a set could pass, wait while the quit path releases,
  // and then place a new request.
  if (quit_gate_closed()) return false;
  release_locked(api);
  if (choice == TimerChoice::Default) return true;
  const auto status = api.nt_set_timer_resolution(timer_choice_units(choice), true);
  // Negative NTSTATUS values are failures; zero and positive ones count as success.
  return status && *status >= 0;
}

}  // namespace tarvex::engine
