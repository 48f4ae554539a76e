/*
 * Runs a thread's Windows message loop around one hidden window. Tasks from other threads go into
 * a locked queue, and a message to the window wakes the loop to run them; other messages are
 * offered to the registered hooks and then to the default handling. The loop must run on the
 * thread that constructed the object, because a window's messages arrive only at the thread that
 * created it.
 */
#include "apps/desktop/shell/windows/main_loop_windows.hpp"

#include <cstdio>
#include <exception>

#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {

WindowsMainLoop::WindowsMainLoop(std::wstring class_name)
    : class_name_(std::move(class_name)), owner_(std::this_thread::get_id()) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name_.c_str();
  RegisterClassExW(&window_class);
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, class_name_.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
}

WindowsMainLoop::~WindowsMainLoop() {
  // The window goes first, as a class cannot be unregistered while a window of it exists.
  if (window_ != nullptr) DestroyWindow(window_);
  UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
}

LRESULT CALLBACK WindowsMainLoop::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The creation parameter is the loop object. Messages that arrive before this one find no
  // pointer and get the default handling.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* loop = reinterpret_cast<WindowsMainLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (loop != nullptr) {
    if (message == k_run_posted_message) {
      loop->run_posted();
      return 0;
    }
    // A hook may remove itself while it runs: walk a copy.
    std::vector<std::pair<int, MessageHook>> hooks;
    {
      std::lock_guard lock(loop->hooks_lock_);
      hooks = loop->hooks_;
    }
    for (const auto& [id, hook] : hooks) {
      LRESULT result = 0;
      // The first hook that handles a message ends the walk, so hooks added earlier take
      // precedence.
      if (hook(message, wparam, lparam, result)) return result;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void WindowsMainLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(tasks_lock_);
    // The task is queued before the message is posted, so the wake-up finds it. After three quick
    // posts the first message can run all three tasks, and the other two find an empty queue.
    tasks_.push_back(std::move(task));
  }
  PostMessageW(window_, k_run_posted_message, 0, 0);
}

void WindowsMainLoop::run_posted() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(tasks_lock_);
    // Swapping the queue out lets tasks run without the lock, so a task may post another one.
    tasks.swap(tasks_);
  }
  for (const auto& task : tasks) {
    // One failing task must not stop those after it or throw through the window procedure.
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "main-thread task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "main-thread task failed\n");
    }
  }
}

int WindowsMainLoop::run() {
  MSG message{};
  while (true) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got < 0) return 1;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void WindowsMainLoop::quit(int code) {
  // PostQuitMessage acts on the calling thread's queue, so it is posted as a task to reach the
  // loop from another thread.
  post([code] { PostQuitMessage(code); });
}

bool WindowsMainLoop::on_loop_thread() const { return std::this_thread::get_id() == owner_; }

int WindowsMainLoop::add_hook(MessageHook hook) {
  std::lock_guard lock(hooks_lock_);
  hooks_.emplace_back(next_hook_, std::move(hook));
  return next_hook_++;
}

void WindowsMainLoop::remove_hook(int id) {
  std::lock_guard lock(hooks_lock_);
  std::erase_if(hooks_, [id](const auto& entry) { return entry.first == id; });
}

std::unique_ptr<MainLoop> make_main_loop(std::string_view instance_name) {
  return std::make_unique<WindowsMainLoop>(L"TarvexShell." + to_wide(instance_name));
}

}  // namespace tarvex::shell
