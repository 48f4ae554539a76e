#pragma once

#include "apps/desktop/src/app_context.hpp"
#include "engine/lighting/rgb_status.hpp"

namespace tarvex::app {

// The body of rgb_status: the lighting devices detected afresh over the
// context's platform, the controller asked only when `ask` is true. Always a
// record, never an error.
engine::RgbStatus rgb_status(AppContext& context, bool ask);

}  // namespace tarvex::app
