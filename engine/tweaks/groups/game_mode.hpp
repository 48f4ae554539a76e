#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The game_mode group: Windows Game Mode on, Game Bar capture, start panel,
// overlay and pop-up notifications off, for the current user (HKCU only).
std::vector<RegTweak> game_mode_items();
bool game_mode_needs_admin();

}  // namespace tarvex::engine
