#include <windows.h>

#include <atomic>
#include <chrono>
#include <iostream>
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
  WindowsGuard(UniqueHandle mutex, WindowsMainLoop& loop, ForwardedStart on_forward, StartReply reply)
      : mutex_(std::move(mutex)), loop_(loop), on_forward_(std::move(on_forward)), reply_(std::move(reply)) {
    hook_ = loop_.add_hook([this](UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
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
      // The later start waits in its send for this answer, and takes the
      // reply sent to its window meanwhile.
      if (const std::string text = reply_ ? reply_() : std::string(); !text.empty()) {
        send_reply(reinterpret_cast<HWND>(wparam), text);
      }
      result = k_start_taken;
      return true;
    });
  }

  ~WindowsGuard() override { loop_.remove_hook(hook_); }

  void begin_quit() override { ending_->store(true); }

 private:
  void send_reply(HWND later_start, const std::string& text) const {
    if (later_start == nullptr || later_start == loop_.window() || !IsWindow(later_start)) return;
    COPYDATASTRUCT data{k_start_reply_tag, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(later_start, WM_COPYDATA, reinterpret_cast<WPARAM>(loop_.window()),
                        reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &ignored);
  }

  UniqueHandle mutex_;
  WindowsMainLoop& loop_;
  ForwardedStart on_forward_;
  StartReply reply_;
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

struct HolderAnswer {
  LRESULT answer = 0;  // 0 when no holder was found or it did not answer in time
  std::string reply;   // the line to print when the start was taken
};

// The holder's answer to this start's message, and the reply it sent to this
// start's loop window while this start waited for the answer.
HolderAnswer ask_holder(WindowsMainLoop& loop, const std::string& text) {
  HWND first = find_first_instance(loop);
  if (first == nullptr) return {};
  HolderAnswer asked;
  const int hook = loop.add_hook([&asked, first](UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    if (message != WM_COPYDATA || reinterpret_cast<HWND>(wparam) != first) return false;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data == nullptr || data->dwData != k_start_reply_tag) return false;
    asked.reply = start_message_text(*data).value_or(std::string());
    result = TRUE;
    return true;
  });
  // Lets the first instance bring its window to the front.
  AllowSetForegroundWindow(ASFW_ANY);
  COPYDATASTRUCT data{k_start_message_tag, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(first, WM_COPYDATA, reinterpret_cast<WPARAM>(loop.window()), reinterpret_cast<LPARAM>(&data),
                          SMTO_ABORTIFHUNG, 5000, &answer) != 0) {
    asked.answer = static_cast<LRESULT>(answer);
  }
  loop.remove_hook(hook);
  return asked;
}

}  // namespace

std::unique_ptr<SingleInstanceGuard> acquire_single_instance(std::string_view name, MainLoop& loop,
                                                             ForwardedStart on_forward, StartReply reply) {
  auto& windows_loop = static_cast<WindowsMainLoop&>(loop);
  const std::wstring mutex_name = L"Local\\Tarvex.SingleInstance." + to_wide(name);
  std::string text;
  // The holder may still be starting, or ending: an ending one is waited for.
  const Clock::time_point give_up = Clock::now() + k_holder_wait;
  while (true) {
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutex_name.c_str()));
    if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) {
      return std::make_unique<WindowsGuard>(std::move(mutex), windows_loop, std::move(on_forward), std::move(reply));
    }
    // An ending holder's mutex goes with its last handle, this one included.
    mutex.reset();
    if (text.empty()) {
      const Json message = {{"args", process_arguments()}, {"cwd", current_directory()}};
      text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (const HolderAnswer asked = ask_holder(windows_loop, text); asked.answer == k_start_taken) {
      if (!asked.reply.empty()) std::cout << asked.reply << std::endl;
      end_process(0);
    }
    if (Clock::now() >= give_up) {
      fatal_error("the instance that holds the single-instance guard neither took this start nor ended within " +
                  std::to_string(k_holder_wait.count()) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace tarvex::shell
