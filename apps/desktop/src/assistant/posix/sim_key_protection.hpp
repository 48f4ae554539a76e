#pragma once

#include <memory>

#include "apps/desktop/src/assistant/key_protection.hpp"
#include "engine/sim/sim_host.hpp"

namespace tarvex::app {

// AES-256-GCM under a key kept in the simulated machine (made on first use,
// so it lives in the machine's file, not in the data folder's state files).
std::unique_ptr<KeyProtection> make_sim_key_protection(engine::SimHost& machine);

}  // namespace tarvex::app
