/*
 * Runs the autostart component against the real registry of the current user, under a name of its
 * own. One test walks through off, on, marked as disabled, on again and off, and reads the Run
 * value directly to check what was written.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "apps/desktop/shell/autostart.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {
namespace {

constexpr const wchar_t* k_run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* k_approved = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* k_name = L"TarvexShellTest";

std::optional<std::wstring> run_value() {
  wchar_t buffer[2048];
  DWORD bytes = sizeof(buffer);
  // Asking for REG_SZ makes the call guarantee a terminated string, so the buffer can be read
  // without its length.
  if (RegGetValueW(HKEY_CURRENT_USER, k_run, k_name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

TEST(WindowsAutostart, WritesChecksAndRemovesTheRunValue) {
  std::unique_ptr<Autostart> component = make_autostart(AutostartConfig{"TarvexShellTest", {"--minimized"}});
  // Clears what an interrupted earlier run may have left, so the first check starts from "off".
  ASSERT_TRUE(component->disable().ok());
  ASSERT_TRUE(component->is_enabled().ok()) << component->is_enabled().error();
  EXPECT_FALSE(*component->is_enabled());

  ASSERT_TRUE(component->enable().ok());
  EXPECT_EQ(run_value(), L"\"" + to_wide(program_path()) + L"\" --minimized");
  EXPECT_TRUE(*component->is_enabled());

  // Task Manager's "disabled" mark turns the entry off until it is enabled again.
  const BYTE disabled[12] = {3};
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, k_approved, k_name, REG_BINARY, disabled, sizeof(disabled)),
            ERROR_SUCCESS);
  EXPECT_FALSE(*component->is_enabled());
  ASSERT_TRUE(component->enable().ok());
  EXPECT_TRUE(*component->is_enabled());

  ASSERT_TRUE(component->disable().ok());
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_FALSE(*component->is_enabled());
  // Removing an absent entry is a success, not an error.
  EXPECT_TRUE(component->disable().ok());
}

}  // namespace
}  // namespace tarvex::shell
