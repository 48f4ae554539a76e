#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/src/games/game_boost_session.hpp"
#include "engine/games/process_tuning.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::app::games {

// What the page shows of the running boost's process: the rule's fields, the
// state of the process it tunes, and what the last stop put back.
struct ProcessStatus {
  std::optional<std::string> game;
  std::optional<std::string> exe;
  std::optional<engine::PriorityClass> priority;
  std::optional<std::string> network;
  std::optional<std::string> adapter;
  std::optional<engine::OutcomeKind> state;
  std::optional<std::uint32_t> pid;
  std::optional<std::string> reason;
  std::optional<std::uint64_t> restored;
  bool already_reverted = false;
  bool operator==(const ProcessStatus&) const = default;
};

// The JSON word of a priority class ("above_normal") and of an outcome ("tuned").
std::string_view priority_json_word(engine::PriorityClass priority);
std::string_view outcome_word(engine::OutcomeKind kind);

// The status from a rule, the latest outcomes and the revert count: the
// outcome whose exe matches the rule's (ASCII case ignored), else waiting.
ProcessStatus process_status_of(const std::optional<GameBoostRule>& rule,
                                const std::vector<engine::ProcessOutcome>& outcomes,
                                std::optional<std::uint64_t> restored);

// The session's state as it stands, each piece read under its own lock.
ProcessStatus build_process_status();

// Hands the rule to the process tuning once more, then builds the status.
ProcessStatus refresh_process_status(engine::Host& host);

// Members game, exe, priority, network, adapter, state, pid, reason,
// restored, alreadyReverted, in this order.
json::Json process_status_json(const ProcessStatus& status);

}  // namespace tarvex::app::games
