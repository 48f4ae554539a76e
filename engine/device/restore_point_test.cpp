/*
 * Drives the restore point functions against a simulated machine that records requests and created
 * points. The tests cover the mapping from status to outcome to message, the exact wording, the
 * description that is sent and both length limits. No real restore point is made.
 */
#include "engine/device/restore_point.hpp"

#include <gtest/gtest.h>

#include "engine/common/utf8.hpp"
#include "engine/device/device_texts.hpp"
#include "engine/sim/sim_restore_point.hpp"

namespace tarvex::engine {
namespace {

TEST(RestorePoint, StatusMapsToOutcomeAndMessage) {
  struct Row {
    // Status the simulation is told to fail with; without one, the protection and elevation flags
    // decide.
    std::optional<std::uint32_t> forced;
    bool protection;
    bool elevated;
    RestorePointOutcome outcome;
    std::string message;
  };
  // Both texts spell the code in ASCII digits, which is how restore_point_message inserts it.
  const std::string failed0 =
      "نقطهٔ بازگردانی ساخته نشد (کد 0). تغییرها انجام شدند و از داخل برنامه قابل بازگشت\u200cاند.";
  const std::string failed1460 =
      "نقطهٔ بازگردانی ساخته نشد (کد 1460). تغییرها انجام شدند و از داخل برنامه قابل بازگشت\u200cاند.";
  // The forced rows leave both flags on, so the status alone leads to the outcome. The row with
  // status 0 shows that a refusal stays a failure even when its code is zero.
  const Row rows[] = {
      {std::nullopt, true, true, {RestorePointKind::Created, 0}, ""},
      {std::nullopt, false, true, {RestorePointKind::ProtectionOff, 1058}, device_texts::restore_protection_off},
      {std::nullopt, true, false, {RestorePointKind::NeedsAdmin, 5}, device_texts::restore_needs_admin},
      {1058, true, true, {RestorePointKind::ProtectionOff, 1058}, device_texts::restore_protection_off},
      {5, true, true, {RestorePointKind::NeedsAdmin, 5}, device_texts::restore_needs_admin},
      {0, true, true, {RestorePointKind::Failed, 0}, failed0},
      {1460, true, true, {RestorePointKind::Failed, 1460}, failed1460},
  };
  for (const auto& row : rows) {
    // A fresh simulation per row keeps the counts below from adding up across rows.
    SimRestorePoints sim;
    sim.set_failing(row.forced);
    sim.set_protection(row.protection);
    sim.set_elevated(row.elevated);
    const auto outcome = make_restore_point(sim);
    EXPECT_EQ(outcome, row.outcome) << static_cast<int>(row.outcome.kind);
    EXPECT_EQ(restore_point_message(outcome), row.message);
    EXPECT_EQ(sim.points().size(), row.outcome.kind == RestorePointKind::Created ? 1u : 0u);
    // Refused requests are recorded too, so this proves there is one attempt and no retry.
    EXPECT_EQ(sim.requests().size(), 1u);
  }
}

TEST(RestorePoint, MessagesKeepTheirExactTexts) {
  // The 7 must not show up in the text, since only Failed uses the code.
  EXPECT_EQ(restore_point_message(RestorePointKind::NeedsAdmin, 7),
            "نقطهٔ بازگردانی ساخته نشد: ویندوز برای این کار دسترسی مدیر می\u200cخواهد.");
  EXPECT_EQ(restore_point_message(RestorePointKind::ProtectionOff, 7),
            "نقطهٔ بازگردانی ساخته نشد: محافظت از سیستم (System Protection) روی درایو ویندوز خاموش است. "
            "تغییرها انجام شدند و از داخل برنامه قابل بازگشت\u200cاند.");
  // The largest 32-bit status has to print as unsigned, not as -1.
  EXPECT_EQ(restore_point_message(RestorePointKind::Failed, 4294967295u),
            "نقطهٔ بازگردانی ساخته نشد (کد 4294967295). تغییرها انجام شدند و از داخل برنامه قابل بازگشت\u200cاند.");
  EXPECT_EQ(restore_point_message(RestorePointKind::Created, 0), "");
}

TEST(RestorePoint, ProgramPointCarriesItsDescription) {
  SimRestorePoints sim;
  ASSERT_EQ(make_restore_point(sim).kind, RestorePointKind::Created);
  ASSERT_EQ(sim.points().size(), 1u);
  // The description is shorter than 64 characters, so it arrives uncut.
  EXPECT_EQ(sim.points()[0].description, "Tarvex — پیش از تغییر تنظیمات");
  EXPECT_EQ(sim.points()[0].sequence, 1);
  // A second call makes a second point with the next sequence number, so equal descriptions aren't
  // merged.
  ASSERT_EQ(make_restore_point(sim).kind, RestorePointKind::Created);
  EXPECT_EQ(sim.points()[1].sequence, 2);
}

TEST(RestorePoint, DescriptionsAreCut) {
  SimRestorePoints sim;
  // 300 letters of two UTF-8 bytes and one UTF-16 unit each.
  std::string long_text;
  // Makes 600 bytes; a cut that counted bytes would leave fewer than 255 letters.
  for (int i = 0; i < 300; ++i) long_text += "ب";
  (void)create_restore_point(sim, long_text);
  ASSERT_EQ(sim.requests().size(), 1u);
  EXPECT_EQ(sim.requests()[0].size(), 255u);
  // Compares the content as well, so the conversion to UTF-16 is checked along with the length.
  EXPECT_EQ(sim.requests()[0], std::u16string(255, u'\u0628'));

  // Characters outside the BMP take two units; the cut counts units.
  std::string wide;
  // 200 characters become 400 units, so the unit limit applies although the character count is
  // below 255.
  for (int i = 0; i < 200; ++i) wide += "😀";
  (void)create_restore_point(sim, wide);
  EXPECT_EQ(sim.requests()[1].size(), 255u);

  // A count beyond the end returns the whole text.
  EXPECT_EQ(first_characters("abc", 64), "abc");
  EXPECT_EQ(first_characters("abc", 2), "ab");
  EXPECT_EQ(first_characters("ابپ", 2), "اب");
  // Four-byte characters count as one each, so the cut falls right before the x.
  EXPECT_EQ(first_characters("😀😀x", 2), "😀😀");
  EXPECT_EQ(first_characters("", 3), "");
  EXPECT_EQ(first_characters("abc", 0), "");
  std::string seventy;
  for (int i = 0; i < 70; ++i) seventy += "پ";
  // 70 letters are cut to 64; each takes one UTF-16 unit, so the unit count equals the character
  // count.
  EXPECT_EQ(utf8_to_utf16(first_characters(seventy, 64)).size(), 64u);
}

}  // namespace
}  // namespace tarvex::engine
