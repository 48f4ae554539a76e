#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/shell/main_loop.hpp"

namespace tarvex::shell {

// The main loop on Windows: the thread's message loop with one hidden
// top-level window of our own class (never shown). It runs posted tasks,
// receives the tray's notifications and a later start's message; a
// top-level window, unlike a message-only one, also hears the taskbar's
// "TaskbarCreated" broadcast.
class WindowsMainLoop final : public MainLoop {
 public:
  // Answers true when it handled the message (and sets the result).
  using MessageHook = std::function<bool(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result)>;

  explicit WindowsMainLoop(std::wstring class_name);
  ~WindowsMainLoop() override;

  void post(std::function<void()> task) override;
  int run() override;
  void quit(int code) override;
  bool on_loop_thread() const override;
  void set_quit_signal_handler(std::function<void()>) override {}

  HWND window() const { return window_; }
  const std::wstring& class_name() const { return class_name_; }
  // Hooks run on the loop thread; they may be added and removed anywhere.
  int add_hook(MessageHook hook);
  void remove_hook(int id);

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_posted();

  std::wstring class_name_;
  HWND window_ = nullptr;
  std::thread::id owner_;
  std::mutex tasks_lock_;  // guards tasks_
  std::vector<std::function<void()>> tasks_;
  std::mutex hooks_lock_;  // guards hooks_ and next_hook_
  std::vector<std::pair<int, MessageHook>> hooks_;
  int next_hook_ = 1;
};

inline constexpr UINT k_run_posted_message = WM_APP + 1;
inline constexpr UINT k_tray_message = WM_APP + 2;

// The WM_COMMAND id of item `index` of the menu of tray icon `icon_id`
// (icon ids count from 1), unique among the program's tray icons.
constexpr UINT tray_menu_command(UINT icon_id, std::size_t index) {
  return (icon_id << 8) + static_cast<UINT>(index) + 1;
}

}  // namespace tarvex::shell
