#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex::engine {

// Where a game comes from, in this order.
enum class GameSource { steam, epic, standalone, user };

// The word JSON writes for a source.
std::string_view game_source_word(GameSource source);

// The text that names a game everywhere: profile book keys, the active preset,
// the automatic boost, the page. Its prefix tells the source; ids compare as
// exact texts.
using GameId = std::string;

inline constexpr std::string_view k_steam_prefix = "steam:";
inline constexpr std::string_view k_epic_prefix = "epic:";
inline constexpr std::string_view k_local_prefix = "local:";
inline constexpr std::string_view k_user_prefix = "user:";

GameId steam_game_id(std::string_view app_id);
GameId epic_game_id(std::string_view app_name);
GameId local_game_id(std::string_view slug);

// "user:" and 16 lower-case hex digits of the FNV-1a 64 hash of the path's
// UTF-8 after full Unicode lower-casing, so the same executable written in
// another letter case keeps its id.
GameId user_game_id(std::string_view exe_path);

std::uint64_t fnv1a_64(std::string_view bytes);

// One installation found by detection; detection never makes `user`.
struct DetectedGame {
  GameId id;
  std::string name;
  std::string install_dir;  // may be empty
  std::optional<std::string> exe;
  GameSource source = GameSource::steam;
  bool operator==(const DetectedGame&) const = default;
};

}  // namespace tarvex::engine
