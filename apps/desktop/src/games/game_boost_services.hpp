#pragma once

#include <optional>
#include <string>

#include "engine/tweaks/host/host.hpp"

// What the back end asks of the automatic boost and the tray text. Until
// those are built, both answer as if no game were active and change nothing.
namespace tarvex::app::games {

// "Tarvex — {game}" while a preset is active.
std::optional<std::string> boost_tooltip_text();

// One step of automatic game boosting.
void auto_boost_tick(engine::Host& host);

}  // namespace tarvex::app::games
