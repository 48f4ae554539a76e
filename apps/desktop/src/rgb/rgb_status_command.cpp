/*
 * Detects the lighting devices for the page, counting the memory size as known only when the
 * profile holds a figure above 0.
 */
#include "apps/desktop/src/rgb/rgb_status_command.hpp"

namespace tarvex::app {

engine::RgbStatus rgb_status(AppContext& context, bool ask) {
  const std::optional<std::uint64_t> ram_mb = context.device_profile().ram_mb;
  const bool memory_size_known = ram_mb && *ram_mb > 0;
  return engine::detect_rgb_devices({context.lighting, context.controller_probe, memory_size_known}, ask);
}

}  // namespace tarvex::app
