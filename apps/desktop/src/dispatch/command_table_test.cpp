/*
 * Tests the command table end to end by building an application over a simulated machine and
 * calling it through its loopback server. A small probe table, whose bodies record their thread,
 * checks argument errors, thread placement, exceptions and unknown names. The program's own table
 * is then checked for its names and for a sample of real answers. The drive helper makes the calls
 * in order from a runtime task and ends the application after the last one.
 */
#include "apps/desktop/src/dispatch/command_table.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "apps/desktop/shell/test_support/http_client.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_lighting.hpp"
#include "engine/sim/sim_memory_lists.hpp"
#include "engine/sim/sim_restore_point.hpp"
#include "engine/sim/sim_timer.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::shell {
// Declared here because the tests build their application context from these assets.
AssetTable test_site_assets();
}

namespace tarvex::app {
namespace {

using json::Json;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;

// Where each body of the probe table ran.
std::mutex g_threads_lock;
// Bodies write this from the main thread and from tasks, so it is touched only under
// g_threads_lock. A later run of the same body overwrites its entry.
std::map<std::string, std::thread::id> g_body_threads;
// Counts only the bodies that call note_thread; null_body and throwing_body do not.
std::atomic<int> g_body_runs{0};

void note_thread(const std::string& name) {
  ++g_body_runs;
  std::lock_guard lock(g_threads_lock);
  g_body_threads[name] = std::this_thread::get_id();
}

constexpr ArgSpec k_pair[] = {{"group", ArgType::text}, {"on", ArgType::flag}};

// Echoes its arguments, so the reply shows that each index held the right value.
Result<Json> inline_body(CommandEnv&, const CommandArgs& args) {
  note_thread("inline");
  return Json{{"group", args.text(0)}, {"on", args.flag(1)}};
}
Result<Json> task_body(CommandEnv&, const CommandArgs& args) {
  note_thread("task");
  return Json{{"group", args.text(0)}, {"on", args.flag(1)}};
}
// An ordinary error return, as opposed to the exception of throwing_body; both must arrive as
// status 400.
Result<Json> refusing_body(CommandEnv&, const CommandArgs&) {
  note_thread("refusing");
  return Error{"unknown timer choice: 2ms"};
}
Result<Json> null_body(CommandEnv&, const CommandArgs&) { return Json(nullptr); }
Result<Json> throwing_body(CommandEnv&, const CommandArgs&) { throw std::runtime_error("the body threw"); }

constexpr CommandRow k_probe_table[] = {
    {"probe_inline", k_pair, Runs::main_thread, inline_body},
    {"probe_task", k_pair, Runs::task, task_body},
    {"probe_refuses", {}, Runs::task, refusing_body},
    {"probe_null", {}, Runs::main_thread, null_body},
    {"probe_throws", {}, Runs::task, throwing_body},
};

// Member order matters: the folder must exist before APPDATA is pointed at it, and the simulated
// parts before the context built over them. Destruction runs in reverse, so the context goes
// before the parts.
class CommandTableTest : public ::testing::Test {
 protected:
  TempDir data_;
  // Application data goes to the temporary folder for the length of a test; the last test places
  // its auto.json there.
  ScopedEnv appdata_{"APPDATA", data_.path().string()};
  ScopedEnv browser_{"TARVEX_BROWSER", std::string("none")};
  engine::SimHost host_ = engine::SimHost::desktop();
  engine::SimTimer timer_;
  engine::SimMemoryLists memory_lists_;
  engine::SimRestorePoints restore_points_;
  engine::SimLighting lighting_{host_};
  AppContext context_{host_, timer_, memory_lists_, restore_points_, lighting_};
  SimElevationLauncher launcher_;

  // Runs an application whose handler serves `table`, makes the calls over
  // the loopback server as the page does, and answers "{status} {body}" per call.
  std::vector<std::string> drive(std::span<const CommandRow> table,
                                 const std::vector<std::pair<std::string, std::string>>& calls) {
    std::vector<std::string> answers;
    // Empty at first because the environment needs the application, which is built only after the
    // handler has been registered. The handler dereferences it, so it must be filled before run()
    // lets calls in.
    std::optional<CommandEnv> env;
    shell::Builder builder;
    builder.invoke_handler([&](shell::App&, shell::Invoke& call) { return invoke_command(table, *env, call); });
    builder.setup([&](shell::App& app) {
      // Setup runs on the thread that will drive the event loop, so its id is what inline bodies
      // are compared with.
      main_thread_ = std::this_thread::get_id();
      // The calls wait for their replies, so they are made off the main thread; made there, they
      // would block the loop that has to run the inline commands.
      app.runtime().spawn([&] {
        const std::string origin = app.origin();
        // Takes the digits after the last colon: an origin ending in ":5000" gives 5000.
        const auto port = static_cast<unsigned short>(std::stoi(origin.substr(origin.rfind(':') + 1)));
        for (const auto& [name, body] : calls) {
          const shell::testing::HttpReply reply = shell::testing::ipc_call(port, app.token(), name, body);
          // Only this task writes the list, and drive reads it after run() has returned.
          answers.push_back(std::to_string(reply.status) + " " + reply.body);
        }
        // Ends the event loop; without it run() would not return and the test would hang.
        app.exit(0);
      });
      return Status{};
    });
    Result<shell::Context> context = shell::build_context(shell::test_site_assets());
    // Thrown rather than asserted, because a fatal assertion needs a function that returns void.
    if (!context) throw std::runtime_error(context.error());
    std::unique_ptr<shell::App> app = builder.build(std::move(*context));
    env.emplace(CommandEnv{*app, context_, launcher_});
    app->run();
    return answers;
  }

  std::thread::id main_thread_;
};

TEST_F(CommandTableTest, ReadsArgumentsRunsInlineOrAsTasksAndAnswersWordForWord) {
  // The counter is global and may hold runs from another test. From zero it must reach 3: one
  // accepted inline call, one accepted task call and the refusing body.
  g_body_runs = 0;
  // The last three names differ from a real row by a capital letter, a missing ending and a
  // trailing space, so they show that names are matched exactly.
  const std::vector<std::string> answers = drive(
      k_probe_table, {
                         {"probe_inline", R"({"group":"gpu","on":true})"},
                         {"probe_task", R"({"group":"power","on":false})"},
                         {"probe_task", R"({})"},
                         {"probe_task", R"({"group":7,"on":"yes"})"},
                         {"probe_inline", R"({"group":"gpu","on":"yes"})"},
                         {"probe_refuses", "{}"},
                         {"probe_null", "{}"},
                         {"probe_throws", "{}"},
                         {"Probe_inline", "{}"},
                         {"probe", "{}"},
                         {"probe_inline ", "{}"},
                     });
  const std::vector<std::string> expected = {
      R"(200 {"group":"gpu","on":true})",
      R"(200 {"group":"power","on":false})",
      R"(400 "invalid args `group` for command `probe_task`: command probe_task missing required key group")",
      R"(400 "invalid args `group` for command `probe_task`: invalid type: integer `7`, expected a string")",
      R"(400 "invalid args `on` for command `probe_inline`: invalid type: string \"yes\", expected a boolean")",
      R"(400 "unknown timer choice: 2ms")",
      "200 null",
      R"(400 "the body threw")",
      R"(400 "Command Probe_inline not found")",
      R"(400 "Command probe not found")",
      R"(400 "Command probe_inline  not found")",
  };
  EXPECT_EQ(answers, expected);
  // The bodies of calls refused on their arguments never ran.
  EXPECT_EQ(g_body_runs.load(), 3);
  std::lock_guard lock(g_threads_lock);
  EXPECT_EQ(g_body_threads["inline"], main_thread_);
  EXPECT_NE(g_body_threads["task"], main_thread_);
  // Looking up a missing name inserts an empty id, which would also differ from the main thread;
  // this line proves that the task body did record one.
  EXPECT_NE(g_body_threads["task"], std::thread::id());
  EXPECT_NE(g_body_threads["refusing"], main_thread_);
}

// Two clients call the same task row at the same time, and each must get the answer to its own
// arguments, "a" or "b".
TEST_F(CommandTableTest, TwoOverlappingTaskCallsBothAnswer) {
  std::vector<std::string> answers;
  std::optional<CommandEnv> env;
  shell::Builder builder;
  builder.invoke_handler([&](shell::App&, shell::Invoke& call) { return invoke_command(k_probe_table, *env, call); });
  builder.setup([&](shell::App& app) {
    app.runtime().spawn([&] {
      const std::string origin = app.origin();
      const auto port = static_cast<unsigned short>(std::stoi(origin.substr(origin.rfind(':') + 1)));
      std::string first;
      // The second client needs its own thread, since ipc_call waits for its reply.
      std::thread other([&] {
        first = shell::testing::ipc_call(port, app.token(), "probe_task", R"({"group":"a","on":true})").body;
      });
      const std::string second =
          shell::testing::ipc_call(port, app.token(), "probe_task", R"({"group":"b","on":true})").body;
      // Joined before first is read, because the other thread writes it.
      other.join();
      answers = {first, second};
      // Exits only after both replies are in, so the application does not stop under a pending
      // call.
      app.exit(0);
    });
    return Status{};
  });
  Result<shell::Context> context = shell::build_context(shell::test_site_assets());
  ASSERT_TRUE(context.ok());
  std::unique_ptr<shell::App> app = builder.build(std::move(*context));
  // The environment is filled before run() for the same reason as in drive.
  env.emplace(CommandEnv{*app, context_, launcher_});
  app->run();
  EXPECT_EQ(answers, (std::vector<std::string>{R"({"group":"a","on":true})", R"({"group":"b","on":true})"}));
}

TEST(CommandTable, InlineCommandsAreTheSevenOfTheMainThreadAndNamesAreUnique) {
  const std::set<std::string_view> inline_names = {"elevate",        "ui_ready",  "boot_note", "apps_select",
                                                   "timer_set",      "power_plan_set", "tweak_set"};
  std::set<std::string_view> seen;
  for (const CommandRow& row : command_table()) {
    // insert reports false for a name already seen, which catches duplicate rows that lookup by
    // first match would hide.
    EXPECT_TRUE(seen.insert(row.name).second) << row.name;
    // Compares both ways: a row made inline without being listed fails, and so does a listed one
    // turned into a task.
    EXPECT_EQ(row.runs == Runs::main_thread, inline_names.contains(row.name)) << row.name;
    EXPECT_NE(row.body, nullptr) << row.name;
  }
  EXPECT_TRUE(seen.contains("ui_ready"));
  EXPECT_TRUE(seen.contains("disk_scan"));
  EXPECT_TRUE(seen.contains("game_profile_reset"));
  // Seven inline commands and 27 tasks; adding or removing a row means changing this number.
  EXPECT_EQ(seen.size(), 34u);
}

TEST_F(CommandTableTest, TheProgramsTableAnswersItsCommandsAndNotFoundForOthers) {
  // Taken before any call, to be compared with the state after all twelve.
  const engine::MachineState before = host_.state();
  const std::vector<std::string> answers = drive(command_table(), {
                                                                      {"ui_ready", "{}"},
                                                                      {"clean_status", "{}"},
                                                                      {"rgb_status", R"({"ask":false})"},
                                                                      {"Clean_status", "{}"},
                                                                      {"boost_set", "{}"},
                                                                      {"Boost_set", R"({"on":true})"},
                                                                      {"boost", R"({"on":true})"},
                                                                      {"tweak_set", R"({"group":1})"},
                                                                      {"tweak_set", R"({"group":"gpu","key":"k","on":"on"})"},
                                                                      {"timer_set", R"({"choice":"2ms"})"},
                                                                      {"dashboard_status", "{}"},
                                                                      {"rgb_status", "{}"},
                                                                  });
  // Fatal on a mismatch, since the lines below index up to 11.
  ASSERT_EQ(answers.size(), 12u);
  EXPECT_EQ(answers[0], "200 null");
  // Only the start is compared, which leaves the rest of the record free to change without
  // breaking this test.
  EXPECT_TRUE(answers[1].starts_with(R"(200 {"pending":false)")) << answers[1];
  EXPECT_TRUE(answers[2].starts_with(R"(200 {"devices":[{"id":"aura:hid#vid_0b05&pid_19af&mi_00#)")) << answers[2];
  EXPECT_TRUE(answers[2].ends_with(R"(],"writes_proven":false})")) << answers[2];
  EXPECT_EQ(answers[3], R"(400 "Command Clean_status not found")");
  EXPECT_EQ(answers[4], R"(400 "invalid args `on` for command `boost_set`: command boost_set missing required key on")");
  EXPECT_EQ(answers[5], R"(400 "Command Boost_set not found")");
  EXPECT_EQ(answers[6], R"(400 "Command boost not found")");
  EXPECT_EQ(answers[7],
            R"(400 "invalid args `group` for command `tweak_set`: invalid type: integer `1`, expected a string")");
  EXPECT_EQ(answers[8],
            R"(400 "invalid args `on` for command `tweak_set`: invalid type: string \"on\", expected a boolean")");
  // "2ms" is a valid string, so it passes the argument reading; the refusal comes from the command
  // itself and carries no "invalid args" prefix.
  EXPECT_EQ(answers[9], R"(400 "unknown timer choice: 2ms")");
  EXPECT_TRUE(answers[10].starts_with(R"(200 {"elevated":true,"groups":[)")) << answers[10];
  EXPECT_EQ(answers[11], R"(400 "invalid args `ask` for command `rgb_status`: command rgb_status missing required key ask")");
  // No refused call changed the machine.
  EXPECT_EQ(host_.state(), before) << engine::state_difference(before, host_.state());
}

// A switch auto.json could not take is answered as the failure it is, not
// as the switch read back.
TEST_F(CommandTableTest, AnAutoSwitchThatCannotBeStoredAnswersItsError) {
  // Creates a folder named auto.json, so the path exists but is not a regular file and the switch
  // cannot be stored.
  std::filesystem::create_directories(data_.path() / "Tarvex" / "auto.json");
  const std::vector<std::string> answers = drive(command_table(), {{"game_auto_set", R"({"on":true})"}});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], R"(400 "auto.json could not be read: not a regular file")");
}

}  // namespace
}  // namespace tarvex::app
