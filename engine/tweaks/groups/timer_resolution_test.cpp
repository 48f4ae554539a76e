/*
 * Checks the choice table and the request sequence against a simulated timer that logs calls and
 * tracks the requests held. The cases cover the quit gate, replacing a request, the default
 * choice, and a native call that is missing or refused.
 */
#include "engine/tweaks/groups/timer_resolution.hpp"

#include <gtest/gtest.h>

#include "engine/common/quit_gate.hpp"
#include "engine/sim/sim_timer.hpp"

namespace tarvex::engine {
namespace {

using Call = SimTimer::Call;

TEST(TimerChoice, TextsUnitsAndParsing) {
  struct Row {
    std::string_view text;
    TimerChoice choice;
    std::uint32_t units;
  };
  const Row rows[] = {
      {"default", TimerChoice::Default, 0},
      {"1ms", TimerChoice::OneMs, 10000},
      {"0.5ms", TimerChoice::HalfMs, 5000},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(parse_timer_choice(row.text), row.choice) << row.text;
    EXPECT_EQ(timer_choice_text(row.choice), row.text);
    EXPECT_EQ(timer_choice_units(row.choice), row.units) << row.text;
  }
  // Near misses in case, spacing and suffix, which show that parsing neither folds nor trims.
  for (const std::string_view bad : {"", "Default", "1MS", " 1ms", "0.5", "2ms"}) {
    EXPECT_FALSE(parse_timer_choice(bad)) << bad;
  }
}

TEST(TimerResolution, AClosedQuitGateRefusesASetButNotTheRelease) {
  SimTimer timer;
  EXPECT_TRUE(set_timer_resolution(timer, TimerChoice::HalfMs));
  close_quit_gate();
  release_timer_resolution(timer);
  EXPECT_FALSE(set_timer_resolution(timer, TimerChoice::OneMs));
  // The gate lives outside the timer object, so it has to be reopened for the tests that follow in
  // the same process. The checks before this line are non-fatal, so a failed one still reaches it.
  reopen_quit_gate();
  EXPECT_TRUE(timer.requests().empty());
}

TEST(TimerResolution, SetWithdrawsTheEarlierRequestFirst) {
  SimTimer timer;
  EXPECT_TRUE(set_timer_resolution(timer, TimerChoice::OneMs));
  EXPECT_TRUE(set_timer_resolution(timer, TimerChoice::OneMs));
  EXPECT_EQ(timer.requests(), std::vector<std::uint32_t>{10000});
  // Repeating the same choice is not skipped: each set makes a withdrawal and a request, four
  // calls in all, and one request of 10000 remains.
  EXPECT_EQ(timer.calls(), (std::vector<Call>{{0, false}, {10000, true}, {0, false}, {10000, true}}));

  EXPECT_TRUE(set_timer_resolution(timer, TimerChoice::HalfMs));
  EXPECT_EQ(timer.requests(), std::vector<std::uint32_t>{5000});
  EXPECT_EQ(timer.resolution_in_force(), 5000u);

  release_timer_resolution(timer);
  EXPECT_TRUE(timer.requests().empty());
  EXPECT_EQ(timer.resolution_in_force(), SimTimer::k_base_resolution);
}

TEST(TimerResolution, DefaultReleasesAndCannotFail) {
  SimTimer timer;
  ASSERT_TRUE(set_timer_resolution(timer, TimerChoice::HalfMs));
  EXPECT_TRUE(set_timer_resolution(timer, TimerChoice::Default));
  EXPECT_TRUE(timer.requests().empty());
  // With no request held Windows answers a failure status, which is ignored.
  EXPECT_TRUE(set_timer_resolution(timer, TimerChoice::Default));

  // Even with the entry point missing, the default choice succeeds, because it makes only the
  // withdrawal and that result is discarded.
  timer.set_missing(true);
  EXPECT_TRUE(set_timer_resolution(timer, TimerChoice::Default));
  release_timer_resolution(timer);
}

TEST(TimerResolution, MissingEntryPointOrRefusalAnswersFalse) {
  SimTimer missing;
  missing.set_missing(true);
  EXPECT_FALSE(set_timer_resolution(missing, TimerChoice::OneMs));
  EXPECT_TRUE(missing.calls().empty());

  SimTimer refusing;
  // Places a request first, so the refused set has something to withdraw. Afterwards none is held:
  // a failed set does not bring the earlier choice back.
  ASSERT_TRUE(set_timer_resolution(refusing, TimerChoice::OneMs));
  refusing.set_failing(true);
  EXPECT_FALSE(set_timer_resolution(refusing, TimerChoice::HalfMs));
  // The earlier request was withdrawn before the refused one.
  EXPECT_TRUE(refusing.requests().empty());
}

}  // namespace
}  // namespace tarvex::engine
