#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/shell/application.hpp"
#include "apps/desktop/src/app_context.hpp"
#include "apps/desktop/src/elevation/elevation_launcher.hpp"
#include "engine/common/result.hpp"

namespace tarvex::app {

// Asks the application to end with the exit code.
using EndApplication = std::function<void(int exit_code)>;

// The nonce of one hand-off argument: "--elevation-nonce=" and exactly 32
// hexadecimal digits in either case (50 bytes), the digits lower-cased.
std::optional<std::string> handoff_nonce(std::string_view argument);

// The nonce of the first hand-off argument; every argument is examined, the
// program path included.
std::optional<std::string> elevation_nonce_arg(const std::vector<std::string>& args);

// The command elevate (main thread): leaves the known requested groups in
// elevation.json, relaunches the program elevated and, once the elevated
// copy has started, ends the application with exit code 0. Errors: "already
// elevated", "the program is quitting" (nothing is started once the quit
// has begun), the write error of elevation.json, "current exe: {}", "the
// re-launch thread panicked", "ShellExecuteW(runas) failed with code {}"
// (also when the user declines); after a failed relaunch elevation.json is
// gone. Waits on the calling thread for the user's answer to the prompt.
Status elevate(AppContext& context, ElevationLauncher& launcher, const EndApplication& end_application,
               const std::vector<std::string>& requested);
Status elevate(AppContext& context, ElevationLauncher& launcher, shell::App& app,
               const std::vector<std::string>& requested);

// Starts the program's own file with "runas" and the hand-off nonce on a
// thread of its own and waits for it.
Status relaunch_elevated(ElevationLauncher& launcher, std::string_view nonce);

// The setup step of an elevated start: takes the request whose nonce the
// arguments carry (the same user, 0 to 120 seconds old by the context's
// clock, once) and switches its groups on, recording them in prefs.json;
// while a state file switching reads cannot be read the request is left in
// place. An elevated start without a nonce deletes any pending request. Does
// nothing in a process that is not elevated. Never fails.
void resume_elevation_handoff(AppContext& context, const std::vector<std::string>& args);
// The same with the process's own arguments.
void resume_elevation_handoff(AppContext& context);

// The command boot_note: the page's message, cut to 200 characters, as the
// log line "web: {}". Its answer is always null.
void boot_note(std::string_view message);

}  // namespace tarvex::app
