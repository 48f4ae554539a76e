/*
 * Passes one timer request to ntdll and returns its raw status, or nothing without the export; the
 * resolution Windows reports back is dropped.
 */
#include "engine/tweaks/groups/windows/windows_timer.hpp"

#include "engine/tweaks/groups/windows/nt_native.hpp"

namespace tarvex::engine {

std::optional<std::int32_t> WindowsTimer::nt_set_timer_resolution(std::uint32_t desired_100ns, bool set) {
  const auto call = nt::ntdll_export<nt::NtSetTimerResolutionFn>("NtSetTimerResolution");
  if (call == nullptr) return std::nullopt;
  ULONG current = 0;
  return call(desired_100ns, set ? TRUE : FALSE, &current);
}

}  // namespace tarvex::engine
