#pragma once

#include "apps/desktop/shell/application.hpp"

namespace tarvex::app {

// The label of the program's one window.
inline constexpr const char* k_main_window = "main";

// Un-minimises, shows and focuses window "main", each step tried even when
// the one before failed; nothing when there is no such window.
void show_main_window(shell::App& app);

// The start was made with "--minimized": set once by the setup hook, read by
// ui_ready.
void set_start_minimized(bool minimized);
bool start_minimized();

// The page has painted its first frame: shows the window unless the start
// was minimised.
void ui_ready(shell::App& app);

// A close request hides the window and is cancelled; other events are ignored.
void on_window_event(shell::Window& window, shell::WindowEvent& event);

}  // namespace tarvex::app
