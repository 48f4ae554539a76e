#include <windows.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/test_support/boost_start.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/common/windows/unique_handle.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/games/user_games.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/test_support/windows/under_wine.hpp"
#include "engine/tweaks/host/windows/windows_host.hpp"

namespace tarvex::app::games {
namespace {

// The build passes the stand-in's Linux path; Wine sees / as drive Z:.
std::filesystem::path stand_in_game() {
  // For example, /build/game.exe becomes Z:\build\game.exe; a path that does not begin with a
  // slash is left as it is.
  std::string path = TARVEX_STAND_IN_GAME;
  if (path.starts_with("/")) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    path = "Z:" + path;
  }
  return path_from_utf8(path);
}

// The stand-in started from its own file, ended when the value goes.
class RunningGame {
 public:
  explicit RunningGame(const std::filesystem::path& exe) {
    // CreateProcessW may write into its command line, so this is a mutable string. The quotes keep
    // a path with spaces together as one argument.
    std::wstring command = L"\"" + exe.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      // Leaves process_ empty, which the bool conversion reports and the destructor takes as
      // nothing to end.
      return;
    }
    // Only the process handle is kept, for reading the priority and ending the game.
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
  }
  ~RunningGame() {
    if (!process_) return;
    TerminateProcess(process_.get(), 0);
    // TerminateProcess returns before the process is gone. The wait lets go of the running exe
    // before the temporary folder, declared earlier in the test and so destroyed later, is
    // removed.
    WaitForSingleObject(process_.get(), INFINITE);
  }
  explicit operator bool() const { return static_cast<bool>(process_); }
  DWORD priority_class() const { return GetPriorityClass(process_.get()); }

 private:
  UniqueHandle process_;
};

TEST(WindowsGameBoost, TheGamesPriorityClassRisesWithItsBoostAndReturnsToNormalAfter) {
  if (!tarvex::testing::under_wine()) GTEST_SKIP() << "changes the machine's tweak groups";
  tarvex::testing::TempDir folder;
  tarvex::testing::ScopedEnv appdata("APPDATA", path_to_utf8(folder.path()));
  tarvex::testing::ScopedEnv local_appdata("LOCALAPPDATA", path_to_utf8(folder.path()));
  const std::filesystem::path exe = folder / "standin_racer.exe";
  std::filesystem::copy_file(stand_in_game(), exe);
  const std::string exe_text = path_to_utf8(exe);
  const std::string id = engine::user_game_id(exe_text);
  ASSERT_TRUE(engine::save_user_games({{id, "Stand-in", exe_text, engine::Genre::racing}}));
  // An empty preset: the boost changes the process and nothing of the prefix's tweak groups.
  ASSERT_TRUE(engine::upsert_game_profile({id, "Stand-in", {}}));

  RunningGame game(exe);
  ASSERT_TRUE(game);
  // Fixes the starting point, so that High below can only come from a change after the start.
  ASSERT_EQ(game.priority_class(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));

  engine::WindowsHost host;
  EXPECT_EQ(testing::started_id(start_game_boost(host, id)), id);
  // Wine reports every process as elevated, so the boost asks for High.
  EXPECT_EQ(game.priority_class(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  const std::optional<GameBoostRule> rule = active_game_rule_copy();
  ASSERT_TRUE(rule);
  // The rule holds the bare file name, not the full path the game was saved with.
  EXPECT_EQ(rule->exe, "standin_racer.exe");
  ASSERT_EQ(game_process_results_copy().size(), 1u);
  EXPECT_EQ(game_process_results_copy()[0].kind, engine::OutcomeKind::Tuned);

  (void)end_game_boost(host);
  EXPECT_EQ(game.priority_class(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  // One process was put back: the game's own.
  EXPECT_EQ(last_game_revert_copy(), 1u);
  EXPECT_FALSE(engine::load_profile_book().active);
}

}  // namespace
}  // namespace tarvex::app::games
