#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/shell/application.hpp"
#include "apps/desktop/src/program/loop_clock.hpp"
#include "apps/desktop/src/program/program_services.hpp"

namespace tarvex::app {

inline constexpr const char* k_program_version = "0.1.12";

// True when an argument after the program path is exactly "--minimized".
bool started_minimized(const std::vector<std::string>& args);

// Refreshes the shell's icon cache once per program version, remembered in
// shell-icons.txt in the data folder (written plainly, not atomically).
void refresh_shell_icons_once(ProgramServices& services);

// The setup hook, in its order: the start-with-Windows default, the shell
// icon refresh, services left paused, the elevation hand-off, the apps
// selection, the tray (its error is the hook's error), the minimised flag,
// the window hidden or the watchdog started, then the start-up
// reconciliation, the maintenance loop and the tooltip thread.
Status setup_app(shell::App& app, ProgramServices& services, LoopClock& clock, const std::vector<std::string>& args);

// The tray's handlers: a released left click and "show" show the window,
// "quit" runs the quit path.
void on_tray_icon_event(shell::App& app, const shell::TrayEvent& event);
void on_tray_menu_event(shell::App& app, ProgramServices& services, std::string_view item_id);

// Hands a later start over to this instance's end (it runs itself once this
// one is gone), puts the machine back, cancels an open file dialog (its
// blocking job would hold the runtime's stop up) and ends the application
// with exit code 0, each step run whatever the one before did. The state files stay as they are.
void quit_app(shell::App& app, ProgramServices& services);

}  // namespace tarvex::app
