#pragma once

#include <functional>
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

// The elevated copy of a hand-off, started while the instance that asked for
// it still holds the guard: `wait_for_guard` waits for that one to end. True
// when the copy may take the guard like any start. When the wait fails the
// copy runs without the guard (taking it would forward this start to an
// instance about to end, leaving none running) and says so in the log.
bool join_guard_after_handoff(const std::function<bool()>& wait_for_guard,
                              const std::function<void(const std::string&)>& log);

// A later start of the program: show this instance's window.
void on_second_instance(shell::App& app, std::vector<std::string> args, std::string cwd);

// The program: builds the application with its guard, autostart component,
// setup hook, window-event handler and command handler, then binds the
// machine (once the guard is taken), and runs the event loop on this thread
// until the process ends. `assets` is the page's embedded table (the
// program's main passes page_assets()).
[[noreturn]] void run(shell::AssetTable assets);

}  // namespace tarvex::app
