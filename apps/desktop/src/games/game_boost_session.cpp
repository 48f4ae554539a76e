#include "apps/desktop/src/games/game_boost_session.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "apps/desktop/src/commands/switch_lock.hpp"
#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/utf8.hpp"
#include "engine/games/game_fs.hpp"
#include "engine/games/game_roots.hpp"
#include "engine/games/preset_groups.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"

namespace tarvex::app::games {
namespace {

constexpr std::size_t k_max_exe_bytes = 260;

constexpr std::array<std::string_view, 3> k_aggressive_genres{"competitive_fps", "battle_royale", "moba"};

// Each piece of boost state behind its own lock; no two are held together,
// but for a tuning pass asking under the process-tuning lock whether its rule
// is still the one set.
struct SessionState {
  std::mutex rule_lock;
  std::optional<GameBoostRule> rule;
  std::uint64_t rule_serial = 0;  // moves on with every set and clear of the rule
  std::mutex results_lock;
  std::vector<engine::ProcessOutcome> results;
  std::mutex revert_lock;
  std::optional<std::uint64_t> last_revert;
  std::mutex held_lock;
  std::vector<engine::GroupId> held;
  std::mutex hook_lock;
  std::function<void()> tuning_pass_hook;
};

SessionState& session() {
  static SessionState state;
  return state;
}

// The detected games, scanned under their lock.
struct ScanCache {
  std::mutex lock;
  engine::GameScan scan;
};

ScanCache& scan_cache() {
  static ScanCache cache;
  return cache;
}

template <class T>
void replace_under(std::mutex& lock, T& piece, T value) {
  const std::lock_guard guard(lock);
  piece = std::move(value);
}

template <class T>
T copy_under(std::mutex& lock, const T& piece) {
  const std::lock_guard guard(lock);
  return piece;
}

void set_boost_held_groups(std::vector<engine::GroupId> groups) {
  SessionState& state = session();
  replace_under(state.held_lock, state.held, std::move(groups));
}

// The state files a boost's start or end decides by beside prefs.json.
constexpr engine::StateFile k_boost_files[] = {engine::StateFile::profile_book, engine::StateFile::snapshot_store,
                                               engine::StateFile::pause_record};
// A start also applies the preset's power group, which reads the plan chosen.
constexpr engine::StateFile k_boost_start_files[] = {engine::StateFile::profile_book, engine::StateFile::snapshot_store,
                                                     engine::StateFile::pause_record, engine::StateFile::power_plan_pref};
// A reset touches neither the adapter nor the paused services.
constexpr engine::StateFile k_reset_files[] = {engine::StateFile::profile_book, engine::StateFile::snapshot_store};

// The groups the user's own switches hold on, from one read of prefs.json,
// once the other files the step decides by are known to read: putting a
// preset back leaves these applied, as the dashboard shows them. Any read's
// error otherwise, before anything changes.
Result<std::vector<engine::GroupId>> switched_on_groups(std::span<const engine::StateFile> files) {
  const engine::StateFileRead<GroupPrefs> prefs = load_group_prefs_for_change();
  if (prefs.state == engine::StateFileState::ReadFailed) return Error{prefs.error};
  if (Status readable = engine::state_files_readable(files); !readable) return Error{readable.error()};
  std::vector<engine::GroupId> ids;
  for (const engine::GroupId id : engine::k_all_groups) {
    if (prefs.value[id]) ids.push_back(id);
  }
  return ids;
}

// An adapter group the user switched on from the dashboard covers every
// adapter; a boost neither narrows it to one adapter nor reverts it.
bool holds_adapter(const std::vector<engine::GroupId>& switched_on) {
  return std::find(switched_on.begin(), switched_on.end(), engine::GroupId::adapter) != switched_on.end();
}

void restore_boost_adapter(engine::Host& host, const std::vector<engine::GroupId>& switched_on) {
  if (!holds_adapter(switched_on)) engine::restore_group(host, engine::group_id_text(engine::GroupId::adapter));
}

enum class Starter { User, Automatic };

// Decided again under the switch lock, since the tick read its world earlier:
// the mode is still armed, no boost runs that it did not start, and no stop
// the user made of the game holds.
bool automatic_start_wanted(engine::Host& host, const engine::ProfileBook& book, std::string_view game,
                            const std::optional<std::string>& exe_name) {
  if (!auto_boost_armed()) return false;
  if (book.active && !auto_boost_game_id()) return false;
  return !user_stop_holds(game, [&] {
    return exe_name ? game_processes(host, *exe_name) : std::vector<GameProcess>{};
  });
}

// The network group again with the genre's profile, its QoS policy naming
// the game's executable. True when it applied.
bool apply_network_profile(engine::Host& host, const std::optional<engine::Genre>& genre,
                           const std::optional<std::string>& exe_name) {
  const std::string_view network = engine::group_id_text(engine::GroupId::network);
  const std::span<const engine::GroupProfile> profiles = engine::group_profiles(network);
  if (profiles.empty()) return false;
  const std::string_view wanted =
      network_profile_for_genre(genre ? std::optional(engine::genre_id(*genre)) : std::nullopt);
  const auto chosen = std::find_if(profiles.begin(), profiles.end(),
                                   [&](const engine::GroupProfile& profile) { return profile.id == wanted; });
  const engine::GroupProfile& profile = chosen == profiles.end() ? profiles.front() : *chosen;
  return engine::apply_group_profile(host, network, profile,
                                     exe_name ? std::optional<std::string_view>(*exe_name) : std::nullopt);
}

// The first tunable adapter tuned; its subkey when that changed something.
std::optional<std::string> tune_first_adapter(engine::Host& host) {
  const std::optional<engine::NetworkAdapter> adapter = first_tunable_adapter(engine::list_network_adapters(host));
  if (!adapter || !engine::tune_adapter(host, adapter->subkey)) return std::nullopt;
  return adapter->subkey;
}

// The stop sequence, but the groups the switches hold on; the caller holds
// the switch lock. `former` is the preset it ended; without one, an error
// ended nothing.
engine::PresetEnd end_boost(engine::Host& host, const std::vector<engine::GroupId>& switched_on) {
  // The store and the book record the end before anything is put back:
  // either one that cannot record it keeps the whole boost running, as it
  // says.
  if (Status savable = engine::save_snapshot_store_again(); !savable) return {std::nullopt, std::move(savable)};
  engine::PresetEnd ended = engine::end_profile_recorded(host, switched_on);
  if (!ended.saved && !ended.former) return ended;
  (void)end_game_tuning(host);
  set_boost_held_groups({});
  restore_boost_adapter(host, switched_on);
  // A record that outlives the restore keeps its services stopped, as it says.
  (void)engine::restore_services_as_recorded(host);
  return ended;
}

// The stop sequence for the user, under the switch lock the caller holds: the
// automatic game goes, and the stop holds against the tick while the game
// runs in the processes it runs in now.
Status end_boost_for_user(engine::Host& host, const std::vector<engine::GroupId>& switched_on) {
  set_auto_boost_game(std::nullopt);
  engine::PresetEnd ended = end_boost(host, switched_on);
  if (ended.former) {
    const std::optional<std::string> exe = tick_exe_of(host, ended.former->game);
    hold_user_stop(UserStop{ended.former->game, exe ? game_processes(host, *exe) : std::vector<GameProcess>{}});
  }
  return std::move(ended.saved);
}

BoostStart start_boost(engine::Host& host, std::string_view game_id, Starter starter) {
  // The library is read under the lock: a removal takes the game off the
  // list within its hold, so no start can follow it with an older list.
  const auto lock = group_switch_lock();
  const Result<engine::GamesStatus> listed = build_games_status(host, false);
  if (!listed) return Error{listed.error()};
  const engine::GamesStatus& library = *listed;
  const auto game = std::find_if(library.games.begin(), library.games.end(),
                                 [&](const engine::Game& row) { return row.id == game_id; });
  if (game == library.games.end()) return std::optional<std::string>();
  const std::optional<std::string> exe = game->exe;
  const std::optional<engine::Genre> genre = game->genre;
  const std::string name = game->name;
  const std::vector<std::string> groups = game->groups;

  const Result<std::vector<engine::GroupId>> switched_on = switched_on_groups(k_boost_start_files);
  if (!switched_on) return Error{switched_on.error()};
  const Result<engine::ProfileBook> book = engine::read_profile_book();
  if (!book) return Error{book.error()};
  const std::optional<std::string> exe_name = exe ? exe_name_from_path(*exe) : std::nullopt;
  if (starter == Starter::Automatic && !automatic_start_wanted(host, *book, game_id, exe_name)) {
    return std::optional<std::string>();
  }
  // The start records its groups in the store: one that cannot be saved
  // refuses it before anything changes.
  if (Status store = engine::save_snapshot_store_again(); !store) return Error{store.error()};
  if (!book->profiles.contains(std::string(game_id))) {
    // Stored only if the game still has none when the book's lock is held:
    // a preset saved since the read stays.
    const engine::GameProfile preset =
        engine::make_game_profile(game_id, name, engine::group_texts(known_group_names(groups)));
    if (Status stored = engine::add_game_profile(preset); !stored) return Error{stored.error()};
  }
  const bool replaces_a_boost = book->active.has_value();
  const engine::PresetStart started = engine::activate_profile(host, game_id, *switched_on, tweaks_off_for_group);
  if (!started.saved) {
    // The book undid the start and ended the preset it replaced: the rest of
    // that boost ends with it, so nothing runs that no screen shows.
    if (replaces_a_boost) {
      (void)end_boost(host, *switched_on);
      set_auto_boost_game(std::nullopt);
    }
    return Error{started.saved.error()};
  }
  if (!started.active) return std::optional<std::string>();
  const engine::ActiveProfile& active = *started.active;
  set_auto_boost_game(starter == Starter::Automatic ? std::optional<std::string>(game_id) : std::nullopt);
  if (starter == Starter::User) drop_user_stop(game_id);
  // The activation restored the previous preset's groups, network among them.
  set_boost_held_groups({});

  const bool elevated = host.is_elevated();
  const std::vector<engine::GroupId> applied = engine::active_profile_groups(active);
  (void)end_game_tuning(host);
  restore_boost_adapter(host, *switched_on);

  std::optional<std::string> adapter;
  if (elevated) {
    std::vector<engine::GroupId> held;
    const bool network_applied = std::find(applied.begin(), applied.end(), engine::GroupId::network) != applied.end();
    if (network_applied && apply_network_profile(host, genre, exe_name)) held.push_back(engine::GroupId::network);
    if (!holds_adapter(*switched_on)) adapter = tune_first_adapter(host);
    if (adapter) held.push_back(engine::GroupId::adapter);
    set_boost_held_groups(std::move(held));
    (void)engine::pause_services(host);
  }

  if (exe_name) {
    const std::optional<std::string_view> genre_text =
        genre ? std::optional(engine::genre_id(*genre)) : std::nullopt;
    set_active_game_rule(GameBoostRule{std::string(game_id), *exe_name, adapter,
                                       std::string(network_profile_for_genre(genre_text)),
                                       elevated ? engine::PriorityClass::High : engine::PriorityClass::AboveNormal});
    (void)tune_game_processes(host);
  }
  return std::optional<std::string>(game_id);
}

}  // namespace

std::string_view network_profile_for_genre(std::optional<std::string_view> genre) {
  if (genre && std::find(k_aggressive_genres.begin(), k_aggressive_genres.end(), *genre) != k_aggressive_genres.end()) {
    return "aggressive";
  }
  return "balanced";
}

std::optional<std::string> exe_name_from_path(std::string_view path) {
  std::string_view piece;
  std::size_t end = path.size();
  while (end > 0 && piece.empty()) {
    const std::size_t separator = path.find_last_of("\\/", end - 1);
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    piece = path.substr(start, end - start);
    end = separator == std::string_view::npos ? 0 : separator;
  }
  if (piece.empty() || piece.size() > k_max_exe_bytes) return std::nullopt;
  if (piece.find(':') != std::string_view::npos) return std::nullopt;
  if (piece.size() < 4 || !iequals_ascii(piece.substr(piece.size() - 4), ".exe")) return std::nullopt;
  return std::string(piece);
}

std::vector<engine::GroupId> known_group_names(const std::vector<std::string>& texts) {
  std::vector<engine::GroupId> ids;
  for (const std::string& text : texts) {
    if (const std::optional<engine::GroupId> id = engine::parse_group_id(text)) ids.push_back(*id);
  }
  return ids;
}

std::optional<engine::NetworkAdapter> first_tunable_adapter(const std::vector<engine::NetworkAdapter>& adapters) {
  const auto it = std::find_if(adapters.begin(), adapters.end(),
                               [](const engine::NetworkAdapter& adapter) { return adapter.tunable; });
  if (it == adapters.end()) return std::nullopt;
  return *it;
}

void set_active_game_rule(GameBoostRule rule) {
  SessionState& state = session();
  {
    const std::lock_guard guard(state.rule_lock);
    state.rule = std::move(rule);
    ++state.rule_serial;
  }
  replace_under(state.results_lock, state.results, {});
  replace_under(state.revert_lock, state.last_revert, {});
}

std::optional<GameBoostRule> active_game_rule_copy() {
  SessionState& state = session();
  return copy_under(state.rule_lock, state.rule);
}

std::vector<engine::ProcessOutcome> game_process_results_copy() {
  SessionState& state = session();
  return copy_under(state.results_lock, state.results);
}

std::optional<std::uint64_t> last_game_revert_copy() {
  SessionState& state = session();
  return copy_under(state.revert_lock, state.last_revert);
}

std::vector<engine::ProcessOutcome> tune_game_processes(engine::Host& host) {
  SessionState& state = session();
  std::optional<GameBoostRule> rule;
  std::uint64_t serial = 0;
  {
    const std::lock_guard guard(state.rule_lock);
    rule = state.rule;
    serial = state.rule_serial;
  }
  if (const std::function<void()> hook = copy_under(state.hook_lock, state.tuning_pass_hook)) hook();
  std::vector<engine::ProcessRule> rules;
  if (rule) rules.push_back(engine::ProcessRule{rule->exe, rule->priority, std::nullopt});
  // Asked under the process-tuning lock, which end_game_tuning's restore takes
  // only after clearing the rule: the pass tunes before that restore, or not.
  bool current = true;
  const auto still_current = [&] {
    const std::lock_guard guard(state.rule_lock);
    current = state.rule_serial == serial;
    return current;
  };
  std::vector<engine::ProcessOutcome> outcomes = engine::apply_process_tuning(host, rules, still_current);
  if (current) replace_under(state.results_lock, state.results, outcomes);
  return outcomes;
}

std::uint64_t end_game_tuning(engine::Host& host) {
  SessionState& state = session();
  bool had_rule = false;
  {
    const std::lock_guard guard(state.rule_lock);
    had_rule = state.rule.has_value();
    state.rule.reset();
    ++state.rule_serial;
  }
  const std::uint64_t restored = engine::restore_process_tuning(host);
  replace_under(state.results_lock, state.results, {});
  replace_under(state.revert_lock, state.last_revert, had_rule ? std::optional(restored) : std::nullopt);
  return restored;
}

engine::GameScan scan_games_cached(engine::Host& host, bool rescan) {
  ScanCache& cache = scan_cache();
  const std::lock_guard lock(cache.lock);
  const engine::GameRoots roots = engine::game_roots(host);
  const std::uint64_t now = engine::unix_now();
  engine::RealGameFs fs;
  if (rescan) {
    engine::rescan_games(cache.scan, fs, roots, now);
  } else {
    (void)engine::refresh_games_if_stale(cache.scan, fs, roots, now);
  }
  return cache.scan;
}

Result<engine::GamesStatus> build_games_status(engine::Host& host, bool rescan) {
  const engine::GameScan scan = scan_games_cached(host, rescan);
  const Result<std::vector<engine::UserGame>> user_games = engine::read_user_games();
  if (!user_games) return Error{user_games.error()};
  const Result<engine::ProfileBook> book = engine::read_profile_book();
  if (!book) return Error{book.error()};
  const bool elevated = host.is_elevated();
  std::optional<std::int64_t> scanned_at;
  if (scan.scanned_at) scanned_at = static_cast<std::int64_t>(*scan.scanned_at);
  return engine::build_game_library(scanned_at, scan.games, *user_games, *book, elevated);
}

void set_tuning_pass_hook(std::function<void()> hook) {
  SessionState& state = session();
  replace_under(state.hook_lock, state.tuning_pass_hook, std::move(hook));
}

BoostStart start_game_boost(engine::Host& host, std::string_view game) {
  return start_boost(host, game, Starter::User);
}

BoostStart start_automatic_boost(engine::Host& host, std::string_view game) {
  return start_boost(host, game, Starter::Automatic);
}

Status boost_end_readable() {
  const Result<std::vector<engine::GroupId>> switched_on = switched_on_groups(k_boost_files);
  if (!switched_on) return Error{switched_on.error()};
  return {};
}

Status boost_end_recordable() {
  if (Status readable = boost_end_readable(); !readable) return readable;
  if (Status store = engine::save_snapshot_store_again(); !store) return store;
  return engine::save_profile_book_again();
}

Status end_game_boost(engine::Host& host) {
  const auto lock = group_switch_lock();
  const Result<std::vector<engine::GroupId>> switched_on = switched_on_groups(k_boost_files);
  if (!switched_on) return Error{switched_on.error()};
  return std::move(end_boost(host, *switched_on).saved);
}

Status end_game_boost_by_user(engine::Host& host) {
  const auto lock = group_switch_lock();
  return end_game_boost_by_user_locked(host);
}

Status end_game_boost_by_user_locked(engine::Host& host) {
  const Result<std::vector<engine::GroupId>> switched_on = switched_on_groups(k_boost_files);
  if (!switched_on) return Error{switched_on.error()};
  return end_boost_for_user(host, *switched_on);
}

void release_boost_held_groups(const std::vector<engine::GroupId>& ids) {
  SessionState& state = session();
  const auto released = [&](engine::GroupId id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  bool adapter = false;
  {
    const std::lock_guard guard(state.held_lock);
    adapter = released(engine::GroupId::adapter) &&
              std::find(state.held.begin(), state.held.end(), engine::GroupId::adapter) != state.held.end();
    std::erase_if(state.held, released);
  }
  // The tuning it names is put back with the group: the rule no longer holds it.
  if (adapter) {
    const std::lock_guard guard(state.rule_lock);
    if (state.rule) state.rule->adapter.reset();
  }
}

Status reset_game_preset(engine::Host& host, std::string_view game, RunningBoost running) {
  const auto lock = group_switch_lock();
  const bool ends_boost = running == RunningBoost::Ended;
  const Result<std::vector<engine::GroupId>> switched_on =
      switched_on_groups(ends_boost ? std::span<const engine::StateFile>(k_boost_files) : k_reset_files);
  if (!switched_on) return Error{switched_on.error()};
  const Result<engine::ProfileBook> book = engine::read_profile_book();
  if (!book) return Error{book.error()};
  // The boost runs while the book names its preset, and also after a reset
  // ended only the preset: the process rule still names the game.
  const std::optional<GameBoostRule> rule = active_game_rule_copy();
  const bool preset_runs = book->active && book->active->game == game;
  const bool boosted = preset_runs || (rule && rule->game == game);
  // Only what ends the game's boost puts groups back: the store is needed
  // then alone.
  const bool puts_groups_back = ends_boost ? boosted : preset_runs;
  // The game leaves the list first: a list that cannot be saved ends no
  // boost and keeps the preset, so the removal is whole or not done. The
  // store and the book are saved once before, so that neither can refuse
  // the rest once the list no longer names the game.
  if (puts_groups_back) {
    if (Status store = engine::save_snapshot_store_again(); !store) return store;
  }
  if (ends_boost) {
    if (Status book_saved = engine::save_profile_book_again(); !book_saved) return book_saved;
    if (const Result<bool> removed = engine::remove_user_game(game); !removed) return Error{removed.error()};
  }
  // A stop whose end the book could not record is recorded by the reset's save.
  if (ends_boost && boosted) (void)end_boost(host, *switched_on);
  return engine::reset_game_profile(host, game, *switched_on);
}

Result<bool> end_automatic_boost(engine::Host& host) {
  const auto lock = group_switch_lock();
  if (!auto_boost_game_id()) return false;
  const Result<std::vector<engine::GroupId>> switched_on = switched_on_groups(k_boost_files);
  if (!switched_on) return Error{switched_on.error()};
  // A boost whose end cannot be recorded runs on as the automatic one; the
  // next tick tries again.
  if (engine::PresetEnd ended = end_boost(host, *switched_on); !ended.saved) return Error{ended.saved.error()};
  set_auto_boost_game(std::nullopt);
  return true;
}

std::vector<engine::GroupId> boost_held_groups() {
  SessionState& state = session();
  return copy_under(state.held_lock, state.held);
}

void forget_game_boost_session() {
  SessionState& state = session();
  replace_under(state.rule_lock, state.rule, {});
  replace_under(state.results_lock, state.results, {});
  replace_under(state.revert_lock, state.last_revert, {});
  set_boost_held_groups({});
  engine::TunedProcesses& tuned = engine::process_tuning_originals();
  const std::lock_guard lock(tuned.lock);
  tuned.originals.clear();
}

}  // namespace tarvex::app::games
