#include <windows.h>

#include <chrono>
#include <thread>

#include "apps/desktop/shell/process_exit.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "apps/desktop/shell/responder.hpp"
#include "apps/desktop/shell/single_instance.hpp"
#include "apps/desktop/shell/windows/main_loop_windows.hpp"
#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {
namespace {

// Marks our WM_COPYDATA among any other program's.
constexpr ULONG_PTR k_forward_tag = 0x54585631;  // "TXV1"

class WindowsGuard final : public SingleInstanceGuard {
 public:
  WindowsGuard(UniqueHandle mutex, WindowsMainLoop& loop, ForwardedStart on_forward)
      : mutex_(std::move(mutex)), loop_(loop), on_forward_(std::move(on_forward)) {
    hook_ = loop_.add_hook([this](UINT message, WPARAM, LPARAM lparam, LRESULT& result) {
      if (message != WM_COPYDATA) return false;
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data == nullptr || data->dwData != k_forward_tag) return false;
      const std::string text(static_cast<const char*>(data->lpData), data->cbData);
      const Json message_json = json::parse_document(text).value_or(Json());
      std::vector<std::string> args;
      std::string cwd;
      if (message_json.is_object()) {
        if (const auto found = message_json.find("args"); found != message_json.end() && found->is_array()) {
          for (const Json& arg : *found) {
            if (arg.is_string()) args.push_back(arg.get<std::string>());
          }
        }
        if (const auto found = message_json.find("cwd"); found != message_json.end() && found->is_string()) {
          cwd = found->get<std::string>();
        }
      }
      loop_.post([this, args = std::move(args), cwd = std::move(cwd)]() mutable {
        if (on_forward_) on_forward_(std::move(args), std::move(cwd));
      });
      result = TRUE;
      return true;
    });
  }

  ~WindowsGuard() override { loop_.remove_hook(hook_); }

 private:
  UniqueHandle mutex_;
  WindowsMainLoop& loop_;
  ForwardedStart on_forward_;
  int hook_ = 0;
};

// The first instance's loop window: the window of our class that is not ours.
HWND find_first_instance(const WindowsMainLoop& loop) {
  HWND found = nullptr;
  while ((found = FindWindowExW(nullptr, found, loop.class_name().c_str(), nullptr)) != nullptr) {
    if (found != loop.window()) return found;
  }
  return nullptr;
}

[[noreturn]] void forward_and_exit(const WindowsMainLoop& loop) {
  const Json message = {{"args", process_arguments()}, {"cwd", current_directory()}};
  const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The first instance may still be starting: give it a few seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (HWND first = find_first_instance(loop)) {
      // Lets the first instance bring its window to the front.
      AllowSetForegroundWindow(ASFW_ANY);
      COPYDATASTRUCT data{k_forward_tag, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &ignored);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  end_process(0);
}

}  // namespace

std::unique_ptr<SingleInstanceGuard> acquire_single_instance(std::string_view name, MainLoop& loop,
                                                             ForwardedStart on_forward) {
  auto& windows_loop = static_cast<WindowsMainLoop&>(loop);
  const std::wstring mutex_name = L"Local\\Tarvex.SingleInstance." + to_wide(name);
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutex_name.c_str()));
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) forward_and_exit(windows_loop);
  return std::make_unique<WindowsGuard>(std::move(mutex), windows_loop, std::move(on_forward));
}

}  // namespace tarvex::shell
