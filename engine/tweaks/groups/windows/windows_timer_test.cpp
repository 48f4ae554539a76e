#include "engine/tweaks/groups/windows/windows_timer.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

// STATUS_TIMER_RESOLUTION_NOT_SET: Windows' answer to a withdrawal when the
// process holds no request.
constexpr std::int32_t k_status_not_set = static_cast<std::int32_t>(0xC0000245u);

TEST(WindowsTimer, SetAndReleaseRoundTrip) {
  WindowsTimer windows;
  EXPECT_TRUE(set_timer_resolution(windows, TimerChoice::OneMs));
  EXPECT_TRUE(set_timer_resolution(windows, TimerChoice::HalfMs));
  // Exactly one request is held: the first withdrawal succeeds, a second one
  // finds nothing to withdraw.
  EXPECT_EQ(windows.nt_set_timer_resolution(0, false), 0);
  EXPECT_EQ(windows.nt_set_timer_resolution(0, false), k_status_not_set);

  EXPECT_TRUE(set_timer_resolution(windows, TimerChoice::OneMs));
  EXPECT_TRUE(set_timer_resolution(windows, TimerChoice::Default));
  EXPECT_EQ(windows.nt_set_timer_resolution(0, false), k_status_not_set);
  release_timer_resolution(windows);
}

}  // namespace
}  // namespace tarvex::engine
