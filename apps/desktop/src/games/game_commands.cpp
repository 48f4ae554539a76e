/*
 * Runs the game library's commands as free functions that keep no state of their own; what they
 * change lives in the state files, the boost session and the host. A command checks first what
 * could make it fail, then changes something, then answers with a games status rebuilt from the
 * result, so the page sees what was stored and not what it asked for. Failures come back as error
 * texts, some wrapped in a Persian sentence that tells whether anything changed. Storing a preset
 * also holds the group switch lock, which keeps it in order with removals.
 */
#include "apps/desktop/src/games/game_commands.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "apps/desktop/src/commands/switch_lock.hpp"
#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/game_command_texts.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/common/bidi_isolate.hpp"
#include "engine/games/genre.hpp"
#include "engine/games/preset_groups.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app::games {
namespace {

// The files the games status is built from: a command that answers it reads
// them before it changes anything.
constexpr engine::StateFile k_status_files[] = {engine::StateFile::user_games, engine::StateFile::profile_book};

bool is_listed(const engine::GamesStatus& library, std::string_view id) {
  return std::any_of(library.games.begin(), library.games.end(), [&](const engine::Game& row) { return row.id == id; });
}

}  // namespace

Result<engine::GamesStatus> add_game(engine::Host& host, std::string_view exe, std::optional<std::string_view> name,
                                     std::string_view genre) {
  const std::optional<engine::Genre> parsed = engine::parse_genre(genre);
  // The match is exact: "Racing" is refused as "unknown genre: Racing", while "racing" passes.
  if (!parsed) return Error{game_command_texts::unknown_genre_prefix + std::string(genre)};
  // The list's own read is the add's; the answer needs the book too.
  constexpr engine::StateFile book[] = {engine::StateFile::profile_book};
  // Checked before the add, so that the sentence saying the list stayed untouched is true when the
  // book fails.
  if (Status readable = engine::state_files_readable(book); !readable) {
    return Error{game_command_texts::game_list_untouched + bidi_isolated(readable.error())};
  }
  const engine::AddedUserGame added = engine::add_user_game(exe, name, *parsed);
  // The add can fail in two ways: a refusal of the user's input has its own text, while a file
  // failure is wrapped below with the file's error.
  if (const auto* refused = std::get_if<engine::UserGameError>(&added)) {
    return Error{std::string(engine::add_game_error_text(*refused))};
  }
  if (const auto* failed = std::get_if<Error>(&added)) {
    return Error{game_command_texts::game_list_untouched + bidi_isolated(failed->text)};
  }
  return build_games_status(host, false);
}

Result<engine::GamesStatus> remove_game(engine::Host& host, std::string_view id) {
  if (Status readable = engine::state_files_readable(k_status_files); !readable) return Error{readable.error()};
  // Ended also stops a boost still running after its preset was reset; PresetOnly, used by the
  // reset below, would leave it running.
  if (Status removed = reset_game_preset(host, id, RunningBoost::Ended); !removed) return Error{removed.error()};
  return build_games_status(host, false);
}

Result<engine::GamesStatus> activate_game(engine::Host& host, std::string_view id) {
  const BoostStart started = start_game_boost(host, id);
  if (!started) return Error{game_command_texts::boost_start_failed + bidi_isolated(started.error())};
  return build_games_status(host, false);
}

Result<engine::GamesStatus> stop_game_boost(engine::Host& host) {
  Status readable = engine::state_files_readable(k_status_files);
  // Runs only when the status files could be read, so the first failure is the one answered. Up to
  // here nothing has ended; a failure after this gets the other sentence, about an end not saved.
  if (readable) readable = boost_end_recordable();
  if (!readable) return Error{game_command_texts::boost_not_ended + bidi_isolated(readable.error())};
  const Status ended = end_game_boost_by_user(host);
  if (!ended) return Error{game_command_texts::boost_end_not_saved + bidi_isolated(ended.error())};
  return build_games_status(host, false);
}

Result<bool> set_auto_boost(engine::Host& host, bool on) {
  // A switch-off must be able to end the boost the tick started.
  if (!on && auto_boost_game_id()) {
    // Must come before the save: otherwise auto.json could say off while the tick's boost runs on
    // with no way to record its end.
    if (Status recordable = boost_end_recordable(); !recordable) return Error{recordable.error()};
  }
  // Unsaved, the switch is not in force: the tick still reads the old one.
  const Status saved = save_auto_boost(on);
  if (!saved) return Error{saved.error()};
  // Called even if no automatic game was seen above, since a tick's start may have been under way
  // then. The switch is already stored, so the result of the end does not change the answer.
  if (!on) (void)end_automatic_boost(host);
  return auto_boost_switch();
}

Result<engine::GamesStatus> set_game_profile(engine::Host& host, std::string_view id,
                                             const std::vector<std::string>& groups) {
  if (Status readable = engine::state_files_readable(k_status_files); !readable) return Error{readable.error()};
  const std::string name = game_display_name(host, id);
  std::vector<std::string> known;
  // Texts that name no preset group drop out and the rest take table order: timer, power, unknown,
  // game_mode becomes game_mode, power.
  for (const engine::GroupId group : known_group_names(groups)) known.emplace_back(engine::group_id_text(group));
  {
    // A removal takes the game off the list within its hold of the switch
    // lock: read under it, the list never names a game just removed.
    const auto lock = group_switch_lock();
    Result<engine::GamesStatus> listed = build_games_status(host, false);
    if (!listed) return Error{listed.error()};
    // An unlisted id is no error: the status just built is the answer, and nothing is stored.
    if (!is_listed(*listed, id)) return std::move(*listed);
    // Still under the lock, so no removal can come between the check and the write and leave a
    // preset without its game.
    if (Status stored = engine::upsert_game_profile(engine::make_game_profile(id, name, known)); !stored) {
      return Error{stored.error()};
    }
  }
  // Built again because the status read under the lock predates the new preset.
  return build_games_status(host, false);
}

Result<engine::GamesStatus> reset_game_profile(engine::Host& host, std::string_view id) {
  if (Status readable = engine::state_files_readable(k_status_files); !readable) return Error{readable.error()};
  // The game's raised process priority, for one, stays until a stop or the game's removal.
  if (Status reset = reset_game_preset(host, id, RunningBoost::PresetOnly); !reset) return Error{reset.error()};
  return build_games_status(host, false);
}

}  // namespace tarvex::app::games
