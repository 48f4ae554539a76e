/*
 * Runs the window backend against a shell script in place of a browser and checks what the caller
 * sees: launch arguments, window state, close notices and launch failures. The script appends its
 * arguments to args.txt in a temp folder, so that file shows what was started and how often. The
 * script runs in a process of its own, so the tests poll with eventually() for its log and its
 * end.
 */
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "apps/desktop/shell/platform.hpp"
#include "engine/test_support/eventually.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::shell {
namespace {

using tarvex::testing::eventually;

// A file that does not exist yet reads as empty, so callers can poll before the script has run.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A stand-in browser: logs its arguments, then lives as long as `body` says.
std::filesystem::path write_stand_in(const tarvex::testing::TempDir& folder, const std::string& body) {
  const std::filesystem::path script = folder / "browser.sh";
  // printf repeats its format for each argument, so each gets its own line and inner spaces
  // survive; >> keeps the lines of earlier runs.
  tarvex::testing::write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + (folder / "args.txt").string() +
                                          "'\n" + body + "\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

TEST(PosixBrowserWindow, StartsTheBrowserWithItsArgumentsAndTracksTheWindow) {
  tarvex::testing::TempDir folder;
  BrowserLaunch launch;
  // exec puts sleep in the shell's own process, so ending that process leaves no child behind.
  launch.program = write_stand_in(folder, "exec sleep 60").string();
  // The space in the folder name would give an extra line in the log if arguments were split on
  // blanks.
  launch.args = {"--app=http://127.0.0.1:9/#token=ab", "--user-data-dir=/tmp/profile folder"};
  std::atomic<int> closed{0};
  auto window = make_window_backend(WindowConfig{}, launch, [&] { ++closed; });
  // No browser before the window is loaded or shown.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(folder / "args.txt"));
  ASSERT_TRUE(window->load().ok());
  ASSERT_TRUE(window->load().ok());
  const std::string arguments = "--app=http://127.0.0.1:9/#token=ab\n--user-data-dir=/tmp/profile folder\n";
  EXPECT_TRUE(eventually([&] { return read_text(folder / "args.txt") == arguments; })) << read_text(folder / "args.txt");

  EXPECT_FALSE(*window->is_visible());
  ASSERT_TRUE(window->show().ok());
  ASSERT_TRUE(window->set_focus().ok());
  ASSERT_TRUE(window->minimize().ok());
  EXPECT_TRUE(*window->is_minimized());
  // Focus is refused while the window is minimized.
  EXPECT_FALSE(window->set_focus().ok());
  ASSERT_TRUE(window->unminimize().ok());
  ASSERT_TRUE(window->toggle_maximize().ok());
  EXPECT_TRUE(*window->is_maximized());
  ASSERT_TRUE(window->hide().ok());
  EXPECT_FALSE(*window->is_visible());

  // Ending the window ends the browser, and that is no close by the user.
  window->destroy();
  EXPECT_EQ(closed.load(), 0);
}

TEST(PosixBrowserWindow, ABrowserThatEndsIsACloseAndShowStartsItAgain) {
  tarvex::testing::TempDir folder;
  BrowserLaunch launch;
  launch.program = write_stand_in(folder, "exit 0").string();
  launch.args = {"--app=x"};
  std::atomic<int> closed{0};
  auto window = make_window_backend(WindowConfig{}, launch, [&] { ++closed; });
  ASSERT_TRUE(window->load().ok());
  ASSERT_TRUE(eventually([&] { return closed.load() == 1; }));
  window->closed_by_user();
  EXPECT_FALSE(*window->is_visible());
  // show() after the close launches the script again, hence a second close and a second line in
  // the log.
  ASSERT_TRUE(window->show().ok());
  ASSERT_TRUE(eventually([&] { return closed.load() == 2; }));
  EXPECT_EQ(read_text(folder / "args.txt"), "--app=x\n--app=x\n");
}

TEST(PosixBrowserWindow, AMissingBrowserIsReportedOnceAndTheWindowStaysTracked) {
  std::vector<std::string> problems;
  BrowserLaunch launch;
  launch.program = "/nonexistent/tarvex-browser";
  launch.on_unavailable = [&](const std::string& problem) { problems.push_back(problem); };
  auto window = make_window_backend(WindowConfig{}, launch, [] {});
  ASSERT_TRUE(window->show().ok());
  ASSERT_TRUE(window->hide().ok());
  ASSERT_TRUE(window->show().ok());
  EXPECT_TRUE(*window->is_visible());
  // Both show() calls succeed without a browser, and the second adds no further report.
  ASSERT_EQ(problems.size(), 1u);
  // rfind from position 0 tests for a prefix; the reason after the colon is left open.
  EXPECT_EQ(problems[0].rfind("/nonexistent/tarvex-browser: ", 0), 0u) << problems[0];
}

}  // namespace
}  // namespace tarvex::shell
