#include "apps/desktop/src/startup/autostart_state.hpp"

#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>

#include "apps/desktop/shell/process_exit.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/common/watched_lock.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app {
namespace {

// The program always adds the component before the application is built, so
// its absence is a fault of the program itself.
shell::Autostart& component_of(shell::App& app) {
  shell::Autostart* component = app.autostart();
  if (component == nullptr) shell::fatal_error("the autostart component is not registered");
  return *component;
}

bool startup_file_exists() {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(startup_path(), error);
  return !error && std::filesystem::exists(status);
}

}  // namespace

bool autostart_state(shell::Autostart& component) {
  const Result<bool> enabled = component.is_enabled();
  if (enabled) return *enabled;
  return load_startup();
}

namespace {

// Guards the registration and startup.json together, so two switches at
// once leave both saying the same.
std::mutex g_autostart_lock;

// Switches the registration; answers whether the component succeeded, and
// in `saved` whether startup.json then took the new state.
bool switch_and_store(shell::Autostart& component, bool on, Status& saved) {
  const auto lock = engine::lock_watched(g_autostart_lock);
  const Status switched = on ? component.enable() : component.disable();
  if (!switched) return false;
  saved = save_startup(on);
  if (!saved) std::cerr << "autostart: " << saved.error() << "\n";
  return true;
}

}  // namespace

bool set_autostart(shell::Autostart& component, bool on) {
  Status saved;
  return switch_and_store(component, on, saved);
}

void sync_autostart_default(shell::Autostart& component) {
  if (startup_file_exists()) return;
  (void)set_autostart(component, false);
}

void sync_autostart_default(shell::App& app) { sync_autostart_default(component_of(app)); }

bool autostart_get(shell::App& app) { return autostart_state(component_of(app)); }

Result<bool> autostart_set(shell::Autostart& component, bool on) {
  constexpr engine::StateFile startup[] = {engine::StateFile::startup};
  if (Status readable = engine::state_files_readable(startup); !readable) return Error{readable.error()};
  const bool was_on = autostart_state(component);
  Status saved;
  (void)switch_and_store(component, on, saved);
  if (!saved) {
    // The registration goes back to what the file says, so the answer's
    // error leaves both as they were.
    if (was_on != on) (void)(was_on ? component.enable() : component.disable());
    return Error{saved.error()};
  }
  return autostart_state(component);
}

Result<bool> autostart_set(shell::App& app, bool on) { return autostart_set(component_of(app), on); }

}  // namespace tarvex::app
