#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/shell/app_config.hpp"
#include "apps/desktop/shell/main_loop.hpp"
#include "apps/desktop/shell/tray.hpp"
#include "apps/desktop/shell/window.hpp"

namespace tarvex::shell {

// How window "main" gets its browser: the program to start (none for a
// window without a browser) and its arguments.
struct BrowserLaunch {
  std::optional<std::string> program;
  std::vector<std::string> args;
  std::string title;
  // Called once when the browser cannot be started, with the reason.
  std::function<void(const std::string& problem)> on_unavailable;
};

// Makes the platform's window. `on_closed_by_user` is called (on any
// thread) when the user closed the browser window.
std::unique_ptr<WindowBackend> make_window_backend(const WindowConfig& config, BrowserLaunch launch,
                                                   std::function<void()> on_closed_by_user);

// What the platform reports for a tray icon; called on the main thread.
struct TrayCallbacks {
  std::function<void(const TrayEvent&)> on_event;
  std::function<void(const std::string& item_id)> on_menu_item;
};

// Makes the platform's tray icon (on Windows, owned by the loop's window).
Result<std::unique_ptr<TrayBackend>> make_tray_backend(MainLoop& loop, const TrayIconSpec& definition,
                                                       TrayCallbacks callbacks);

// The platform's usual browser for app windows, when it is installed:
// Edge on Windows, Chromium on Linux.
std::optional<std::string> default_browser_program();

// Why a window of the usual browser cannot be shown here (Linux: no
// display), or nothing.
std::optional<std::string> browser_display_problem();

}  // namespace tarvex::shell
