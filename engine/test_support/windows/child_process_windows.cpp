/*
 * Starts the running executable again as a child process with the given arguments, and lets the
 * caller kill it or wait for its exit code. start_self hands the process handle to a WindowsChild,
 * which owns it until wait() closes it. A child still held at destruction is killed and waited
 * for.
 */
#include <windows.h>

#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"
#include "engine/test_support/child_process.hpp"

namespace tarvex::testing {
namespace {

class WindowsChild final : public ChildProcess {
 public:
  explicit WindowsChild(HANDLE process) : process_(process) {}
  ~WindowsChild() override {
    if (process_) {
      kill();
      wait();
    }
  }
  void kill() override {
    if (process_) {
      TerminateProcess(process_.get(), 137);
      // From here wait() answers -1, even when the child had already ended by itself.
      killed_ = true;
    }
  }
  int wait() override {
    if (!process_) return -1;
    WaitForSingleObject(process_.get(), INFINITE);
    DWORD code = 0;
    const bool read = GetExitCodeProcess(process_.get(), &code);
    // Dropping the handle makes later kill() calls do nothing and later wait() calls answer -1,
    // and tells the destructor that the child is finished.
    process_.reset();
    return (read && !killed_) ? static_cast<int>(code) : -1;
  }

 private:
  UniqueHandle process_;
  bool killed_ = false;
};

std::wstring quote(const std::wstring& arg) {
  std::wstring out = L"\"";
  for (wchar_t c : arg) {
    if (c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start_self(const std::vector<std::string>& arguments) {
  wchar_t self[MAX_PATH * 4];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH * 4) == 0) return nullptr;
  std::wstring command = quote(self);
  for (const std::string& arg : arguments) command += L" " + quote(to_wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // Wine under load now and then refuses a start right after a child of the
  // same program was killed: a few tries, a moment apart.
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200);
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
  }
  if (!started) return nullptr;
  CloseHandle(info.hThread);
  return std::make_unique<WindowsChild>(info.hProcess);
}

}  // namespace tarvex::testing
