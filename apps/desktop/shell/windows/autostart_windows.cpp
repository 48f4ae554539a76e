/*
 * Starts the program at sign-in, or stops doing so, through a value under the current user's Run
 * key. The value's name and command line are built once at construction and reused by later calls.
 * Task Manager keeps its own on/off mark for the same name under a second key, so turning on,
 * turning off and checking each deal with both keys.
 */
#include <windows.h>

#include <vector>

#include "apps/desktop/shell/autostart.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {
namespace {

constexpr const wchar_t* k_run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* k_approved_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// A value that is already gone counts as removed, so deleting twice succeeds.
Status deleted_or_absent(LSTATUS status) {
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return {};
  return Error{os_error_text(static_cast<DWORD>(status))};
}

class RunKeyAutostart final : public Autostart {
 public:
  explicit RunKeyAutostart(const AutostartConfig& config)
      : name_(to_wide(config.app_name)), command_(to_wide(autostart_command(program_path(), config.args))) {}

  Status enable() override {
    // The registry wants the size in bytes with the terminator: a 3-character command gives (3 +
    // 1) * 2 = 8.
    const DWORD bytes = static_cast<DWORD>((command_.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, k_run_key, name_.c_str(), REG_SZ, command_.c_str(), bytes);
    if (status != ERROR_SUCCESS) return Error{os_error_text(static_cast<DWORD>(status))};
    // A "disabled" mark left by Task Manager would keep the fresh entry off.
    return deleted_or_absent(RegDeleteKeyValueW(HKEY_CURRENT_USER, k_approved_key, name_.c_str()));
  }

  Status disable() override {
    // The Run value goes first: if its removal fails, a "disabled" mark stays and still keeps the
    // entry off.
    Status removed = deleted_or_absent(RegDeleteKeyValueW(HKEY_CURRENT_USER, k_run_key, name_.c_str()));
    if (!removed) return removed;
    return deleted_or_absent(RegDeleteKeyValueW(HKEY_CURRENT_USER, k_approved_key, name_.c_str()));
  }

  Result<bool> is_enabled() override {
    DWORD bytes = 0;
    // With no data buffer this only asks whether the value exists; its text is not compared with
    // command_.
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, k_run_key, name_.c_str(), RRF_RT_ANY,
                                  nullptr, nullptr, &bytes);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS) return Error{os_error_text(static_cast<DWORD>(status))};
    std::vector<unsigned char> approved(64);
    DWORD approved_bytes = static_cast<DWORD>(approved.size());
    status = RegGetValueW(HKEY_CURRENT_USER, k_approved_key, name_.c_str(), RRF_RT_REG_BINARY, nullptr,
                          approved.data(), &approved_bytes);
    // An odd first byte is Task Manager's "disabled".
    if (status == ERROR_SUCCESS && approved_bytes > 0 && (approved[0] & 1) != 0) return false;
    return true;
  }

 private:
  std::wstring name_;
  std::wstring command_;
};

}  // namespace

std::unique_ptr<Autostart> make_autostart(const AutostartConfig& config) {
  return std::make_unique<RunKeyAutostart>(config);
}

}  // namespace tarvex::shell
