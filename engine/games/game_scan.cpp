/*
 * Keeps a GameScan current: a refresh reuses the stored games while they are young enough, and
 * otherwise runs a full scan stamped with the caller's time.
 */
#include "engine/games/game_scan.hpp"

#include <chrono>

#include "engine/games/detect.hpp"

namespace tarvex::engine {

void rescan_games(GameScan& scan, GameFs& fs, const GameRoots& roots, std::uint64_t now) {
  scan.games = scan_games(fs, roots);
  scan.scanned_at = now;
}

bool refresh_games_if_stale(GameScan& scan, GameFs& fs, const GameRoots& roots, std::uint64_t now) {
  if (scan.scanned_at) {
    // Without the comparison, a clock behind the stored time would wrap the unsigned difference to
    // a huge age and force a scan.
    const std::uint64_t age = now >= *scan.scanned_at ? now - *scan.scanned_at : 0;
    if (age < k_game_scan_max_age_seconds) return false;
  }
  rescan_games(scan, fs, roots, now);
  return true;
}

std::uint64_t unix_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

}  // namespace tarvex::engine
