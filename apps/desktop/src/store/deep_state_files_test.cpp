/*
 * Puts one very deeply nested record under the name of each state file in a table and runs that
 * file's loader on a small stack. Each row pairs a file name with a check that the loader answered
 * its default, so a loader that recursed once per level would run out of stack instead of passing.
 * A state file with a new loader needs a row of its own to be covered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "apps/desktop/src/assistant/assistant_settings.hpp"
#include "apps/desktop/src/store/elevation_request.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "apps/desktop/src/test_support/assistant_fixture.hpp"
#include "engine/cleaner/disk_cleaner.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/small_stack.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app {
namespace {

using DeepStateFiles = testing::AssistantFixture;

// A record whose one member nests `levels` arrays: a damaged file as a new
// user could meet it, read on a small stack so a tree built that deep and torn
// down recursively overflows at once.
std::string deep_record(std::size_t levels) {
  // The brackets balance, so only the depth is unusual: deep_record(2) gives {"on":[[]]}.
  return "{\"on\":" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST_F(DeepStateFiles, EveryStateFileNestedTooDeepReadsAsItsDefault) {
  const struct {
    const char* name;
    // Does the load and judges it in one call, because the default differs by file: an empty
    // optional, a default-constructed value, an empty list or the Unreadable state.
    std::function<bool()> reads_as_default;
  } rows[] = {
      {"prefs.json", [] { return load_group_prefs() == GroupPrefs{}; }},
      {"timer.json", [] { return !load_timer_pref(); }},
      {"apps.json", [] { return !load_apps_pref(); }},
      {"auto.json", [] { return !load_auto_boost(); }},
      {"power-plan.json", [] { return !load_power_plan_pref(); }},
      {"restore.json", [] { return !load_restore_day(); }},
      {"startup.json", [] { return !load_startup(); }},
      {"tweaks-off.json", [] { return !load_tweaks_off(); }},
      {"elevation.json", [] { return !take_elevation_request("0123456789abcdef0123456789abcdef"); }},
      {"tweaks-snapshot.json",
       [] { return engine::read_snapshot_file().state == engine::SnapshotFileState::Unreadable; }},
      {"cleaner-snapshot.json", [] { return engine::load_clean_record().empty(); }},
      {"cleaner-last.json", [] { return !engine::load_last_clean(); }},
      {"disk-clean-last.json", [] { return !engine::load_last_disk_clean(); }},
      {"game-profiles.json", [] { return engine::load_profile_book() == engine::ProfileBook{}; }},
      {"user-games.json", [] { return engine::load_user_games().empty(); }},
      {"assistant.json", [this] { return load_assistant_settings(protection()).value() == AssistantSettings{}; }},
      {"sim-machine.json",
       [this] {
         // The damaged file must yield this fallback machine; the two are compared through their
         // JSON.
         const engine::SimHost fallback = engine::SimHost::desktop();
         return engine::SimHost::open_file(file("sim-machine.json"), fallback).value().to_json() == fallback.to_json();
       }},
  };
  // Comes to 200,007 bytes: 100,000 brackets each way and seven characters around them.
  const std::string deep = deep_record(100'000);
  for (const auto& row : rows) {
    put(row.name, deep);
    // Starts as false, so a check that never ran cannot pass.
    bool read_as_default = false;
    // A run that fails ends the test, since its result would mean nothing; a wrong default fails
    // only its own row and the next ones still run.
    ASSERT_TRUE(tarvex::testing::run_on_small_stack([&] { read_as_default = row.reads_as_default(); }));
    EXPECT_TRUE(read_as_default) << row.name;
  }
}

}  // namespace
}  // namespace tarvex::app
