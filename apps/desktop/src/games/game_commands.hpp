#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/games/game_library.hpp"
#include "engine/tweaks/host/host.hpp"

// The bodies of the game library's commands. Each answers the games status
// built afresh after its work, except the automatic-boost switch. A command
// that finds a state file it decides by or answers from unreadable answers
// that read's error before it changes anything.
namespace tarvex::app::games {

// "unknown genre: {genre}" for a genre that is none of the eight ids, the
// Persian refusal of a path, name or duplicate, or the Persian sentence with
// the error of a list file or book that cannot be read; nothing stored then.
Result<engine::GamesStatus> add_game(engine::Host& host, std::string_view exe, std::optional<std::string_view> name,
                                     std::string_view genre);

// Ends the game's boost when it runs (the automatic game stays as it is),
// removes its preset and, for a user game, the game, in one hold of the
// switch lock: no automatic start can come between.
Result<engine::GamesStatus> remove_game(engine::Host& host, std::string_view id);

// Boosts the game; a boost started by hand is never ended by the tick. An
// unknown id answers the status unchanged; a start game-profiles.json could
// not record answers its error.
Result<engine::GamesStatus> activate_game(engine::Host& host, std::string_view id);

// Ends the running boost, whoever started it, and the automatic mode leaves
// the game alone while it runs in the process it runs in now; the Persian
// error with the write's own when game-profiles.json could not record the
// end, another with the read's error when a file the end decides by cannot
// be read (nothing ends then).
Result<engine::GamesStatus> stop_game_boost(engine::Host& host);

// Stores the switch; switching off ends the boost the tick started (also one
// whose start was under way), never one started by hand. Answers what
// auto.json reads afterwards, or with nothing else done the save's error
// (auto.json cannot be read, the write fails) or the read error of a file
// the end of the tick's boost decides by.
Result<bool> set_auto_boost(engine::Host& host, bool on);

// Stores the game's preset with the preset groups among the texts, in table
// order, when the game is listed (a game that is not changes nothing); the
// active preset is not touched.
Result<engine::GamesStatus> set_game_profile(engine::Host& host, std::string_view id,
                                             const std::vector<std::string>& groups);

// Removes the game's preset (restoring its groups when it is the active one,
// but those the user's switches hold on).
Result<engine::GamesStatus> reset_game_profile(engine::Host& host, std::string_view id);

}  // namespace tarvex::app::games
