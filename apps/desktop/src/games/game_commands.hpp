#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/games/game_library.hpp"
#include "engine/tweaks/host/host.hpp"

// The bodies of the game library's commands. Each answers the games status
// built afresh after its work, except the automatic-boost switch.
namespace tarvex::app::games {

// "unknown genre: {genre}" for a genre that is none of the eight ids, the
// Persian refusal of a path, name or duplicate; nothing stored then.
Result<engine::GamesStatus> add_game(engine::Host& host, std::string_view exe, std::optional<std::string_view> name,
                                     std::string_view genre);

// Ends the game's boost when its preset is the active one (the automatic
// game stays as it is), removes its preset and, for a user game, the game.
engine::GamesStatus remove_game(engine::Host& host, std::string_view id);

// Boosts the game; a boost started by hand is never ended by the tick. An
// unknown id answers the status unchanged; a start game-profiles.json could
// not record answers its error.
Result<engine::GamesStatus> activate_game(engine::Host& host, std::string_view id);

// Ends the running boost, whoever started it; the Persian error with the
// write's own when game-profiles.json could not record the end.
Result<engine::GamesStatus> stop_game_boost(engine::Host& host);

// Stores the switch; switching off ends the boost the tick started (also one
// whose start was under way), never one started by hand. Answers what
// auto.json reads afterwards, or the save's error (auto.json cannot be read,
// the write fails) with nothing else done.
Result<bool> set_auto_boost(engine::Host& host, bool on);

// Stores the game's preset with the preset groups among the texts, in table
// order; the active preset is not touched.
engine::GamesStatus set_game_profile(engine::Host& host, std::string_view id, const std::vector<std::string>& groups);

// Removes the game's preset (restoring its groups when it is the active one,
// but those the user's switches hold on).
engine::GamesStatus reset_game_profile(engine::Host& host, std::string_view id);

}  // namespace tarvex::app::games
