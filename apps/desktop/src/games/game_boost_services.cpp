#include "apps/desktop/src/games/game_boost_services.hpp"

#include <utility>

#include "engine/games/profile_book.hpp"

namespace tarvex::app::games {

std::vector<engine::GroupId> held_profile_groups() { return engine::held_profile_groups(); }

std::optional<GameRule> active_game_rule_copy() { return std::nullopt; }

void tune_game_processes(engine::Host&) {}

void end_game_tuning(engine::Host&) {}

std::optional<std::string> deactivate_profile(engine::Host& host) {
  std::optional<engine::ActiveProfile> former = engine::deactivate_profile(host);
  if (!former) return std::nullopt;
  return std::move(former->game);
}

std::optional<std::string> boost_tooltip_text() { return std::nullopt; }

void auto_boost_tick(engine::Host&) {}

}  // namespace tarvex::app::games
