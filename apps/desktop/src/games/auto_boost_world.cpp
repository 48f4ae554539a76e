/*
 * Connects the automatic boost's tick to the real system: the world built here is a set of
 * callbacks through which a tick reads state files, game lists and processes, then starts or ends
 * a boost. Several callbacks keep a reference to the host, which must outlive the world. The
 * lookups below turn a game id into an executable or a shown name.
 */
#include "apps/desktop/src/games/auto_boost.hpp"

#include <utility>

#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/game_command_texts.hpp"
#include "engine/common/bidi_isolate.hpp"
#include "engine/common/diagnostics.hpp"
#include "engine/games/process_tuning.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app::games {
namespace {

// The loaders used below return plain values without an error, so a failed read of these files can
// show only through this check.
constexpr engine::StateFile k_tick_files[] = {engine::StateFile::auto_boost, engine::StateFile::user_games,
                                              engine::StateFile::profile_book};

std::optional<std::string> active_preset_game() {
  std::optional<engine::ActiveProfile> active = engine::load_profile_book().active;
  if (!active) return std::nullopt;
  return std::move(active->game);
}

}  // namespace

AutoBoostWorld live_auto_boost_world(engine::Host& host) {
  AutoBoostWorld world;
  world.readable = [] { return engine::state_files_readable(k_tick_files); };
  world.armed = auto_boost_armed;
  world.active_game = active_preset_game;
  world.detected_games = [&host] { return scan_games_cached(host, false).games; };
  world.user_games = [] { return engine::load_user_games(); };
  world.running_exe = [&host](const std::vector<std::string>& names) { return engine::running_game_exe(host, names); };
  // The process list goes in as a callable, so processes are listed only if the stop check asks
  // for them.
  world.stop_holds = [&host](const ExeCandidate& candidate) {
    return user_stop_holds(candidate.id, [&] { return game_processes(host, candidate.exe); });
  };
  world.start_boost = [&host](const std::string& id) -> std::optional<std::string> {
    BoostStart started = start_automatic_boost(host, id);
    // True also for a start that was declined, which holds an empty optional: that passes on as
    // nothing and is not logged.
    if (started) return std::move(*started);
    // No one waits for the tick's answer: the log keeps why the boost did not start.
    engine::diagnostic_line("automatic boost: the start could not be recorded: " + started.error());
    return std::nullopt;
  };
  // A failed end may be dropped here: end_automatic_boost then keeps the automatic game id, so a
  // later tick can try again.
  world.end_boost = [&host] { (void)end_automatic_boost(host); };
  return world;
}

std::optional<std::string> tick_exe_of(engine::Host& host, std::string_view game) {
  for (ExeCandidate& candidate : tick_candidates(scan_games_cached(host, false).games, engine::load_user_games())) {
    if (candidate.id == game) return std::move(candidate.exe);
  }
  return std::nullopt;
}

std::string game_display_name(engine::Host& host, std::string_view id) {
  if (std::optional<engine::UserGame> user = engine::find_user_game(id)) return std::move(user->name);
  // The loop keeps the temporary scan alive, and that scan is a copy, so moving the name out
  // leaves the cache whole.
  for (engine::DetectedGame& game : scan_games_cached(host, false).games) {
    if (game.id == id) return std::move(game.name);
  }
  return std::string(id);
}

std::optional<std::string> boost_tooltip_text(engine::Host& host) {
  const std::optional<std::string> game = active_preset_game();
  if (!game) return std::nullopt;
  // Marks, not an isolate: the tray's tooltip draws isolates as boxes.
  return std::string(game_command_texts::tooltip_product) + game_command_texts::tooltip_separator +
         bidi_marked(game_display_name(host, *game));
}

}  // namespace tarvex::app::games
