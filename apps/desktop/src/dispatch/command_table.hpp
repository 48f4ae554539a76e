#pragma once

#include <span>
#include <string_view>

#include "apps/desktop/shell/application.hpp"
#include "apps/desktop/src/app_context.hpp"
#include "apps/desktop/src/dispatch/command_args.hpp"
#include "apps/desktop/src/elevation/elevation_launcher.hpp"

namespace tarvex::app {

// What every command body is given beside its arguments: the application
// handle and the application context over the machine the program is bound
// to. It lives as long as the application, so tasks may hold on to it.
struct CommandEnv {
  shell::App& app;
  AppContext& context;
  ElevationLauncher& launcher;
};

// Where a body runs: inline on the event-loop thread, or as a runtime task.
enum class Runs { main_thread, task };

// A body answers its record as JSON (null for none) or an error text.
using CommandBody = Result<json::Json> (*)(CommandEnv& env, const CommandArgs& args);

struct CommandRow {
  std::string_view name;
  std::span<const ArgSpec> args;
  Runs runs;
  CommandBody body;
};

// The page's commands, in the order of the page's reference table.
std::span<const CommandRow> command_table();

// Handles one call with the rows given: false, touching nothing, for a name
// no row has (matched exactly); otherwise the call is answered, inline before
// returning or later from a task.
bool invoke_command(std::span<const CommandRow> table, CommandEnv& env, shell::Invoke& call);

// The application's command handler: invoke_command over command_table().
bool invoke_handler(CommandEnv& env, shell::Invoke& call);

}  // namespace tarvex::app
