/*
 * Hands a program that is not elevated over to an elevated copy of itself, and picks the work up
 * in that copy. The outgoing side saves the requested groups under a nonce, starts the copy with
 * that nonce on its command line and ends the application once the start has succeeded. The
 * incoming side finds the nonce among its arguments, takes the matching request and switches its
 * groups on. Both sides write their decisions to the diagnostics log, which also receives the
 * page's own messages.
 */
#include "apps/desktop/src/elevation/elevation.hpp"

#include <filesystem>
#include <thread>

#include "apps/desktop/shell/process_exit.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/elevation/diagnostics_log.hpp"
#include "apps/desktop/src/store/elevation_request.hpp"
#include "engine/common/process_id.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::app {
namespace {

constexpr std::string_view k_nonce_switch = "--elevation-nonce=";
constexpr std::size_t k_nonce_digits = 32;
constexpr std::size_t k_boot_note_characters = 200;
// ShellExecuteW answers a value above this when the program was started.
constexpr std::int64_t k_shell_execute_failure_limit = 32;

// Plain range checks accept any char value, including the negative ones that bytes of non-ASCII
// text can have, for which std::isxdigit is undefined.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

const char* bool_text(bool value) { return value ? "true" : "false"; }

std::string elevated_and_pid(AppContext& context) {
  return std::string("elevated=") + bool_text(context.host.is_elevated()) +
         " pid=" + std::to_string(current_process_id());
}

// One that stays is logged; it goes stale within two minutes.
void remove_elevation_request() {
  if (const Status removed = engine::remove_state_file(elevation_request_path()); !removed) {
    append_log_line("elevation: " + removed.error());
  }
}

// Runs on the relaunch thread. The nonce goes on the command line only, never
// into the log.
Status shell_execute_runas(ElevationLauncher& launcher, const std::filesystem::path& program, std::string_view nonce) {
  const std::string parameters = "--elevated-relaunch " + std::string(k_nonce_switch) + std::string(nonce);
  const std::int64_t returned = launcher.run_as(program, parameters);
  append_log_line("relaunch: ShellExecuteW returned " + std::to_string(returned));
  // The limit itself is a failure: 32 gives the error, 33 counts as started.
  if (returned <= k_shell_execute_failure_limit) {
    return Error{"ShellExecuteW(runas) failed with code " + std::to_string(returned)};
  }
  return {};
}

}  // namespace

std::optional<std::string> handoff_nonce(std::string_view argument) {
  // The exact length makes the rest after the switch 32 bytes long, so the loop below has only
  // their kind to check.
  if (argument.size() != k_nonce_switch.size() + k_nonce_digits || !argument.starts_with(k_nonce_switch)) {
    return std::nullopt;
  }
  const std::string_view digits = argument.substr(k_nonce_switch.size());
  for (const char c : digits) {
    if (!is_hex_digit(c)) return std::nullopt;
  }
  return ascii_lower(digits);
}

std::optional<std::string> elevation_nonce_arg(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // A malformed hand-off argument is passed over and the search goes on, so a later well-formed
    // one still counts.
    if (std::optional<std::string> nonce = handoff_nonce(arg)) return nonce;
  }
  return std::nullopt;
}

Status relaunch_elevated(ElevationLauncher& launcher, std::string_view nonce) {
  const Result<std::filesystem::path> program = launcher.own_program();
  if (!program) return Error{"current exe: " + program.error()};
  append_log_line("relaunch: exe=" + path_to_utf8(*program));

  // Written by the worker and read after join, which orders the two without a lock. Still empty
  // after the join means that the worker threw.
  std::optional<Status> outcome;
  std::thread worker;
  try {
    // Program and nonce are copied into the thread; launcher and outcome are references, valid
    // because this function joins the worker before it returns.
    worker = std::thread([&launcher, &outcome, program = *program, nonce = std::string(nonce)] {
      try {
        outcome = shell_execute_runas(launcher, program, nonce);
      } catch (...) {
        // An exception leaving a thread's function would end the process through std::terminate,
        // so it is turned into an empty outcome here.
        outcome.reset();
      }
    });
  } catch (const std::system_error&) {
    // The join below needs a started thread, so control must not come back from this call.
    shell::fatal_error("failed to spawn thread");
  }
  worker.join();
  if (!outcome) return Error{"the re-launch thread panicked"};
  return *outcome;
}

Status elevate(AppContext& context, ElevationLauncher& launcher, const EndApplication& end_application,
               const std::vector<std::string>& requested) {
  // Logged ahead of the checks, so a refused request leaves a line too. Both refusals come before
  // anything is saved or started.
  append_log_line("elevate: requested=" + log_list_text(requested) + " " + elevated_and_pid(context));
  if (context.host.is_elevated()) return Error{"already elevated"};
  // Queued behind the quit, it would start a copy that applies again what
  // the quit has just put back.
  if (engine::quit_gate_closed()) return Error{"the program is quitting"};

  std::vector<std::string> groups;
  // The saved names come from the recognised ids, not from the caller's strings: "power",
  // "no_such_group", "power" is saved as "power" alone.
  for (const engine::GroupId id : group_kind(requested)) groups.emplace_back(engine::group_id_text(id));
  const Result<std::string> nonce = save_elevation_request(groups);
  if (!nonce) return Error{nonce.error()};

  // The request is on disk before the copy starts, since the copy looks for it during its own
  // start.
  const Status relaunched = relaunch_elevated(launcher, *nonce);
  if (!relaunched) {
    remove_elevation_request();
    return relaunched;
  }
  // The quit path does not run: what is applied stays applied, and the
  // elevated copy reconciles it when it starts.
  end_application(0);
  return {};
}

Status elevate(AppContext& context, ElevationLauncher& launcher, shell::App& app,
               const std::vector<std::string>& requested) {
  // The reference to app is used only during this call: the other overload invokes the function
  // before it returns and does not store it.
  return elevate(context, launcher, [&app](int code) { app.exit(code); }, requested);
}

void resume_elevation_handoff(AppContext& context, const std::vector<std::string>& args) {
  // Comes before any access to the request, so a start that is not elevated leaves it for the
  // elevated copy.
  if (!context.host.is_elevated()) return;
  const std::optional<std::string> nonce = elevation_nonce_arg(args);
  if (!nonce) {
    // Started as administrator by hand: a pending request is nobody's now.
    remove_elevation_request();
    append_log_line("start: " + elevated_and_pid(context) + " no nonce");
    return;
  }
  // Taken, the request is gone: it waits until its groups can be switched.
  if (Status readable = engine::state_files_readable(k_switch_files); !readable) {
    append_log_line("start: " + elevated_and_pid(context) + " request kept: " + readable.error());
    return;
  }
  const std::optional<std::vector<std::string>> groups = take_elevation_request(*nonce, context.clock());
  // No value means rejected; an empty list is an accepted request that named no groups.
  if (!groups) {
    append_log_line("start: " + elevated_and_pid(context) + " request rejected");
    return;
  }
  append_log_line("start: " + elevated_and_pid(context) + " request=" + log_list_text(*groups));
  const std::vector<engine::GroupId> ids = group_kind(*groups);
  // With nothing to switch, prefs.json is not written either.
  if (ids.empty()) return;
  (void)set_groups_saved(context, ids, true);
}

void resume_elevation_handoff(AppContext& context) { resume_elevation_handoff(context, shell::process_arguments()); }

void boot_note(std::string_view message) {
  // Sanitised before the cut, because first_characters steps by lead bytes. The later flattening
  // swaps one character for one blank, so the limit of 200 still holds; the prefix is not counted
  // in it.
  append_log_line("web: " + first_characters(sanitize_utf8(message), k_boot_note_characters));
}

}  // namespace tarvex::app
