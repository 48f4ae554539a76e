#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "apps/desktop/shell/process_exit.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "apps/desktop/shell/responder.hpp"
#include "apps/desktop/shell/single_instance.hpp"
#include "apps/desktop/shell/windows/main_loop_windows.hpp"
#include "apps/desktop/shell/windows/single_instance_message.hpp"
#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {
namespace {

using Clock = std::chrono::steady_clock;

// How long a later start keeps trying: a holder still starting or ending.
constexpr std::chrono::seconds k_holder_wait{60};

class WindowsGuard final : public SingleInstanceGuard {
 public:
  WindowsGuard(UniqueHandle mutex, WindowsMainLoop& loop, ForwardedStart on_forward)
      : mutex_(std::move(mutex)), loop_(loop), on_forward_(std::move(on_forward)) {
    hook_ = loop_.add_hook([this](UINT message, WPARAM, LPARAM lparam, LRESULT& result) {
      if (message != WM_COPYDATA) return false;
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data == nullptr || data->dwData != k_start_message_tag) return false;
      // A start queued behind the quit would never run: it waits for this
      // instance to end and runs itself.
      if (ending_->load()) {
        result = k_start_ending;
        return true;
      }
      const std::optional<std::string> text = start_message_text(*data);
      const std::optional<Json> message_json = text ? json::parse_document(*text) : std::nullopt;
      if (!message_json || !message_json->is_object()) {
        result = FALSE;
        return true;
      }
      std::vector<std::string> args;
      std::string cwd;
      if (const auto found = message_json->find("args"); found != message_json->end() && found->is_array()) {
        for (const Json& arg : *found) {
          if (arg.is_string()) args.push_back(arg.get<std::string>());
        }
      }
      if (const auto found = message_json->find("cwd"); found != message_json->end() && found->is_string()) {
        cwd = found->get<std::string>();
      }
      loop_.post([ending = ending_, on_forward = on_forward_, args = std::move(args), cwd = std::move(cwd)]() mutable {
        if (!ending->load() && on_forward) on_forward(std::move(args), std::move(cwd));
      });
      result = k_start_taken;
      return true;
    });
  }

  ~WindowsGuard() override { loop_.remove_hook(hook_); }

  void begin_quit() override { ending_->store(true); }

 private:
  UniqueHandle mutex_;
  WindowsMainLoop& loop_;
  ForwardedStart on_forward_;
  std::shared_ptr<std::atomic<bool>> ending_ = std::make_shared<std::atomic<bool>>(false);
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

// The holder's answer to this start's message; 0 when none was found or it
// did not answer in time.
LRESULT ask_holder(const WindowsMainLoop& loop, const std::string& text) {
  HWND first = find_first_instance(loop);
  if (first == nullptr) return 0;
  // Lets the first instance bring its window to the front.
  AllowSetForegroundWindow(ASFW_ANY);
  COPYDATASTRUCT data{k_start_message_tag, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer) == 0) {
    return 0;
  }
  return static_cast<LRESULT>(answer);
}

}  // namespace

std::unique_ptr<SingleInstanceGuard> acquire_single_instance(std::string_view name, MainLoop& loop,
                                                             ForwardedStart on_forward) {
  auto& windows_loop = static_cast<WindowsMainLoop&>(loop);
  const std::wstring mutex_name = L"Local\\Tarvex.SingleInstance." + to_wide(name);
  std::string text;
  // The holder may still be starting, or ending: an ending one is waited for.
  const Clock::time_point give_up = Clock::now() + k_holder_wait;
  while (true) {
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutex_name.c_str()));
    if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) {
      return std::make_unique<WindowsGuard>(std::move(mutex), windows_loop, std::move(on_forward));
    }
    // An ending holder's mutex goes with its last handle, this one included.
    mutex.reset();
    if (text.empty()) {
      const Json message = {{"args", process_arguments()}, {"cwd", current_directory()}};
      text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (ask_holder(windows_loop, text) == k_start_taken) end_process(0);
    if (Clock::now() >= give_up) {
      fatal_error("the instance that holds the single-instance guard neither took this start nor ended within " +
                  std::to_string(k_holder_wait.count()) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace tarvex::shell
