#pragma once

#include "engine/tweaks/groups/timer_resolution.hpp"

namespace tarvex::engine {

// The program's timer requests, made of ntdll's NtSetTimerResolution. Holds
// nothing: Windows keeps the request until it is withdrawn or the process ends.
class WindowsTimer final : public TimerResolutionApi {
 public:
  std::optional<std::int32_t> nt_set_timer_resolution(std::uint32_t desired_100ns, bool set) override;
};

}  // namespace tarvex::engine
