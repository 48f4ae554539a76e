/*
 * Gathers the boost's rule, the process outcomes and the last revert count into one value and
 * turns it into JSON for the page. build_process_status copies the three from the session and
 * hands them to process_status_of, which works on its arguments alone. refresh_process_status runs
 * the tuning before it reads, so the status can reflect that pass. Missing values become null, so
 * the JSON has the same members with or without a rule.
 */
#include "apps/desktop/src/games/process_status.hpp"

#include "engine/common/utf8.hpp"

namespace tarvex::app::games {
namespace {

using json::Json;

template <class T, class Convert>
Json or_null(const std::optional<T>& value, Convert convert) {
  return value ? Json(convert(*value)) : Json(nullptr);
}

template <class T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::string_view priority_json_word(engine::PriorityClass priority) {
  switch (priority) {
    case engine::PriorityClass::Idle: return "idle";
    case engine::PriorityClass::BelowNormal: return "below_normal";
    case engine::PriorityClass::Normal: return "normal";
    case engine::PriorityClass::AboveNormal: return "above_normal";
    case engine::PriorityClass::High: return "high";
    case engine::PriorityClass::Realtime: return "realtime";
  }
  // Reached only by a value outside the cases above; with no default label, a compiler can warn
  // when a new enumerator has no case.
  return "normal";
}

std::string_view outcome_word(engine::OutcomeKind kind) {
  switch (kind) {
    case engine::OutcomeKind::Tuned: return "tuned";
    case engine::OutcomeKind::Waiting: return "waiting";
    case engine::OutcomeKind::Failed: return "failed";
  }
  return "waiting";
}

ProcessStatus process_status_of(const std::optional<GameBoostRule>& rule,
                                const std::vector<engine::ProcessOutcome>& outcomes,
                                std::optional<std::uint64_t> restored) {
  ProcessStatus status;
  status.restored = restored;
  // No count and a count of zero differ: nullopt gives false, 0 gives true, 2 gives false. Both
  // fields are set before the return below, so the last stop shows even without a rule.
  status.already_reverted = restored && *restored == 0;
  if (!rule) return status;
  status.game = rule->game;
  status.exe = rule->exe;
  status.priority = rule->priority;
  status.network = rule->network;
  status.adapter = rule->adapter;
  // Stands when no outcome matches the rule's exe; pid and reason then stay empty.
  status.state = engine::OutcomeKind::Waiting;
  for (const engine::ProcessOutcome& outcome : outcomes) {
    if (!iequals_ascii(outcome.exe, rule->exe)) continue;
    status.state = outcome.kind;
    status.pid = outcome.pid;
    status.reason = outcome.message;
    break;
  }
  return status;
}

ProcessStatus build_process_status() {
  const std::optional<GameBoostRule> rule = active_game_rule_copy();
  const std::vector<engine::ProcessOutcome> outcomes = game_process_results_copy();
  const std::optional<std::uint64_t> restored = last_game_revert_copy();
  return process_status_of(rule, outcomes, restored);
}

ProcessStatus refresh_process_status(engine::Host& host) {
  (void)tune_game_processes(host);
  return build_process_status();
}

json::Json process_status_json(const ProcessStatus& status) {
  return Json{{"game", or_null(status.game)},
              {"exe", or_null(status.exe)},
              {"priority", or_null(status.priority, priority_json_word)},
              {"network", or_null(status.network)},
              {"adapter", or_null(status.adapter)},
              {"state", or_null(status.state, outcome_word)},
              {"pid", or_null(status.pid)},
              {"reason", or_null(status.reason)},
              {"restored", or_null(status.restored)},
              {"alreadyReverted", status.already_reverted}};
}

}  // namespace tarvex::app::games
