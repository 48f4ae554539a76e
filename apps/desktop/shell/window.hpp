#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/common/result.hpp"

namespace tarvex::shell {

// What a platform window does. Thread-safe: each call may come from any
// thread. On Windows it acts on the browser's top-level window; on Linux,
// and when no browser runs, it is tracked state. No browser is started
// before load() or show() asks for one, so a start into the tray opens no
// window at all.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  // Starts the browser on the page when none runs, leaving the window as it
  // is wanted (hidden until show()), so the page can get ready unseen.
  virtual Status load() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status minimize() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Status toggle_maximize() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_maximized() = 0;
  // The user closed the browser window: what is left is a hidden window,
  // which the next show() opens again.
  virtual void closed_by_user() = 0;
  // The window goes away for good (the browser is asked to close).
  virtual void destroy() = 0;
};

// An event of a window, handed to the window-event handlers on the main
// thread. Only a close request can be cancelled.
class WindowEvent {
 public:
  enum class Kind { close_requested, destroyed };

  explicit WindowEvent(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  // Keeps the window: valid for close_requested only.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  Kind kind_;
  bool close_prevented_ = false;
};

class Window;
using WindowEventHandler = std::function<void(Window& window, WindowEvent& event)>;

// A window of the application, looked up by its label. Every operation is
// thread-safe and runs on the calling thread; a failure is an error value.
class Window {
 public:
  Window(std::string label, std::unique_ptr<WindowBackend> backend);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return label_; }
  Status load();
  Status show();
  Status hide();
  Status minimize();
  Status unminimize();
  Status set_focus();
  Status toggle_maximize();
  Result<bool> is_visible();
  Result<bool> is_minimized();
  Result<bool> is_maximized();

  WindowBackend& backend() { return *backend_; }
  bool destroyed() const { return destroyed_.load(); }
  void mark_destroyed() { destroyed_.store(true); }

 private:
  std::atomic<bool> destroyed_{false};
  std::string label_;
  std::unique_ptr<WindowBackend> backend_;
};

// The tracked window used on Linux and when no browser window exists:
// remembers visibility, minimisation, maximisation and focus.
class TrackedWindowState {
 public:
  Status show();
  Status hide();
  Status minimize();
  Status unminimize();
  Status set_focus();
  Status toggle_maximize();
  bool visible() const;
  bool minimized() const;
  bool maximized() const;
  bool focused() const;

 private:
  mutable std::mutex state_lock_;
  bool visible_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool focused_ = false;
};

}  // namespace tarvex::shell
