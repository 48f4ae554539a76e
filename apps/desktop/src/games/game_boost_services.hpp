#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/host/host.hpp"

// What the back end asks of the game boost. Until the games subsystem fills
// these in, every call but held_profile_groups and deactivate_profile (which
// work on the profile book) answers as if no game were active and changes nothing.
namespace tarvex::app::games {

// The game whose process a boost tunes.
struct GameRule {
  std::string game;  // game id
  std::string exe;   // executable file name
};

// The tracked groups the active game preset holds, in table order, read
// afresh; empty when no preset is active.
std::vector<engine::GroupId> held_profile_groups();

// A copy of the active process-tuning rule; nothing when no boost tunes a process.
std::optional<GameRule> active_game_rule_copy();

// Applies the active rule's priority and affinity again; nothing without a rule.
void tune_game_processes(engine::Host& host);

// Gives tuned game processes their former priority and affinity back and
// clears the rule. Never fails.
void end_game_tuning(engine::Host& host);

// Ends the active game preset, restoring its groups; answers the game id of
// the preset that was active.
std::optional<std::string> deactivate_profile(engine::Host& host);

// "Tarvex — {game}" while a preset is active.
std::optional<std::string> boost_tooltip_text();

// One step of automatic game boosting.
void auto_boost_tick(engine::Host& host);

}  // namespace tarvex::app::games
