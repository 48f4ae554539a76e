#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/shell/application.hpp"

namespace tarvex::app {

// The single-instance guard's name.
inline constexpr const char* k_instance_name = "tarvex";

// "--elevation-nonce=" followed by exactly 32 hexadecimal digits, 50 bytes.
bool is_handoff_argument(std::string_view arg);

// True when any argument is a hand-off argument; the first one ends the search.
bool started_for_elevation_handoff(const std::vector<std::string>& args);

// A later start of the program: show this instance's window.
void on_second_instance(shell::App& app, std::vector<std::string> args, std::string cwd);

// The program: binds the machine, builds the application with its guard,
// autostart component, setup hook, window-event handler and command handler,
// and runs the event loop on this thread until the process ends. `assets`
// is the page's embedded table (the program's main passes page_assets()).
[[noreturn]] void run(shell::AssetTable assets);

}  // namespace tarvex::app
