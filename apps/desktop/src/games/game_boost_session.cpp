#include "apps/desktop/src/games/game_boost_session.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "engine/common/utf8.hpp"

namespace tarvex::app::games {
namespace {

constexpr std::size_t k_max_exe_bytes = 260;

constexpr std::array<std::string_view, 3> k_aggressive_genres{"competitive_fps", "battle_royale", "moba"};

// Each piece of boost state behind its own lock; no two are held together.
struct SessionState {
  std::mutex rule_lock;
  std::optional<GameBoostRule> rule;
  std::mutex results_lock;
  std::vector<engine::ProcessOutcome> results;
  std::mutex revert_lock;
  std::optional<std::uint64_t> last_revert;
  std::mutex held_lock;
  std::vector<engine::GroupId> held;
};

SessionState& session() {
  static SessionState state;
  return state;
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
  replace_under(state.rule_lock, state.rule, std::optional<GameBoostRule>(std::move(rule)));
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
  const std::optional<GameBoostRule> rule = active_game_rule_copy();
  std::vector<engine::ProcessRule> rules;
  if (rule) rules.push_back(engine::ProcessRule{rule->exe, rule->priority, std::nullopt});
  std::vector<engine::ProcessOutcome> outcomes = engine::apply_process_tuning(host, rules);
  SessionState& state = session();
  replace_under(state.results_lock, state.results, outcomes);
  return outcomes;
}

std::uint64_t end_game_tuning(engine::Host& host) {
  const bool had_rule = active_game_rule_copy().has_value();
  const std::uint64_t restored = engine::restore_process_tuning(host);
  SessionState& state = session();
  replace_under(state.rule_lock, state.rule, {});
  replace_under(state.results_lock, state.results, {});
  replace_under(state.revert_lock, state.last_revert, had_rule ? std::optional(restored) : std::nullopt);
  return restored;
}

std::vector<engine::GroupId> boost_held_groups() {
  SessionState& state = session();
  return copy_under(state.held_lock, state.held);
}

}  // namespace tarvex::app::games
