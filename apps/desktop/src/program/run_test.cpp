#include "apps/desktop/src/program/run.hpp"

#include <gtest/gtest.h>

namespace tarvex::app {
namespace {

TEST(HandoffArgument, IsTheNoncePrefixWithExactlyThirtyTwoHexDigits) {
  const std::string digits = "0123456789abcdef0123456789abcdef";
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

}  // namespace
}  // namespace tarvex::app
