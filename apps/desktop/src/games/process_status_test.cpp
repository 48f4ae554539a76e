/*
 * Checks process_status_of and its JSON form with rules, outcomes and counts passed in by hand, so
 * no session or host is needed. The tests cover the exact JSON text, the choice among several
 * outcomes, and the meaning of the revert count.
 */
#include "apps/desktop/src/games/process_status.hpp"

#include <gtest/gtest.h>

namespace tarvex::app::games {
namespace {

using engine::OutcomeKind;
using engine::PriorityClass;
using engine::ProcessOutcome;

// Fills the rule by position: game, exe, adapter, network, priority. Adapter and network are both
// text, so mixing up their order could still compile.
GameBoostRule rule_for(std::string exe, std::optional<std::string> adapter = std::nullopt) {
  return GameBoostRule{"steam:1172470", std::move(exe), std::move(adapter), "aggressive", PriorityClass::High};
}

TEST(ProcessStatus, WritesItsMembersInOrderWithNullsWithoutARule) {
  EXPECT_EQ(json::write_compact(process_status_json(process_status_of(std::nullopt, {}, std::nullopt))),
            R"({"game":null,"exe":null,"priority":null,"network":null,"adapter":null,"state":null,"pid":null,)"
            R"("reason":null,"restored":null,"alreadyReverted":false})");
  // The outcome's exe differs from the rule's only in case, so it matches, and the JSON keeps the
  // rule's spelling. A count of 2 leaves alreadyReverted false.
  const ProcessStatus tuned =
      process_status_of(rule_for("r5apex.exe", "0007"), {{"R5Apex.EXE", OutcomeKind::Tuned, 4711u, std::nullopt}}, 2u);
  EXPECT_EQ(json::write_compact(process_status_json(tuned)),
            R"({"game":"steam:1172470","exe":"r5apex.exe","priority":"high","network":"aggressive",)"
            R"("adapter":"0007","state":"tuned","pid":4711,"reason":null,"restored":2,"alreadyReverted":false})");
}

TEST(ProcessStatus, TakesTheFirstOutcomeOfTheRulesExeAndWaitsWithoutOne) {
  struct Row {
    const char* name;
    std::vector<ProcessOutcome> outcomes;
    std::optional<OutcomeKind> state;
    std::optional<std::uint32_t> pid;
    std::optional<std::string> reason;
  };
  // "game.exe.exe" rules out a match on the beginning of a name. The last row has a foreign
  // outcome first and a second match after the right one, so taking the first or the last entry
  // blindly would fail.
  const Row rows[] = {
      {"no outcome yet", {}, OutcomeKind::Waiting, {}, {}},
      {"another exe only", {{"other.exe", OutcomeKind::Tuned, 5u, {}}}, OutcomeKind::Waiting, {}, {}},
      {"longer name", {{"game.exe.exe", OutcomeKind::Tuned, 5u, {}}}, OutcomeKind::Waiting, {}, {}},
      {"waiting", {{"GAME.exe", OutcomeKind::Waiting, {}, {}}}, OutcomeKind::Waiting, {}, {}},
      {"failed", {{"game.exe", OutcomeKind::Failed, {}, "access denied"}}, OutcomeKind::Failed, {}, "access denied"},
      {"first match wins",
       {{"other.exe", OutcomeKind::Failed, {}, "x"}, {"game.exe", OutcomeKind::Tuned, 9u, {}},
        {"game.exe", OutcomeKind::Failed, {}, "y"}},
       OutcomeKind::Tuned, 9u, {}},
  };
  for (const Row& row : rows) {
    const ProcessStatus status = process_status_of(rule_for("game.exe"), row.outcomes, std::nullopt);
    EXPECT_EQ(status.state, row.state) << row.name;
    EXPECT_EQ(status.pid, row.pid) << row.name;
    EXPECT_EQ(status.reason, row.reason) << row.name;
    // The rule's own fields must come through whatever the outcome is.
    EXPECT_EQ(status.priority, PriorityClass::High) << row.name;
    EXPECT_EQ(status.adapter, std::nullopt) << row.name;
  }
}

TEST(ProcessStatus, AlreadyRevertedOnlyWhenTheLastStopPutNothingBack) {
  // The missing count must stay missing in restored rather than turn into 0, which would read as
  // already reverted.
  const std::optional<std::uint64_t> counts[] = {std::nullopt, 0u, 1u};
  const bool reverted[] = {false, true, false};
  for (std::size_t i = 0; i < 3; ++i) {
    const ProcessStatus status = process_status_of(std::nullopt, {}, counts[i]);
    EXPECT_EQ(status.restored, counts[i]);
    EXPECT_EQ(status.already_reverted, reverted[i]) << i;
  }
}

}  // namespace
}  // namespace tarvex::app::games
