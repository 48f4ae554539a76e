/*
 * Gives no tooltip text and leaves the host untouched on a tick.
 */
#include "apps/desktop/src/games/game_boost_services.hpp"

namespace tarvex::app::games {

std::optional<std::string> boost_tooltip_text() { return std::nullopt; }

void auto_boost_tick(engine::Host&) {}

}  // namespace tarvex::app::games
