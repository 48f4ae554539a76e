/*
 * Checks how a start recognises a hand-off argument and how the elevated copy decides whether to
 * take the single-instance guard. The argument rules run over literal strings, and a lambda stands
 * in for the real wait, so the failed wait is tested without waiting 60 seconds.
 */
#include "apps/desktop/src/program/run.hpp"

#include <gtest/gtest.h>

namespace tarvex::app {
namespace {

TEST(HandoffArgument, IsTheNoncePrefixWithExactlyThirtyTwoHexDigits) {
  const std::string digits = "0123456789abcdef0123456789abcdef";
  // The refused rows each break one rule, such as 31 digits, 33 digits, a g among the digits or a
  // capital in the prefix. The row ending in \xC3\xA9 has 30 digits and one two-byte character: 18
  // + 30 + 2 gives the right 50 bytes, so the length alone cannot refuse it.
  const std::pair<std::string, bool> rows[] = {
      {"--elevation-nonce=" + digits, true},
      {"--elevation-nonce=0123456789ABCDEF0123456789ABCDEF", true},
      {"--elevation-nonce=" + digits.substr(1), false},
      {"--elevation-nonce=" + digits + "0", false},
      {"--elevation-nonce=0123456789abcdeg0123456789abcdef", false},
      {"--elevation-nonce " + digits, false},
      {"--elevation-nonce=0123456789abcdef0123456789abcd\xC3\xA9", false},
      {"--Elevation-nonce=" + digits, false},
      {"--elevation-nonce=", false},
      {"", false},
  };
  for (const auto& [arg, expected] : rows) EXPECT_EQ(is_handoff_argument(arg), expected) << arg;
}

TEST(HandoffArgument, AnyArgumentMayCarryIt) {
  const std::string handoff = "--elevation-nonce=0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(started_for_elevation_handoff({"tarvex", "--elevated-relaunch", handoff}));
  EXPECT_TRUE(started_for_elevation_handoff({handoff}));
  EXPECT_FALSE(started_for_elevation_handoff({"tarvex", "--elevated-relaunch"}));
  EXPECT_FALSE(started_for_elevation_handoff({}));
}

TEST(HandoffGuard, TheElevatedCopyTakesTheGuardOnlyOnceTheOtherInstanceHasEnded) {
  for (const bool freed : {true, false}) {
    std::vector<std::string> log;
    const bool taken = join_guard_after_handoff([freed] { return freed; },
                                                [&log](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(taken, freed);
    if (freed) {
      EXPECT_TRUE(log.empty());
    } else {
      // Taking the guard now would hand this start to an instance about to end.
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0], "elevation: hand-off: the instance that asked for elevation still runs after 60 s; "
                        "this copy runs without the single-instance guard");
    }
  }
}

}  // namespace
}  // namespace tarvex::app
