#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "apps/desktop/shell/platform.hpp"
#include "engine/test_support/eventually.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::shell {
namespace {

using tarvex::testing::eventually;

// The build passes the stand-in's Linux path; Wine sees / as drive Z:.
std::string stand_in_program() {
  std::string path = TARVEX_STAND_IN_BROWSER;
  if (path.starts_with("/")) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    path = "Z:" + path;
  }
  return path;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

HWND stand_in_window() { return FindWindowW(L"TarvexStandInBrowser", nullptr); }

TEST(WindowsBrowserWindow, ShowsHidesAndMinimisesTheBrowsersWindowAndStartsItAgainAfterAClose) {
  tarvex::testing::TempDir folder;
  const std::filesystem::path log = folder / "args.txt";
  tarvex::testing::ScopedEnv log_env("TARVEX_STAND_IN_LOG", log.string());
  std::atomic<int> closed{0};
  BrowserLaunch launch;
  launch.program = stand_in_program();
  launch.args = {"--app=http://127.0.0.1:9/#token=ab", "--user-data-dir=C:\\profile folder"};
  launch.title = "Tarvex";
  std::unique_ptr<WindowBackend> window = make_window_backend(WindowConfig{}, launch, [&] { ++closed; });
  ASSERT_TRUE(window->load().ok());

  // A new process under Wine on a machine busy with other tests can take
  // longer than the usual wait to draw its first window.
  ASSERT_TRUE(eventually([&] { return read_text(log).ends_with("shown\n"); }, std::chrono::seconds(60)))
      << "the stand-in showed no window";
  EXPECT_EQ(read_text(log), "--app=http://127.0.0.1:9/#token=ab\n--user-data-dir=C:\\profile folder\nshown\n");
  HWND shown = stand_in_window();
  ASSERT_NE(shown, nullptr);
  // The window is created hidden: the browser's window is hidden once found.
  EXPECT_TRUE(eventually([&] { return !IsWindowVisible(shown); }));
  EXPECT_FALSE(*window->is_visible());

  ASSERT_TRUE(window->show().ok());
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_TRUE(*window->is_visible());
  ASSERT_TRUE(window->minimize().ok());
  EXPECT_TRUE(IsIconic(shown));
  EXPECT_TRUE(*window->is_minimized());
  ASSERT_TRUE(window->unminimize().ok());
  EXPECT_FALSE(IsIconic(shown));
  EXPECT_FALSE(*window->is_minimized());
  ASSERT_TRUE(window->hide().ok());
  EXPECT_FALSE(IsWindowVisible(shown));
  EXPECT_FALSE(*window->is_visible());

  // The user closes the browser: a close request, then a hidden window that
  // show() opens again.
  PostMessageW(shown, WM_CLOSE, 0, 0);
  ASSERT_TRUE(eventually([&] { return closed.load() == 1; }));
  window->closed_by_user();
  EXPECT_FALSE(*window->is_visible());
  ASSERT_TRUE(window->show().ok());
  ASSERT_TRUE(eventually(
      [] {
        HWND again = stand_in_window();
        return again != nullptr && IsWindowVisible(again);
      },
      std::chrono::seconds(60)));

  window->destroy();
  EXPECT_TRUE(eventually([] { return stand_in_window() == nullptr; }));
  EXPECT_EQ(closed.load(), 1);
}

}  // namespace
}  // namespace tarvex::shell
