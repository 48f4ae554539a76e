/*
 * Runs setup_app and the quit path inside an application built by the shell, with doubles that
 * record the service calls and the times armed on the clock. run_app blocks in the event loop
 * while a worker carries out the test's own steps, one of which must end the application. The
 * application and the recorded calls stay in the fixture, so they can still be examined after the
 * loop has ended.
 */
#include "apps/desktop/src/program/setup.hpp"

#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include "apps/desktop/src/program/background.hpp"
#include "apps/desktop/src/program/main_window.hpp"
#include "apps/desktop/src/test_support/program_fakes.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::shell {
AssetTable test_site_assets();
}

namespace tarvex::app {
namespace {

using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;
using testing::ManualClock;
using testing::RecordingServices;

// The calls expected from setup_app itself, in order. The icon refresh is among them because the
// temporary data folder starts without a marker.
const std::vector<std::string> k_setup_steps = {
    "sync_autostart_default",
    "notify_shell_associations_changed",
    "log shell: icon cache refresh for 0.1.12",
    "resume_paused_services",
    "resume_elevation_handoff",
    "load_apps_selection",
};

// Members are destroyed in reverse order: app_ goes first, while the services and the clock its
// handlers refer to still exist, and the temporary folder goes last. data_ must also be built
// before appdata_, which takes its path.
class SetupTest : public ::testing::Test {
 protected:
  TempDir data_;
  ScopedEnv appdata_{"APPDATA", data_.path().string()};
  ScopedEnv browser_{"TARVEX_BROWSER", std::string("none")};
  RecordingServices services_;
  ManualClock clock_;

  // Runs an application whose setup hook is setup_app with `args`, then
  // `after` on a worker; answers the exit code.
  int run_app(const std::vector<std::string>& args, const std::function<void(shell::App&)>& after) {
    shell::Builder builder;
    builder.on_window_event(on_window_event);
    builder.setup([&](shell::App& app) {
      Status status = setup_app(app, services_, clock_, args);
      // Copied before the worker starts, so calls caused by the test's own steps are not in it.
      setup_trace_ = services_.trace();
      // The steps need a thread of their own, because run() occupies the calling one and some
      // steps wait for the main thread.
      app.runtime().spawn([&] {
        clock_.wait_for_sleeps(1);  // the tooltip thread has started and ended
        after(app);
      });
      return status;
    });
    Result<shell::Context> context = shell::build_context(shell::test_site_assets());
    // Throws because the fatal assertions of GoogleTest can only be used in functions that return
    // void.
    if (!context) throw std::runtime_error(context.error());
    app_ = builder.build(std::move(*context));
    return app_->run();
  }

  std::vector<std::string> setup_trace_;
  std::unique_ptr<shell::App> app_;
};

bool window_visible(shell::App& app) { return app.get_window(k_main_window)->is_visible().value(); }

TEST_F(SetupTest, RunsItsStepsInOrderBuildsTheTrayAndStartsTheLoops) {
  bool visible_after_setup = true;
  std::size_t reconciles = 0;
  const int code = run_app({"tarvex"}, [&](shell::App& app) {
    visible_after_setup = window_visible(app);
    // Waits at most 2 seconds, 200 turns of 10 ms, for a task that has no fixed moment to run.
    for (int i = 0; i < 200 && services_.count("reconcile_groups") == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reconciles = services_.count("reconcile_groups");
    // A code other than 0 shows that run() hands back the very code given to exit.
    app.exit(4);
  });
  EXPECT_EQ(code, 4);
  // The start-up reconciliation is a task and may already have begun.
  std::vector<std::string> steps = setup_trace_;
  std::erase(steps, "reconcile_groups");
  EXPECT_EQ(steps, k_setup_steps);
  EXPECT_FALSE(start_minimized());
  EXPECT_FALSE(visible_after_setup);
  EXPECT_EQ(reconciles, 1u);
  // The watchdog was armed before the maintenance loop.
  EXPECT_EQ(clock_.armed_at(), (std::vector<long long>{15, 60}));

  shell::TrayIcon* tray = app_->tray_by_id("main-tray");
  ASSERT_NE(tray, nullptr);
  ASSERT_EQ(tray->menu().size(), 2u);
  EXPECT_EQ(tray->menu()[0].id, "show");
  EXPECT_EQ(tray->menu()[0].label, "نمایش");
  EXPECT_EQ(tray->menu()[1].id, "quit");
  EXPECT_EQ(tray->menu()[1].label, "خروج");
  EXPECT_FALSE(tray->menu_on_left_click());
  EXPECT_EQ(tray->icon(), app_->default_window_icon());
  EXPECT_EQ(tray->tooltip(), std::nullopt);
  EXPECT_EQ(tarvex::testing::read_file(engine::data_file("shell-icons.txt")), "0.1.12");
}

TEST_F(SetupTest, AMinimizedStartHidesTheWindowRunsNoWatchdogAndUiReadyKeepsItHidden) {
  bool visible = true;
  run_app({"tarvex", "--minimized"}, [&](shell::App& app) {
    (void)app.get_window(k_main_window)->show();
    (void)app.get_window(k_main_window)->hide();
    // On a normal start this would show the window; the flag stored by setup_app must keep it
    // hidden.
    ui_ready(app);
    visible = window_visible(app);
    app.exit(0);
  });
  EXPECT_TRUE(start_minimized());
  EXPECT_FALSE(visible);
  // A normal start arms 15 and then 60. Here the 15 of the watchdog is absent and only the 60 of
  // the maintenance loop remains.
  EXPECT_EQ(clock_.armed_at(), (std::vector<long long>{60}));
}

TEST(StartedMinimized, CountsOnlyTheWholeSwitchAfterTheProgramPath) {
  // The third row fails because the switch stands in the place of the program path; the later ones
  // differ from it by a capital, a suffix or a leading space, or lack it.
  const std::pair<std::vector<std::string>, bool> rows[] = {
      {{"tarvex", "--minimized"}, true},
      {{"tarvex", "--x", "--minimized"}, true},
      {{"--minimized"}, false},
      {{"tarvex", "--Minimized"}, false},
      {{"tarvex", "--minimized=1"}, false},
      {{"tarvex", " --minimized"}, false},
      {{"tarvex"}, false},
  };
  // args.back() needs at least one argument, so an empty list cannot be added as a row.
  for (const auto& [args, expected] : rows) EXPECT_EQ(started_minimized(args), expected) << args.back();
}

TEST_F(SetupTest, TheTrayAndTheCloseRequestShowAndHideTheWindowAndQuitPutsTheMachineBack) {
  // Takes one entry per stage: after the events to be ignored, after the released left click,
  // after the close request and after the menu's show.
  std::vector<bool> seen;
  const int code = run_app({"tarvex"}, [&](shell::App& app) {
    shell::TrayIcon* tray = app.tray_by_id("main-tray");
    shell::Window* window = app.get_window(k_main_window);
    // Relies on the main thread taking its work in order: once this task has run, the events
    // emitted before it have been handled. It must be called from the worker, since the main
    // thread would wait for itself.
    const auto settle = [&] {
      // Tray events reach their handlers on the main thread.
      std::promise<void> done;
      app.run_on_main_thread([&] { done.set_value(); });
      done.get_future().wait();
    };
    // Each of these three events misses one condition of on_tray_icon_event: the button, the state
    // or the kind.
    tray->emit_event({shell::TrayEvent::Kind::click, shell::MouseButton::right, shell::ButtonState::up});
    tray->emit_event({shell::TrayEvent::Kind::click, shell::MouseButton::left, shell::ButtonState::down});
    tray->emit_event({shell::TrayEvent::Kind::double_click, shell::MouseButton::left, shell::ButtonState::up});
    settle();
    seen.push_back(window_visible(app));
    tray->emit_event({shell::TrayEvent::Kind::click, shell::MouseButton::left, shell::ButtonState::up});
    settle();
    seen.push_back(window_visible(app));
    app.run_on_main_thread([&app, window] { app.request_close(*window); });
    settle();
    // A destroyed window would count as true here, so the expected false means that the window is
    // hidden and still exists.
    seen.push_back(window_visible(app) || app.get_window(k_main_window) == nullptr);
    (void)window->minimize();
    tray->emit_menu_event("show");
    settle();
    // The window was minimised just before, so being visible is not enough; show must also restore
    // it.
    seen.push_back(window_visible(app) && !window->is_minimized().value());
    tray->emit_menu_event("other");
    // The start-up reconciliation is a task of its own: once it has run, the
    // trace holds only what the quit path does.
    EXPECT_TRUE(services_.wait_until_called("reconcile_groups"));
    services_.clear();
    // The quit path ends the application by itself, which is why this test calls no exit and
    // expects code 0.
    tray->emit_menu_event("quit");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
  EXPECT_NE(app_->get_window(k_main_window), nullptr);
  EXPECT_EQ(services_.trace(), (std::vector<std::string>{"stop_changes", "end_game_tuning", "deactivate_profile",
                                                         "restore_all_groups", "restore_services",
                                                         "release_timer_resolution", "cancel_file_dialogs"}));
}

TEST_F(SetupTest, TheMarkerFileDecidesWhetherTheShellIconsAreRefreshed) {
  // Only the trimmed content counts, so line ends and the spaces C2 A0 and E3 80 80 around the
  // version cause no refresh, while 0.1.12x does. The last literal is split after \xA0 because the
  // hex escape would otherwise take in the 0 that follows.
  const std::pair<std::optional<std::string>, bool> rows[] = {
      {std::nullopt, true},   {"", true},        {"0.1.11", true}, {"0.1.12x", true},
      {"0.1.12", false},      {"0.1.12\n", false}, {"  0.1.12 \r\n", false},
      {"\xC2\xA0" "0.1.12\xE3\x80\x80", false},
  };
  const std::filesystem::path marker = engine::data_file("shell-icons.txt");
  for (const auto& [content, refreshed] : rows) {
    // Removed each time, so the row without content meets a missing file and no row sees a marker
    // written by an earlier one.
    std::filesystem::remove(marker);
    if (content) tarvex::testing::write_file(marker, *content);
    services_.clear();
    refresh_shell_icons_once(services_);
    const std::vector<std::string> expected =
        refreshed ? std::vector<std::string>{"notify_shell_associations_changed", "log shell: icon cache refresh for 0.1.12"}
                  : std::vector<std::string>{};
    EXPECT_EQ(services_.trace(), expected) << content.value_or("(none)");
    if (refreshed) {
      EXPECT_EQ(tarvex::testing::read_file(marker), "0.1.12");
    }
  }
  // Once refreshed, the next start does nothing.
  services_.clear();
  refresh_shell_icons_once(services_);
  EXPECT_TRUE(services_.trace().empty());
}

}  // namespace
}  // namespace tarvex::app
