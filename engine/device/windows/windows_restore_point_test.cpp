/*
 * Follows a refused request under Wine from the call through the outcome to the message shown to
 * the user.
 */
#include "engine/device/windows/windows_restore_point.hpp"

#include <gtest/gtest.h>

#include "engine/test_support/windows/under_wine.hpp"

namespace tarvex::engine {
namespace {

// Wine's SRSetRestorePointW is a stub that answers FALSE with status 0.
TEST(WindowsRestorePoint, WineAnswersFailedWithItsCode) {
  if (!testing::under_wine()) GTEST_SKIP() << "would make a real restore point";
  WindowsRestorePoints windows;
  const auto outcome = make_restore_point(windows);
  // The FALSE result alone decides Failed: status 0 must not read as success here.
  EXPECT_EQ(outcome, (RestorePointOutcome{RestorePointKind::Failed, 0}));
  EXPECT_EQ(restore_point_message(outcome),
            "نقطهٔ بازگردانی ساخته نشد (کد 0). تغییرها انجام شدند و از داخل برنامه قابل بازگشت\u200cاند.");
}

}  // namespace
}  // namespace tarvex::engine
