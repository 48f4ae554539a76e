#include "apps/desktop/src/program/run.hpp"

#include <chrono>
#include <memory>
#include <optional>

#include "apps/desktop/shell/process_exit.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "apps/desktop/shell/single_instance_wait.hpp"
#include "apps/desktop/src/dispatch/command_table.hpp"
#include "apps/desktop/src/elevation/diagnostics_log.hpp"
#include "apps/desktop/src/program/back_end.hpp"
#include "apps/desktop/src/program/loop_clock.hpp"
#include "apps/desktop/src/program/machine.hpp"
#include "apps/desktop/src/program/main_window.hpp"
#include "apps/desktop/src/program/setup.hpp"
#include "engine/common/diagnostics.hpp"

namespace tarvex::app {
namespace {

constexpr std::string_view k_nonce_prefix = "--elevation-nonce=";

// How long an elevated copy waits for the instance that asked for it to end.
constexpr std::chrono::seconds k_handoff_guard_wait{60};

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_handoff_argument(std::string_view arg) {
  if (arg.size() < k_nonce_prefix.size() || !arg.starts_with(k_nonce_prefix)) return false;
  if (arg.size() != k_nonce_prefix.size() + 32) return false;
  for (const char c : arg.substr(k_nonce_prefix.size())) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

bool started_for_elevation_handoff(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (is_handoff_argument(arg)) return true;
  }
  return false;
}

bool join_guard_after_handoff(const std::function<bool()>& wait_for_guard,
                              const std::function<void(const std::string&)>& log) {
  if (wait_for_guard()) return true;
  log("elevation: hand-off: the instance that asked for elevation still runs after " +
      std::to_string(k_handoff_guard_wait.count()) + " s; this copy runs without the single-instance guard");
  return false;
}

void on_second_instance(shell::App& app, std::vector<std::string>, std::string) { show_main_window(app); }

void run(shell::AssetTable assets) {
  engine::set_diagnostics_sink([](std::string_view line) { append_log_line(line); });
  const shell::AutostartConfig autostart{"Tarvex", {"--minimized"}};
  const std::vector<std::string> args = shell::process_arguments();
  const bool handoff = started_for_elevation_handoff(args);
  const bool elevated_handoff = handoff && process_elevated();

  shell::Builder builder;
  // The elevated copy of a hand-off waits for the instance that asked for it
  // to end and then takes the guard like any start, so two instances never
  // share the state files; one instance is always left running.
  const bool take_guard =
      !elevated_handoff ||
      join_guard_after_handoff(
          [] { return shell::wait_until_single_instance_free(k_instance_name, k_handoff_guard_wait); },
          [](const std::string& line) { append_log_line(line); });
  if (take_guard) builder.single_instance(k_instance_name, on_second_instance);
  builder.autostart(autostart);

  // Bound below, before the application runs any of these callbacks.
  std::optional<AppContext> context;
  std::optional<BackEnd> services;
  std::optional<RuntimeClock> clock;
  builder.setup([&](shell::App& app) {
    clock.emplace(app.runtime());
    // The first reading of the device facts may take a while on Windows (WMI):
    // do it now on a worker, so no command waits for it.
    app.runtime().spawn([&context] { warm_device_profile(*context); });
    return setup_app(app, *services, *clock, shell::process_arguments());
  });
  builder.on_window_event(on_window_event);
  std::optional<CommandEnv> env;
  builder.invoke_handler([&env](shell::App&, shell::Invoke& call) { return invoke_handler(*env, call); });

  // Building takes the guard, waiting for an instance that is ending; only
  // then is the machine read, so a start during a quit runs on the machine
  // that quit left, not on the copy it was still putting back.
  std::unique_ptr<shell::App> app = builder.build(shell::create_context(std::move(assets)));
  Result<std::unique_ptr<Machine>> bound = bind_machine();
  if (!bound) {
    append_log_line("start: " + bound.error());
    shell::fatal_error(bound.error());
  }
  std::unique_ptr<Machine> machine = std::move(bound).value();
  context.emplace(machine->host(), machine->timer(), machine->memory_lists(), machine->restore_points(),
                  machine->lighting());
  context->key_protection = &machine->key_protection();
  services.emplace(*context);
  std::unique_ptr<ElevationLauncher> launcher = make_elevation_launcher();

  shell::App* handle = app.get();
  context->run_blocking = [handle](const std::function<void()>& job) {
    try {
      handle->runtime().spawn_blocking([&job] { job(); }).get();
      return true;
    } catch (...) {
      return false;
    }
  };
  env.emplace(CommandEnv{*app, *context, *launcher});
  shell::end_process(app->run());
}

}  // namespace tarvex::app
