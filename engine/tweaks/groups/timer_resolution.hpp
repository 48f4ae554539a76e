#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvex::engine {

// The user's timer choice: "default" holds no request of the program's own.
enum class TimerChoice { Default, OneMs, HalfMs };

// "default", "1ms", "0.5ms".
std::string_view timer_choice_text(TimerChoice choice);

// The choice named exactly by the text (case-sensitive, no trimming).
std::optional<TimerChoice> parse_timer_choice(std::string_view text);

// The request in 100-nanosecond units: 0 (none), 10000, 5000.
std::uint32_t timer_choice_units(TimerChoice choice);

// The native timer request, NtSetTimerResolution, behind an interface so that
// a simulated machine can stand in for Windows.
class TimerResolutionApi {
 public:
  virtual ~TimerResolutionApi() = default;

  // One NtSetTimerResolution(desired, set, &current) with the entry point
  // resolved afresh: its NTSTATUS, or nothing when ntdll or the entry point
  // cannot be found.
  virtual std::optional<std::int32_t> nt_set_timer_resolution(std::uint32_t desired_100ns, bool set) = 0;
};

// Withdraws the program's request; what Windows answers does not matter.
void release_timer_resolution(TimerResolutionApi& api);

// True when the choice is in force. The earlier request is always withdrawn
// first, so the program never holds more than one.
bool set_timer_resolution(TimerResolutionApi& api, TimerChoice choice);

}  // namespace tarvex::engine
