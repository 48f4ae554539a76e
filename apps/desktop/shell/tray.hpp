#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/shell/context.hpp"
#include "engine/common/result.hpp"

namespace tarvex::shell {

class App;

struct MenuItem {
  std::string id;
  std::string label;
};

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };

// A pointer event on the tray icon. A click is reported twice: once when the
// button goes down and once when it is released.
struct TrayEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::up;
};

using TrayMenuHandler = std::function<void(App& app, std::string_view item_id)>;
using TrayEventHandler = std::function<void(App& app, const TrayEvent& event)>;

// What a tray icon is made from. The handlers run on the main thread.
struct TrayIconSpec {
  std::string id;
  std::optional<Icon> icon;
  std::optional<std::string> tooltip;
  std::vector<MenuItem> menu;
  // When false, the menu opens only on the platform's context click.
  bool menu_on_left_click = true;
  TrayMenuHandler on_menu_event;
  TrayEventHandler on_tray_event;
};

// The platform side of one tray icon; removed from the notification area
// when destroyed. Thread-safe.
class TrayBackend {
 public:
  virtual ~TrayBackend() = default;
  virtual Status set_tooltip(const std::optional<std::string>& text) = 0;
  virtual Status set_icon(const std::optional<Icon>& icon) = 0;
};

// A tray icon of the application, looked up by its id. Thread-safe; the
// state it was given (tooltip, icon, menu) can be read back, which is how
// tests see the tray on Linux.
class TrayIcon {
 public:
  // `post` hands events to the handlers on the main thread.
  using Poster = std::function<void(std::function<void()>)>;

  TrayIcon(TrayIconSpec definition, std::unique_ptr<TrayBackend> backend, App& app, Poster post);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  const std::string& id() const { return spec_.id; }
  // Nothing removes the tooltip.
  Status set_tooltip(std::optional<std::string> text);
  Status set_icon(std::optional<Icon> icon);
  std::optional<std::string> tooltip() const;
  std::optional<Icon> icon() const;
  const std::vector<MenuItem>& menu() const { return spec_.menu; }
  bool menu_on_left_click() const { return spec_.menu_on_left_click; }

  // Hand an event to the handlers on the main thread, as the platform does
  // (and as tests and the Linux quit signal do). An unknown item id still
  // reaches the menu handler, which ignores what it does not know.
  void emit_event(const TrayEvent& event);
  void emit_menu_event(std::string_view item_id);

  // Removes the icon from the notification area when the application ends;
  // later changes answer an error.
  void release_platform();

 private:
  TrayIconSpec spec_;
  std::unique_ptr<TrayBackend> backend_;
  App& app_;
  Poster post_;
  mutable std::mutex state_lock_;  // guards the two fields below and the backend's calls
  std::optional<std::string> tooltip_;
  std::optional<Icon> icon_;
};

}  // namespace tarvex::shell
