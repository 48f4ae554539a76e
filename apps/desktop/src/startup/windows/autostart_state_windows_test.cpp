/*
 * Checks start with Windows in the two places that hold it: the Run value "Tarvex" in the current
 * user's registry and startup.json under a temporary APPDATA. Each test acts through the component
 * or the autostart functions, then reads the registry and the file directly, so an answer is
 * compared with what was really left behind. The registry is not redirected by the temporary
 * folder, so the fixture deletes the value after each test.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "apps/desktop/shell/autostart.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "apps/desktop/src/startup/autostart_state.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/common/windows/win_text.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app {
namespace {

using tarvex::testing::read_file;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;

constexpr const wchar_t* k_run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// RRF_RT_REG_SZ makes a value of another type fail, so a missing, wrongly typed or too long value
// reads as nothing. The size goes in as bytes, not characters, and RegGetValueW ends the string
// with a null, so the buffer can be read as a C string.
std::optional<std::wstring> run_value() {
  wchar_t buffer[2048];
  DWORD bytes = sizeof(buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, k_run, L"Tarvex", RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

// The program's own registration, the HKCU Run value "Tarvex", in the test
// prefix's registry.
class RunValueAutostart : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too. The result is ignored because a test may already have removed
  // the value.
  void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, k_run, L"Tarvex"); }

  std::filesystem::path startup_file() const { return dir_.path() / "Tarvex" / "startup.json"; }
  std::optional<std::string> stored() const {
    if (!std::filesystem::exists(startup_file())) return std::nullopt;
    return read_file(startup_file());
  }

  TempDir dir_;
  // Members are built in this order: the folder first, then APPDATA pointing at it, then the
  // component.
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path())};
  std::unique_ptr<shell::Autostart> component_ = shell::make_autostart(shell::AutostartConfig{});
};

TEST_F(RunValueAutostart, TheFirstStartRemovesAnOldRegistrationAndRemembersOff) {
  // Enabling the component directly registers the program while startup.json is still absent,
  // which is how an old registration looks to the first start.
  ASSERT_TRUE(component_->enable().ok());
  ASSERT_TRUE(run_value().has_value());
  sync_autostart_default(*component_);
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_EQ(stored(), R"({"autostart":false})");
  EXPECT_FALSE(autostart_state(*component_));
}

TEST_F(RunValueAutostart, SwitchingWritesTheQuotedProgramWithMinimizedAndAnswersTheRunValue) {
  EXPECT_TRUE(set_autostart(*component_, true));
  EXPECT_EQ(run_value(), L"\"" + to_wide(shell::program_path()) + L"\" --minimized");
  EXPECT_EQ(stored(), R"({"autostart":true})");
  EXPECT_TRUE(autostart_state(*component_));

  // The user removes the entry outside the program: the registry wins.
  ASSERT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, k_run, L"Tarvex"), ERROR_SUCCESS);
  EXPECT_FALSE(autostart_state(*component_));
  // Asking for the state does not rewrite the file: it still says true while the answer is false.
  EXPECT_EQ(stored(), R"({"autostart":true})");

  EXPECT_TRUE(set_autostart(*component_, true));
  // True means the switch went through, not that the program is now on.
  EXPECT_TRUE(set_autostart(*component_, false));
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_EQ(stored(), R"({"autostart":false})");
  EXPECT_FALSE(autostart_state(*component_));

  // An existing file, even an unreadable one, keeps a later start's hands off.
  ASSERT_TRUE(component_->enable().ok());
  tarvex::testing::write_file(startup_file(), "{not json");
  sync_autostart_default(*component_);
  EXPECT_TRUE(run_value().has_value());
  EXPECT_TRUE(autostart_state(*component_));
}

}  // namespace
}  // namespace tarvex::app
