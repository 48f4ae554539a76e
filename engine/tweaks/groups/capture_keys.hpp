#pragma once

namespace tarvex::engine {

// The keys of the game capture settings, which both the game mode and the GPU
// groups write.
inline constexpr const char* k_game_config_store = "System\\GameConfigStore";
inline constexpr const char* k_game_dvr = "Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR";

}  // namespace tarvex::engine
