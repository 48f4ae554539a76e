/*
 * Window forwards each operation to its platform backend and returns the result unchanged.
 * TrackedWindowState instead models a window as four flags under one lock, so a change to two of
 * them is seen whole. Its rule is that only a visible window that is not minimized has the focus:
 * hiding or minimizing clears it, and set_focus refuses it otherwise.
 */
#include "apps/desktop/shell/window.hpp"

#include <utility>

namespace tarvex::shell {

// The backend must not be null, since the operations below dereference it.
Window::Window(std::string label, std::unique_ptr<WindowBackend> backend)
    : label_(std::move(label)), backend_(std::move(backend)) {}

Status Window::load() { return backend_->load(); }
Status Window::show() { return backend_->show(); }
Status Window::hide() { return backend_->hide(); }
Status Window::minimize() { return backend_->minimize(); }
Status Window::unminimize() { return backend_->unminimize(); }
Status Window::set_focus() { return backend_->set_focus(); }
Status Window::toggle_maximize() { return backend_->toggle_maximize(); }
Result<bool> Window::is_visible() { return backend_->is_visible(); }
Result<bool> Window::is_minimized() { return backend_->is_minimized(); }
Result<bool> Window::is_maximized() { return backend_->is_maximized(); }

// Leaves minimized_ alone, so a window hidden while minimized comes back minimized and cannot take
// the focus until unminimize().
Status TrackedWindowState::show() {
  std::lock_guard lock(state_lock_);
  visible_ = true;
  return {};
}

Status TrackedWindowState::hide() {
  std::lock_guard lock(state_lock_);
  visible_ = false;
  focused_ = false;
  return {};
}

Status TrackedWindowState::minimize() {
  std::lock_guard lock(state_lock_);
  minimized_ = true;
  focused_ = false;
  return {};
}

// The focus lost in minimize() is not restored; it takes a set_focus() call after this one.
Status TrackedWindowState::unminimize() {
  std::lock_guard lock(state_lock_);
  minimized_ = false;
  return {};
}

Status TrackedWindowState::set_focus() {
  std::lock_guard lock(state_lock_);
  // A hidden or minimised window cannot take the focus.
  if (!visible_ || minimized_) return Error{"the window is not shown"};
  focused_ = true;
  return {};
}

// Works on a hidden or minimized window too, since no other flag is read or changed.
Status TrackedWindowState::toggle_maximize() {
  std::lock_guard lock(state_lock_);
  maximized_ = !maximized_;
  return {};
}

bool TrackedWindowState::visible() const {
  std::lock_guard lock(state_lock_);
  return visible_;
}

bool TrackedWindowState::minimized() const {
  std::lock_guard lock(state_lock_);
  return minimized_;
}

bool TrackedWindowState::maximized() const {
  std::lock_guard lock(state_lock_);
  return maximized_;
}

bool TrackedWindowState::focused() const {
  std::lock_guard lock(state_lock_);
  return focused_;
}

}  // namespace tarvex::shell
