#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/games/game_fs.hpp"
#include "engine/games/game_id.hpp"
#include "engine/games/game_roots.hpp"

namespace tarvex::engine {

// The games of the last scan and when it ran; the games cache keeps one.
struct GameScan {
  std::optional<std::uint64_t> scanned_at;  // Unix seconds; nothing before the first scan
  std::vector<DetectedGame> games;
  bool operator==(const GameScan&) const = default;
};

// A scan younger than this is reused.
inline constexpr std::uint64_t k_game_scan_max_age_seconds = 300;

// Scans and replaces the games and the time together.
void rescan_games(GameScan& scan, GameFs& fs, const GameRoots& roots, std::uint64_t now);

// Rescans unless the last scan is younger than 300 seconds; a clock set back
// before the last scan makes it count as fresh. True when it scanned.
bool refresh_games_if_stale(GameScan& scan, GameFs& fs, const GameRoots& roots, std::uint64_t now);

// Whole seconds since 1970-01-01 UTC; 0 when the clock is earlier.
std::uint64_t unix_now();

}  // namespace tarvex::engine
