#pragma once

#include "apps/desktop/shell/application.hpp"
#include "apps/desktop/shell/autostart.hpp"
#include "engine/common/result.hpp"

namespace tarvex::app {

// Whether start with Windows is on: the component's own answer, or the flag
// last stored in startup.json when the component cannot tell.
bool autostart_state(shell::Autostart& component);

// Switches the registration on or off. Only when the component succeeds is
// the new state stored in startup.json (a write error is reported on the
// standard error stream); answers whether the component succeeded. The
// component's error is never shown.
bool set_autostart(shell::Autostart& component, bool on);

// The first start on a machine (no startup.json yet) switches start with
// Windows off, remembering false only when that succeeded. A startup.json
// that exists, whatever it holds, leaves everything alone.
void sync_autostart_default(shell::Autostart& component);
void sync_autostart_default(shell::App& app);

// The commands: the state, and the switch followed by the state read back,
// so the page shows what is really in force. A switch whose state could not
// be stored in startup.json answers the write error and switches the
// registration back: the next start would otherwise take the missing file
// for a first start and switch it off. A
// startup.json that cannot be read answers its read error and nothing is
// switched.
bool autostart_get(shell::App& app);
Result<bool> autostart_set(shell::Autostart& component, bool on);
Result<bool> autostart_set(shell::App& app, bool on);

}  // namespace tarvex::app
