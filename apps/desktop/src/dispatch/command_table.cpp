/*
 * Maps the command names the page calls to function bodies and answers each call with JSON or an
 * error text. invoke_command finds the row by name, then runs it at once or spawns a runtime task,
 * as the row says. Both ways end in run_row, which reads the arguments by the row's specs, calls
 * the body and resolves or rejects the responder. Bodies are thin: they pick arguments by index,
 * call the function that does the work, and turn its result into JSON through a few shared
 * helpers.
 */
#include "apps/desktop/src/dispatch/command_table.hpp"

#include <exception>
#include <utility>

#include "apps/desktop/src/activity/activity_feed.hpp"
#include "apps/desktop/src/assistant/assistant_ask.hpp"
#include "apps/desktop/src/assistant/assistant_settings.hpp"
#include "apps/desktop/src/commands/tuning_commands.hpp"
#include "apps/desktop/src/dashboard/dashboard_status.hpp"
#include "apps/desktop/src/elevation/elevation.hpp"
#include "apps/desktop/src/games/auto_boost.hpp"
#include "apps/desktop/src/games/exe_picker.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/games/game_commands.hpp"
#include "apps/desktop/src/games/process_status.hpp"
#include "apps/desktop/src/startup/autostart_state.hpp"
#include "apps/desktop/src/program/main_window.hpp"
#include "apps/desktop/src/rgb/rgb_status_command.hpp"
#include "engine/cleaner/clean_status.hpp"
#include "engine/cleaner/disk_cleaner.hpp"

namespace tarvex::app {
namespace {

using json::Json;

// The position of a spec in its array is the index its bodies pass to args.text(), args.flag() and
// the like. Reordering an array therefore means changing each body that uses it. Swapping two text
// entries would still compile and read without error, but hand the values over the wrong way
// round.
constexpr std::span<const ArgSpec> k_none{};
constexpr ArgSpec k_requested[] = {{"requested", ArgType::texts}};
constexpr ArgSpec k_message[] = {{"message", ArgType::text}};
constexpr ArgSpec k_selected[] = {{"selected", ArgType::texts}};
constexpr ArgSpec k_choice[] = {{"choice", ArgType::text}};
constexpr ArgSpec k_guid[] = {{"guid", ArgType::text}};
constexpr ArgSpec k_tweak[] = {{"group", ArgType::text}, {"key", ArgType::text}, {"on", ArgType::flag}};
constexpr ArgSpec k_on[] = {{"on", ArgType::flag}};
constexpr ArgSpec k_group[] = {{"id", ArgType::text}, {"on", ArgType::flag}};
constexpr ArgSpec k_ask[] = {{"ask", ArgType::flag}};
// Shared by the commands that take one game id, so a change here reaches remove, activate and
// profile reset alike.
constexpr ArgSpec k_id[] = {{"id", ArgType::text}};
constexpr ArgSpec k_game_add[] = {{"exe", ArgType::text}, {"name", ArgType::optional_text}, {"genre", ArgType::text}};
constexpr ArgSpec k_game_profile[] = {{"id", ArgType::text}, {"groups", ArgType::texts}};
constexpr ArgSpec k_assistant_settings[] = {
    {"baseUrl", ArgType::text}, {"model", ArgType::text}, {"apiKey", ArgType::text}};

// Answered by the four assistant bodies when the context has no key protection; they check before
// dereferencing the pointer.
constexpr const char* k_no_key_protection = "the assistant's key store is not available";

// Shared ending of the commands that answer with the dashboard: an error passes through with its
// text unchanged, a status becomes JSON. A setter thus returns the dashboard record in the same
// call, with no second request needed.
Result<Json> dashboard_answer(const Result<DashboardStatus>& status) {
  if (!status) return Error{status.error()};
  return dashboard_status_json(*status);
}

// With no record to give, the body answers JSON null, which still resolves the call.
Result<Json> ui_ready_body(CommandEnv& env, const CommandArgs&) {
  ui_ready(env.app);
  return Json(nullptr);
}

Result<Json> elevate_body(CommandEnv& env, const CommandArgs& args) {
  // args.texts(0) is the list under "requested"; a failed elevation rejects the call with its own
  // text.
  const Status elevated = elevate(env.context, env.launcher, env.app, args.texts(0));
  if (!elevated) return Error{elevated.error()};
  return Json(nullptr);
}

Result<Json> boot_note_body(CommandEnv&, const CommandArgs& args) {
  boot_note(args.text(0));
  return Json(nullptr);
}

Result<Json> autostart_get_body(CommandEnv& env, const CommandArgs&) { return Json(autostart_get(env.app)); }

// Answers the state that autostart_set returns, not the flag that was asked for, so the page shows
// the outcome.
Result<Json> autostart_set_body(CommandEnv& env, const CommandArgs& args) {
  const Result<bool> state = autostart_set(env.app, args.flag(0));
  if (!state) return Error{state.error()};
  return Json(*state);
}

Result<Json> apps_select_body(CommandEnv& env, const CommandArgs& args) {
  return dashboard_answer(apps_select(env.context, args.texts(0)));
}

// The choice is only known to be a string at this point. An unknown one such as "2ms" is refused
// by timer_set, and that error reaches the page through dashboard_answer.
Result<Json> timer_set_body(CommandEnv& env, const CommandArgs& args) {
  return dashboard_answer(timer_set(env.context, args.text(0)));
}

Result<Json> power_plan_set_body(CommandEnv& env, const CommandArgs& args) {
  return dashboard_answer(power_plan_set(env.context, args.text(0)));
}

// Indexes follow k_tweak: 0 is the group, 1 the key and 2 the flag.
Result<Json> tweak_set_body(CommandEnv& env, const CommandArgs& args) {
  return dashboard_answer(tweak_set(env.context, args.text(0), args.text(1), args.flag(2)));
}

Result<Json> dashboard_status_body(CommandEnv& env, const CommandArgs&) {
  return dashboard_answer(build_dashboard_status(env.context));
}

Result<Json> boost_set_body(CommandEnv& env, const CommandArgs& args) {
  return dashboard_answer(boost_set(env.context, args.flag(0)));
}

// Here the group's name travels under the key "id", at index 0, with the flag at index 1.
Result<Json> group_set_body(CommandEnv& env, const CommandArgs& args) {
  return dashboard_answer(group_set(env.context, args.text(0), args.flag(1)));
}

// Needs nothing from the environment; the feed is built anew for each call.
Result<Json> activity_feed_body(CommandEnv&, const CommandArgs&) {
  const Result<std::vector<ActivityItem>> feed = build_activity_feed();
  if (!feed) return Error{feed.error()};
  return activity_feed_json(*feed);
}

// A clean status carries its failures inside itself, in two optional texts. Either one turns the
// whole answer into an error, and unread wins if both are set. The JSON is built only when neither
// is present.
Result<Json> clean_answer(const engine::CleanStatus& status) {
  if (status.unread) return Error{*status.unread};
  if (status.unsaved) return Error{*status.unsaved};
  return engine::clean_status_json(status);
}

Result<Json> clean_status_body(CommandEnv& env, const CommandArgs&) {
  return clean_answer(engine::clean_status(env.context.host));
}

Result<Json> clean_restore_body(CommandEnv& env, const CommandArgs&) {
  return clean_answer(engine::clean_restore(env.context.host));
}

// The scan returns a report directly and has no error to pass on, unlike disk_clean below.
Result<Json> disk_scan_body(CommandEnv&, const CommandArgs&) { return engine::report_json(engine::disk_scan()); }

Result<Json> disk_clean_body(CommandEnv& env, const CommandArgs&) {
  const Result<engine::Report> report = engine::disk_clean(env.context.host);
  if (!report) return Error{report.error()};
  return engine::report_json(*report);
}

// Does for the game commands what dashboard_answer does for the dashboard: the error text or the
// complete games status.
Result<Json> games_answer(const Result<engine::GamesStatus>& status) {
  if (!status) return Error{status.error()};
  return engine::games_status_json(*status);
}

Result<Json> games_status_body(CommandEnv& env, const CommandArgs&) {
  return games_answer(games::build_games_status(env.context.host, false));
}

// Differs from games_status only in the flag passed to build_games_status.
Result<Json> games_refresh_body(CommandEnv& env, const CommandArgs&) {
  return games_answer(games::build_games_status(env.context.host, true));
}

// The dialog blocks a thread of the pool for blocking work, never a worker.
Result<Json> game_add_dialog_body(CommandEnv& env, const CommandArgs&) {
  // The lambda writes to this local by reference, so run_blocking must be finished with it before
  // it returns.
  std::optional<std::string> chosen;
  // Null stands both for a dialog closed without a choice and for work that run_blocking reported
  // as not done; the page cannot tell them apart.
  if (!env.context.run_blocking([&chosen] { chosen = games::pick_game_exe(); }) || !chosen) return Json(nullptr);
  return Json(*chosen);
}

Result<Json> game_add_body(CommandEnv& env, const CommandArgs& args) {
  // The view made from this name borrows the string held in args, which run_row keeps alive until
  // the body returns. A null name is passed on as nullopt, so add_game can tell it from an empty
  // one.
  const std::optional<std::string>& name = args.optional_text(1);
  return games_answer(games::add_game(env.context.host, args.text(0),
                                      name ? std::optional<std::string_view>(*name) : std::nullopt, args.text(2)));
}

Result<Json> game_remove_body(CommandEnv& env, const CommandArgs& args) {
  return games_answer(games::remove_game(env.context.host, args.text(0)));
}

Result<Json> game_activate_body(CommandEnv& env, const CommandArgs& args) {
  return games_answer(games::activate_game(env.context.host, args.text(0)));
}

// Takes no id, as the boost to stop is not chosen by the page.
Result<Json> game_deactivate_body(CommandEnv& env, const CommandArgs&) {
  return games_answer(games::stop_game_boost(env.context.host));
}

// The list at index 1 is the set of groups for the game whose id is at index 0.
Result<Json> game_profile_set_body(CommandEnv& env, const CommandArgs& args) {
  return games_answer(games::set_game_profile(env.context.host, args.text(0), args.texts(1)));
}

Result<Json> game_profile_reset_body(CommandEnv& env, const CommandArgs& args) {
  return games_answer(games::reset_game_profile(env.context.host, args.text(0)));
}

// Only reads the switch. A failed read is answered as an error rather than as false, so the page
// does not mistake it for a switch that is off.
Result<Json> game_auto_get_body(CommandEnv&, const CommandArgs&) {
  const Result<bool> armed = games::auto_boost_switch();
  if (!armed) return Error{armed.error()};
  return Json(*armed);
}

// Answers the state returned after storing, and rejects the call if the switch could not be set.
Result<Json> game_auto_set_body(CommandEnv& env, const CommandArgs& args) {
  const Result<bool> armed = games::set_auto_boost(env.context.host, args.flag(0));
  if (!armed) return Error{armed.error()};
  return Json(*armed);
}

Result<Json> process_status_body(CommandEnv& env, const CommandArgs&) {
  return games::process_status_json(games::refresh_process_status(env.context.host));
}

// The page must send "ask" explicitly; without it the call is refused before this body runs.
Result<Json> rgb_status_body(CommandEnv& env, const CommandArgs& args) {
  return engine::rgb_status_json(rgb_status(env.context, args.flag(0)));
}

Result<Json> assistant_status_body(CommandEnv& env, const CommandArgs&) {
  // Checked first because the next line dereferences the pointer.
  if (!env.context.key_protection) return Error{k_no_key_protection};
  const Result<AssistantSettings> settings = load_assistant_settings(*env.context.key_protection);
  if (!settings) return Error{settings.error()};
  // The page gets a status derived from the settings, not the settings record itself.
  return assistant_status_json(assistant_status_of(*settings));
}

Result<Json> assistant_configure_body(CommandEnv& env, const CommandArgs& args) {
  if (!env.context.key_protection) return Error{k_no_key_protection};
  // The arguments follow k_assistant_settings: base URL, model, API key. All three are required
  // strings, so a missing or null one is refused before anything is configured.
  const Result<AssistantStatus> status =
      configure_assistant(*env.context.key_protection, args.text(0), args.text(1), args.text(2));
  if (!status) return Error{status.error()};
  return assistant_status_json(*status);
}

Result<Json> assistant_forget_body(CommandEnv& env, const CommandArgs&) {
  if (!env.context.key_protection) return Error{k_no_key_protection};
  // Answers with the status after forgetting, so the page can redraw from this one reply.
  const Result<AssistantStatus> status = forget_assistant(*env.context.key_protection);
  if (!status) return Error{status.error()};
  return assistant_status_json(*status);
}

Result<Json> assistant_ask_body(CommandEnv& env, const CommandArgs& args) {
  if (!env.context.key_protection) return Error{k_no_key_protection};
  // The HTTP client is handed in as an argument, so assistant_ask itself does not fix which one is
  // used.
  const Result<AssistantReply> reply =
      assistant_ask(env.context, *env.context.key_protection, assistant_http_client, args.text(0));
  if (!reply) return Error{reply.error()};
  return assistant_reply_json(*reply);
}

// A command whose body has not been built yet stays out of the table, so the
// page gets "Command {name} not found" rather than an answer that pretends.
constexpr CommandRow k_commands[] = {
    {"elevate", k_requested, Runs::main_thread, elevate_body},
    {"ui_ready", k_none, Runs::main_thread, ui_ready_body},
    {"boot_note", k_message, Runs::main_thread, boot_note_body},
    {"apps_select", k_selected, Runs::main_thread, apps_select_body},
    {"timer_set", k_choice, Runs::main_thread, timer_set_body},
    {"power_plan_set", k_guid, Runs::main_thread, power_plan_set_body},
    {"tweak_set", k_tweak, Runs::main_thread, tweak_set_body},
    {"dashboard_status", k_none, Runs::task, dashboard_status_body},
    {"boost_set", k_on, Runs::task, boost_set_body},
    {"group_set", k_group, Runs::task, group_set_body},
    {"activity_feed", k_none, Runs::task, activity_feed_body},
    {"autostart_get", k_none, Runs::task, autostart_get_body},
    {"autostart_set", k_on, Runs::task, autostart_set_body},
    {"clean_status", k_none, Runs::task, clean_status_body},
    {"clean_restore", k_none, Runs::task, clean_restore_body},
    {"disk_scan", k_none, Runs::task, disk_scan_body},
    {"disk_clean", k_none, Runs::task, disk_clean_body},
    {"games_status", k_none, Runs::task, games_status_body},
    {"games_refresh", k_none, Runs::task, games_refresh_body},
    {"game_add", k_game_add, Runs::task, game_add_body},
    {"game_add_dialog", k_none, Runs::task, game_add_dialog_body},
    {"game_remove", k_id, Runs::task, game_remove_body},
    {"game_activate", k_id, Runs::task, game_activate_body},
    {"game_deactivate", k_none, Runs::task, game_deactivate_body},
    {"game_profile_set", k_game_profile, Runs::task, game_profile_set_body},
    {"game_profile_reset", k_id, Runs::task, game_profile_reset_body},
    {"game_auto_get", k_none, Runs::task, game_auto_get_body},
    {"game_auto_set", k_on, Runs::task, game_auto_set_body},
    {"process_status", k_none, Runs::task, process_status_body},
    {"rgb_status", k_ask, Runs::task, rgb_status_body},
    {"assistant_status", k_none, Runs::task, assistant_status_body},
    {"assistant_configure", k_assistant_settings, Runs::task, assistant_configure_body},
    {"assistant_forget", k_none, Runs::task, assistant_forget_body},
    {"assistant_ask", k_message, Runs::task, assistant_ask_body},
};

// Reads the arguments, runs the body and answers; nothing it throws leaves.
void run_row(const CommandRow& row, CommandEnv& env, const Json& args, const shell::Responder& responder) {
  // The try spans reading, body and answer. For a task row no caller is left to catch an
  // exception, and the page would otherwise wait for a reply that never comes.
  try {
    Result<CommandArgs> read = read_command_args(row.name, row.args, args);
    if (!read) {
      // A call refused on its arguments ends here, so a body can rely on the count and types its
      // specs promise.
      responder.reject(read.error());
      return;
    }
    Result<Json> answer = row.body(env, *read);
    if (answer) {
      responder.resolve(*answer);
    } else {
      responder.reject(answer.error());
    }
  } catch (const std::exception& error) {
    responder.reject(error.what());
  } catch (...) {
    // An exception outside std::exception carries no text, so the name stands in: "command
    // disk_scan failed".
    responder.reject("command " + std::string(row.name) + " failed");
  }
}

}  // namespace

// The table is a constant with static storage, so the span and pointers to its rows stay valid in
// tasks that outlive the call.
std::span<const CommandRow> command_table() { return k_commands; }

bool invoke_command(std::span<const CommandRow> table, CommandEnv& env, shell::Invoke& call) {
  const CommandRow* row = nullptr;
  // The first row with the name wins, so a second row of the same name would never be reached.
  for (const CommandRow& candidate : table) {
    if (candidate.name == call.command) {
      row = &candidate;
      break;
    }
  }
  // Nothing has been answered or moved yet, so the caller can still reply that the command was not
  // found.
  if (row == nullptr) return false;
  if (row->runs == Runs::main_thread) {
    // The arguments are only borrowed here, since the body finishes before this function returns.
    run_row(*row, env, call.args, call.responder);
    return true;
  }
  // The task may run after the call object is gone, so it takes the arguments by move and the
  // responder by copy. The row is kept as a pointer and the environment as a reference, so the
  // table and the environment must both outlive the task. call.args must not be read after this.
  env.app.runtime().spawn([row, &env, args = std::move(call.args), responder = call.responder] {
    run_row(*row, env, args, responder);
  });
  // True means the call is taken, not that it succeeded; a task's failure reaches the page through
  // the responder.
  return true;
}

bool invoke_handler(CommandEnv& env, shell::Invoke& call) { return invoke_command(command_table(), env, call); }

}  // namespace tarvex::app
