/*
 * Sets TARVEX_PICK_FILE for each row and checks that the picker answers its value unchanged, or
 * nothing.
 */
#include <gtest/gtest.h>

#include "apps/desktop/src/games/exe_picker.hpp"
#include "engine/test_support/scoped_env.hpp"

namespace tarvex::app::games {
namespace {

TEST(LinuxExePicker, AnswersThePathOfTarvexPickFileAndNothingWhenItIsEmptyOrUnset) {
  struct Row {
    std::optional<std::string> variable;
    std::optional<std::string> picked;
  };
  // The paths need not exist: the picker hands the text on, so spaces, backslashes and non-ASCII
  // letters must come through.
  const Row rows[] = {
      {"/games/Apex Legends/r5apex.exe", "/games/Apex Legends/r5apex.exe"},
      {"C:\\بازی‌ها\\game.exe", "C:\\بازی‌ها\\game.exe"},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    tarvex::testing::ScopedEnv pick{"TARVEX_PICK_FILE", row.variable};
    EXPECT_EQ(pick_game_exe(), row.picked) << row.variable.value_or("(unset)");
  }
}

}  // namespace
}  // namespace tarvex::app::games
