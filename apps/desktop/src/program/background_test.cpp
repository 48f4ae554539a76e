/*
 * Tests the background loops on a clock moved by hand, with recorded services or with the real
 * BackEnd over simulated machine parts, so no case waits for real periods. Timers run as
 * advance_to reaches them, and the tooltip loop ends once the sleeps granted by allow_sleeps are
 * used up. Cases that need a window or a tray icon run inside an application that the fixture
 * builds, runs and ends.
 */
#include "apps/desktop/src/program/background.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

#include "apps/desktop/src/program/back_end.hpp"
#include "apps/desktop/src/program/main_window.hpp"
#include "apps/desktop/src/test_support/program_fakes.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_lighting.hpp"
#include "engine/sim/sim_memory_lists.hpp"
#include "engine/sim/sim_restore_point.hpp"
#include "engine/sim/sim_timer.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::shell {
AssetTable test_site_assets();
}

namespace tarvex::app {
namespace {

using std::chrono::seconds;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;
using testing::ManualClock;
using testing::RecordingServices;

TEST(MaintenanceLoop, PassesEverySixtySecondsAndReconcilesOnTheFirstAndEveryTenthPass) {
  RecordingServices services;
  ManualClock clock;
  maintenance_loop(services, clock);
  // One second short of the first period: starting the loop must not run a pass by itself.
  clock.advance_to(seconds(59));
  EXPECT_TRUE(services.trace().empty());

  std::vector<long long> reconciled_at;
  // Steps through 31 passes, one a period, and notes the times at which the reconciliation count
  // rises: first at 60, then 600 seconds after each earlier one, giving 660, 1260 and 1860.
  for (long long t = 60; t <= 1860; t += 60) {
    const std::size_t before = services.count("reconcile_groups");
    clock.advance_to(seconds(t));
    // Every pass begins by asking is_elevated, so its count is the number of passes: 3 at t = 180.
    EXPECT_EQ(services.count("is_elevated"), static_cast<std::size_t>(t / 60)) << t;
    if (services.count("reconcile_groups") != before) reconciled_at.push_back(t);
  }
  EXPECT_EQ(reconciled_at, (std::vector<long long>{60, 660, 1260, 1860}));
  // Each pass leaves exactly one timer behind; a second one would mean that the loop had doubled.
  EXPECT_EQ(clock.pending_timers(), 1u);
  const std::vector<long long> armed = clock.armed_at();
  ASSERT_GE(armed.size(), 3u);
  // The loop's start arms the timer for 60, then the passes at 60 and 120 arm it for 120 and 180.
  EXPECT_EQ((std::vector<long long>{armed[0], armed[1], armed[2]}), (std::vector<long long>{60, 120, 180}));
}

TEST(MaintenanceLoop, PurgesOnlyWhenElevatedWithIslcOnAndTheMemoryTestAgreesAndRetunesTheGame) {
  struct Row {
    bool elevated, islc, needs_purge, game_rule;
    std::vector<std::string> pass;
  };
  // Each expected trace shows where the chain of conditions stops: without elevation neither the
  // switch nor the memory test is asked. The last row shows that the game is tuned without
  // elevation as well. Reconciliation closes every trace because each row starts a new loop and
  // sees only its first pass.
  const Row rows[] = {
      {false, true, true, false, {"is_elevated", "has_active_game_rule", "reconcile_groups"}},
      {true, false, true, false, {"is_elevated", "islc_switched_on", "has_active_game_rule", "reconcile_groups"}},
      {true, true, false, false,
       {"is_elevated", "islc_switched_on", "memory_needs_purge", "has_active_game_rule", "reconcile_groups"}},
      {true, true, true, false,
       {"is_elevated", "islc_switched_on", "memory_needs_purge", "purge_memory_lists", "has_active_game_rule",
        "reconcile_groups"}},
      {false, false, false, true, {"is_elevated", "has_active_game_rule", "tune_game_processes", "reconcile_groups"}},
  };
  for (const Row& row : rows) {
    RecordingServices services;
    services.set_elevated(row.elevated);
    services.set_islc(row.islc);
    services.set_needs_purge(row.needs_purge);
    services.set_game_rule(row.game_rule);
    ManualClock clock;
    maintenance_loop(services, clock);
    clock.advance_to(seconds(60));
    EXPECT_EQ(services.trace(), row.pass) << row.elevated << row.islc << row.needs_purge << row.game_rule;
  }
}

// Gives each test its own data folder through APPDATA. The folder is declared first because
// appdata_ is built from its path, and members are destroyed in reverse, so the folder goes last.
class WindowedTest : public ::testing::Test {
 protected:
  TempDir data_;
  ScopedEnv appdata_{"APPDATA", data_.path().string()};
  ScopedEnv browser_{"TARVEX_BROWSER", std::string("none")};

  // Runs `body` on a worker of a running application, then ends it.
  void with_app(const std::function<void(shell::App&)>& body) {
    shell::Builder builder;
    builder.setup([&](shell::App& app) {
      // The body is spawned rather than called here so that setup can return and run() can go on.
      // A failed ASSERT in the body only returns from it, so exit is still reached and run() ends.
      app.runtime().spawn([&] {
        body(app);
        app.exit(0);
      });
      return Status{};
    });
    Result<shell::Context> context = shell::build_context(shell::test_site_assets());
    // Thrown because this helper has no result to return; the exception fails the test.
    if (!context) throw std::runtime_error(context.error());
    std::unique_ptr<shell::App> app = builder.build(std::move(*context));
    app->run();
  }
};

TEST_F(WindowedTest, TheWatchdogShowsAStillHiddenWindowAfterFifteenSeconds) {
  struct Row {
    const char* name;
    bool shown_before, hidden_again;
  };
  // The three ways to reach the deadline: never visible, visible, and visible but hidden again.
  // Only in the second does the watchdog find nothing to do.
  const Row rows[] = {{"never shown", false, false}, {"shown by ui_ready", true, false}, {"hidden by the user", true, true}};
  for (const Row& row : rows) {
    std::vector<bool> seen;
    with_app([&](shell::App& app) {
      ManualClock clock;
      shell::Window* window = app.get_window(k_main_window);
      // Armed before the window is shown or hidden, so the check must judge the state at the
      // deadline and not the one at the call.
      window_watchdog(app, clock);
      if (row.shown_before) (void)window->show();
      if (row.hidden_again) (void)window->hide();
      clock.advance_to(seconds(14));
      seen.push_back(window->is_visible().value());
      clock.advance_to(seconds(15));
      seen.push_back(window->is_visible().value());
      // The watchdog runs once and does not arm itself again.
      EXPECT_EQ(clock.pending_timers(), 0u);
    });
    // At 14 seconds the window is visible only if it was shown and not hidden again; at 15 it is
    // visible in every row.
    EXPECT_EQ(seen, (std::vector<bool>{row.shown_before && !row.hidden_again, true})) << row.name;
  }
}

TEST_F(WindowedTest, TheTooltipIsSetOnlyWhenItsTextChanges) {
  std::vector<std::optional<std::string>> seen;
  std::vector<std::string> trace;
  with_app([&](shell::App& app) {
    shell::TrayIconSpec definition;
    definition.id = k_main_tray;
    ASSERT_TRUE(app.create_tray_icon(definition).ok());
    shell::TrayIcon* tray = app.tray_by_id(k_main_tray);
    RecordingServices services;
    // One answer for each of the six passes; an empty one stands for the plain product name.
    services.set_tooltip_script({std::nullopt, std::nullopt, "Tarvex — A", "Tarvex — A", "Tarvex — B", std::nullopt});
    ManualClock clock;
    // Before each pass the tooltip is read and overwritten: a pass that sets
    // it again shows through, one that leaves it alone shows the mark.
    clock.set_on_sleep([&] {
      seen.push_back(tray->tooltip());
      (void)tray->set_tooltip(std::string("mark"));
    });
    // Six sleeps succeed. The seventh call still runs the hook before it ends the loop, so seen
    // gets seven entries, the last being what the sixth pass left.
    clock.allow_sleeps(6);
    tray_tooltip_loop(app, services, clock);
    trace = services.trace();
  });
  // The first entry is the new icon without a tooltip. Passes one and two decide on the plain name
  // the loop starts with and leave the mark; pass three sets A, pass four repeats it and leaves
  // the mark, pass five sets B and pass six returns to the plain name.
  const std::vector<std::optional<std::string>> expected = {std::nullopt, "mark", "mark", "Tarvex — A",
                                                            "mark",       "Tarvex — B", "Tarvex"};
  EXPECT_EQ(seen, expected);
  // Two calls in each of six passes, the boost step before the text it may change.
  ASSERT_EQ(trace.size(), 12u);
  EXPECT_EQ(trace[0], "auto_boost_tick");
  EXPECT_EQ(trace[1], "boost_tooltip_text");
}

TEST_F(WindowedTest, WithoutTheTrayIconTheTooltipLoopOnlyTicksTheAutoBoost) {
  std::vector<std::string> trace;
  with_app([&](shell::App& app) {
    RecordingServices services;
    services.set_tooltip("Tarvex — A");
    ManualClock clock;
    clock.allow_sleeps(2);
    tray_tooltip_loop(app, services, clock);
    trace = services.trace();
  });
  // The pass is left before the text is asked for, so boost_tooltip_text is missing from the
  // trace.
  EXPECT_EQ(trace, (std::vector<std::string>{"auto_boost_tick", "auto_boost_tick"}));
}

// The program's own services: the tooltip follows the active preset of
// game-profiles.json, named by user-games.json, and is set once a change.
TEST_F(WindowedTest, TheTooltipNamesTheActivePresetsGameAndGoesBackToTheProductName) {
  ScopedEnv drives{"TARVEX_SIM_DRIVES", (data_.path() / "drives").string()};
  engine::SimHost host = engine::SimHost::desktop();
  engine::SimTimer timer;
  engine::SimMemoryLists memory;
  engine::SimRestorePoints restore_points;
  engine::SimLighting lighting{host};
  AppContext context(host, timer, memory, restore_points, lighting);
  // Declared after the context, which it holds by reference.
  BackEnd services(context);
  std::filesystem::create_directories(data_.path() / "Tarvex");
  tarvex::testing::write_file(data_.path() / "Tarvex" / "user-games.json",
                              engine::user_games_json({{"user:00000000000000a1", "Stand In", "C:\\x\\s.exe",
                                                        engine::Genre::other}}));
  // Without a game the file is still written, as a book that has no active preset.
  const auto book_with = [&](std::optional<std::string> game) {
    engine::ProfileBook book;
    if (game) book.active = engine::ActiveProfile{*game, {}};
    tarvex::testing::write_file(data_.path() / "Tarvex" / "game-profiles.json", engine::profile_book_json(book));
  };
  // Before each pass: the tooltip the last pass left, then the book the next one reads.
  const std::vector<std::optional<std::string>> books = {std::nullopt, "user:00000000000000a1",
                                                         "user:00000000000000a1", "steam:9", std::nullopt};
  std::vector<std::optional<std::string>> seen;
  with_app([&](shell::App& app) {
    shell::TrayIconSpec definition;
    definition.id = k_main_tray;
    ASSERT_TRUE(app.create_tray_icon(definition).ok());
    shell::TrayIcon* tray = app.tray_by_id(k_main_tray);
    ManualClock clock;
    std::size_t pass = 0;
    clock.set_on_sleep([&] {
      seen.push_back(tray->tooltip());
      (void)tray->set_tooltip(std::string("mark"));
      // The hook runs once more than there are passes, so the last call must not read past the
      // five books.
      if (pass < books.size()) book_with(books[pass++]);
    });
    clock.allow_sleeps(books.size());
    tray_tooltip_loop(app, services, clock);
  });
  // After the new icon's empty tooltip: no preset leaves the mark, the user game is set by its
  // name, the same game again leaves the mark, steam:9 has no entry in user-games.json and appears
  // as its id, and the book without a preset brings back the plain name.
  const std::vector<std::optional<std::string>> expected = {
      std::nullopt, "mark", "Tarvex \u2014 \u200EStand In\u200E", "mark", "Tarvex \u2014 \u200Esteam:9\u200E", "Tarvex"};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tarvex::app
