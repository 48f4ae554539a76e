/*
 * Keeps the tray icon's tooltip and image beside the platform backend and posts its events to the
 * handlers. A change goes to the backend first, under state_lock_, and is remembered only when
 * accepted, so a refused change leaves the readable state as it was.
 */
#include "apps/desktop/shell/tray.hpp"

#include <utility>

namespace tarvex::shell {

TrayIcon::TrayIcon(TrayIconSpec definition, std::unique_ptr<TrayBackend> backend, App& app, Poster post)
    : spec_(std::move(definition)), backend_(std::move(backend)), app_(app), post_(std::move(post)) {
  tooltip_ = spec_.tooltip;
  icon_ = spec_.icon;
}

void TrayIcon::release_platform() {
  std::lock_guard lock(state_lock_);
  // Without a backend the setters answer an error, while the getters still give the last state.
  backend_.reset();
}

Status TrayIcon::set_tooltip(std::optional<std::string> text) {
  std::lock_guard lock(state_lock_);
  if (!backend_) return Error{"the tray icon is gone"};
  Status status = backend_->set_tooltip(text);
  if (status) tooltip_ = std::move(text);
  return status;
}

Status TrayIcon::set_icon(std::optional<Icon> icon) {
  std::lock_guard lock(state_lock_);
  if (!backend_) return Error{"the tray icon is gone"};
  Status status = backend_->set_icon(icon);
  if (status) icon_ = icon;
  return status;
}

std::optional<std::string> TrayIcon::tooltip() const {
  std::lock_guard lock(state_lock_);
  return tooltip_;
}

std::optional<Icon> TrayIcon::icon() const {
  std::lock_guard lock(state_lock_);
  return icon_;
}

void TrayIcon::emit_event(const TrayEvent& event) {
  // The event is copied because the task may outlive the caller's reference. The task holds a
  // plain `this`, so the icon must outlive whatever is posted.
  post_([this, event] {
    if (spec_.on_tray_event) spec_.on_tray_event(app_, event);
  });
}

void TrayIcon::emit_menu_event(std::string_view item_id) {
  post_([this, id = std::string(item_id)] {
    if (spec_.on_menu_event) spec_.on_menu_event(app_, id);
  });
}

}  // namespace tarvex::shell
