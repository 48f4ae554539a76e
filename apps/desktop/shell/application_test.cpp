/*
 * Runs whole applications without a browser and watches them from outside. Most tests build an App
 * in this process, let its setup hook start a worker that makes real HTTP calls or emits events,
 * and read the collected results once run() has returned. The hook must not make those calls
 * itself, because the main loop has to be free to answer them. The tests of the single-instance
 * guard need separate processes, so they start this test program again with only ShellProbe.Run
 * selected and follow it through a log file and its exit code.
 */
#include "apps/desktop/shell/application.hpp"

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "apps/desktop/shell/test_support/http_client.hpp"
#include "engine/common/environment.hpp"
#include "engine/test_support/child_process.hpp"
#include "engine/test_support/eventually.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::shell {

// Declared outside the unnamed namespace so that it links to the definition in another source file
// of the test program.
AssetTable test_site_assets();

namespace {

using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;
using testing::HttpReply;
using testing::ipc_call;

Context test_context() {
  Result<Context> context = build_context(test_site_assets());
  // A throw fails the test with the reason; a helper that returns a value cannot use the ASSERT
  // macros.
  if (!context) throw std::runtime_error(context.error());
  return std::move(*context);
}

// Every test app runs without a browser, with its data in a fresh folder.
class ApplicationTest : public ::testing::Test {
 protected:
  // Has to be declared first: appdata_ reads its path on construction, and destruction in reverse
  // order keeps the folder until the variables are gone.
  TempDir data_;
  ScopedEnv appdata_{"APPDATA", data_.path().string()};
  ScopedEnv browser_{"TARVEX_BROWSER", std::string("none")};
};

HttpReply call(App& app, const std::string& command, const std::string& body = "{}") {
  return ipc_call(static_cast<unsigned short>(std::stoi(app.origin().substr(app.origin().rfind(':') + 1))),
                  app.token(), command, body);
}

// Joins status and body, so one comparison covers both, as in "200 42".
std::string answer_of(const HttpReply& reply) {
  return std::to_string(reply.status) + " " + reply.body;
}

// The handler shows each way a command can end: answered at once, answered later from a task,
// rejected by a task, thrown out of, or not taken.
TEST_F(ApplicationTest, RoutesCallsToTheHandlerOnTheMainThreadAndAnswersFromTasks) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::thread::id handler_thread;
  std::thread::id task_thread;
  std::vector<std::string> handled;
  std::map<std::string, std::string> answers;

  Builder builder;
  builder.invoke_handler([&](App& app, Invoke& call) {
    handler_thread = std::this_thread::get_id();
    handled.push_back(call.command);
    if (call.command == "inline") {
      call.responder.resolve(call.args);
      return true;
    }
    if (call.command == "task") {
      // The responder is captured by copy because the call itself is gone once the handler has
      // returned.
      app.runtime().spawn([&app, &task_thread, responder = call.responder] {
        task_thread = std::this_thread::get_id();
        // The worker waits here for a job on the blocking threads, so this also shows that the two
        // kinds of thread work side by side.
        std::future<int> job = app.runtime().spawn_blocking([] { return 42; });
        responder.resolve(job.get());
      });
      // True means the command was taken, not that it was answered; the answer is still to come
      // from the task.
      return true;
    }
    if (call.command == "task_rejects") {
      app.runtime().spawn([responder = call.responder] { responder.reject("the body failed"); });
      return true;
    }
    if (call.command == "throws") throw std::runtime_error("boom");
    return false;
  });
  builder.setup([&](App& app) {
    // The loop goes on once the hook returns, and only then can it serve the calls this task
    // makes.
    app.runtime().spawn([&] {
      const std::pair<const char*, const char*> calls[] = {
          {"inline", R"({"on":true,"name":"ترکس"})"},
          {"inline", ""},
          {"task", "{}"},
          {"task_rejects", "{}"},
          {"throws", "{}"},
          {"boost", "{}"},
          {"Inline", "{}"},
          {"inline ", "{}"},
          {"inline", "[1,2]"},
          {"inline", "{not json"},
      };
      // The key is name, blank, body. The call "inline" with an empty body is therefore stored as
      // "inline ", and the name "inline " with {} as "inline  {}" with two blanks.
      for (const auto& [name, body] : calls) answers[std::string(name) + " " + body] = answer_of(call(app, name, body));
      // Comes after the last answer, since ending the loop stops the server. The unusual code
      // shows that run() passes on what exit() was given.
      app.exit(5);
    });
    return Status{};
  });
  std::unique_ptr<App> app = builder.build(test_context());
  EXPECT_EQ(app->run(), 5);

  EXPECT_EQ(answers[R"(inline {"on":true,"name":"ترکس"})"], R"(200 {"on":true,"name":"ترکس"})");
  EXPECT_EQ(answers["inline "], "200 {}");
  EXPECT_EQ(answers["task {}"], "200 42");
  EXPECT_EQ(answers["task_rejects {}"], R"(400 "the body failed")");
  EXPECT_EQ(answers["throws {}"], R"(400 "boom")");
  EXPECT_EQ(answers["boost {}"], R"(400 "Command boost not found")");
  EXPECT_EQ(answers["Inline {}"], R"(400 "Command Inline not found")");
  // Names are matched exactly, trailing blank included, and the message repeats the name as sent.
  EXPECT_EQ(answers["inline  {}"], R"(400 "Command inline  not found")");
  EXPECT_EQ(answers["inline [1,2]"],
            R"(400 "invalid args for command inline: the arguments are not a JSON object")");
  EXPECT_EQ(answers["inline {not json"],
            R"(400 "invalid args for command inline: the arguments are not a JSON object")");
  // Bodies that are not objects never reach the handler.
  EXPECT_EQ(handled.size(), 8u);
  EXPECT_EQ(handler_thread, main_thread);
  EXPECT_NE(task_thread, main_thread);
  // A default id would mean that the task never ran, and the comparison with the main thread would
  // pass for the wrong reason.
  EXPECT_NE(task_thread, std::thread::id());
}

// The calls form one sequence on the same window, so their order matters: each question such as
// is_minimized checks the effect of the operation before it.
TEST_F(ApplicationTest, ShellOperationsAreCheckedAgainstThePermissionTableAndActOnTheWindow) {
  bool handler_called = false;
  int close_requests = 0;
  std::map<std::string, std::string> answers;
  bool visible_at_setup = true;
  Builder builder;
  // Refuses whatever it gets and leaves a trace, so the flag proves that no "plugin:" name falls
  // through to the command handler, not even a refused one.
  builder.invoke_handler([&](App&, Invoke&) {
    handler_called = true;
    return false;
  });
  // Behaves like a program that stays in the tray: a close request hides the window and is
  // prevented. The early return keeps other events out of the count.
  builder.on_window_event([&](Window& window, WindowEvent& event) {
    if (event.kind() != WindowEvent::Kind::close_requested) return;
    ++close_requests;
    (void)window.hide();
    event.prevent_close();
  });
  builder.setup([&](App& app) {
    Window* window = app.get_window("main");
    // The window must exist before the hook runs; an error returned here ends the process as a
    // failed setup.
    if (window == nullptr) return Status{Error{"no window main at setup"}};
    visible_at_setup = window->is_visible().value();
    app.runtime().spawn([&] {
      const std::pair<const char*, const char*> calls[] = {
          {"plugin:app|version", "{}"},
          {"plugin:app|name", "{}"},
          {"plugin:window|show", R"({"label":"main"})"},
          {"plugin:window|is_visible", R"({"label":"main"})"},
          {"plugin:window|minimize", R"({"label":"main"})"},
          {"plugin:window|is_minimized", "{}"},
          {"plugin:window|internal_toggle_maximize", "{}"},
          {"plugin:window|is_maximized", "{}"},
          {"plugin:window|start_dragging", "{}"},
          {"plugin:window|hide", R"({"label":"main"})"},
          {"plugin:window|is_visible", "{}"},
          {"plugin:window|hide", R"({"label":"other"})"},
          {"plugin:window|hide", R"({"label":7})"},
          {"plugin:window|close", "{}"},
          {"plugin:window|set_size", R"({"label":"main"})"},
          {"plugin:autostart|enable", "{}"},
          {"plugin:window|maximize", "{}"},
          {"plugin:menu|popup", "{}"},
      };
      for (const auto& [name, body] : calls) {
        // is_visible is asked twice with different bodies, so the answer after show and the one
        // after hide are kept under separate keys.
        const std::string key = std::string(name) + " " + body;
        answers[key] = answer_of(call(app, name, body));
      }
      app.exit(0);
    });
    return Status{};
  });
  std::unique_ptr<App> app = builder.build(test_context());
  ASSERT_EQ(app->run(), 0);

  EXPECT_FALSE(visible_at_setup);
  // Three kinds of refusal appear here: a name missing from the table, a label that is unknown or
  // not a string, and popup, which the table grants but the shell does not offer.
  const std::map<std::string, std::string> expected = {
      {"plugin:app|version {}", R"(200 "0.1.12")"},
      {"plugin:app|name {}", R"(200 "Tarvex")"},
      {R"(plugin:window|show {"label":"main"})", "200 null"},
      {R"(plugin:window|is_visible {"label":"main"})", "200 true"},
      {R"(plugin:window|minimize {"label":"main"})", "200 null"},
      {"plugin:window|is_minimized {}", "200 true"},
      {"plugin:window|internal_toggle_maximize {}", "200 null"},
      {"plugin:window|is_maximized {}", "200 true"},
      {"plugin:window|start_dragging {}", "200 null"},
      {R"(plugin:window|hide {"label":"main"})", "200 null"},
      {"plugin:window|is_visible {}", "200 false"},
      {R"(plugin:window|hide {"label":"other"})", R"(400 "window not found: other")"},
      {R"(plugin:window|hide {"label":7})",
       R"(400 "invalid args `label` for command plugin:window|hide: expected a string")"},
      {"plugin:window|close {}", "200 null"},
      {R"(plugin:window|set_size {"label":"main"})", R"(400 "Command plugin:window|set_size not allowed by ACL")"},
      {"plugin:autostart|enable {}", R"(400 "Command plugin:autostart|enable not allowed by ACL")"},
      {"plugin:window|maximize {}", R"(400 "Command plugin:window|maximize not allowed by ACL")"},
      {"plugin:menu|popup {}", R"(400 "Command plugin:menu|popup is not available in this shell")"},
  };
  EXPECT_EQ(answers, expected);
  EXPECT_FALSE(handler_called);
  // Only plugin:window|close asks for a close; hiding the window does not.
  EXPECT_EQ(close_requests, 1);
  // The exit code alone could not tell the difference, since losing the last window also ends the
  // loop with 0. The window still being there shows that the close was prevented.
  EXPECT_NE(app->get_window("main"), nullptr);
}

TEST_F(ApplicationTest, AnUnpreventedCloseDestroysTheLastWindowAndEndsTheLoop) {
  std::vector<WindowEvent::Kind> events;
  Builder builder;
  builder.on_window_event([&](Window&, WindowEvent& event) { events.push_back(event.kind()); });
  builder.setup([](App& app) {
    // Allowed here because the setup hook runs on the main thread, where request_close has to be
    // called.
    app.request_close(*app.get_window("main"));
    return Status{};
  });
  std::unique_ptr<App> app = builder.build(test_context());
  // Nothing in this test calls exit(); the 0 comes from request_close, which finds no window left.
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(events, (std::vector{WindowEvent::Kind::close_requested, WindowEvent::Kind::destroyed}));
  EXPECT_EQ(app->get_window("main"), nullptr);
}

// The events are emitted on a worker and must still arrive on the main thread, in the order in
// which they were emitted.
TEST_F(ApplicationTest, TrayIconsKeepTheirStateAndDeliverEventsOnTheMainThread) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::vector<std::string> seen;
  bool on_main = true;
  Builder builder;
  builder.setup([&](App& app) {
    TrayIconSpec definition;
    definition.id = "main-tray";
    definition.icon = app.default_window_icon();
    definition.menu = {{"show", "نمایش"}, {"quit", "خروج"}};
    definition.menu_on_left_click = false;
    definition.on_menu_event = [&](App& handle, std::string_view id) {
      // Accumulates over all events, so a single one on the wrong thread leaves the flag false to
      // the end.
      on_main = on_main && std::this_thread::get_id() == main_thread;
      seen.push_back("menu " + std::string(id));
      if (id == "quit") handle.exit(9);
    };
    definition.on_tray_event = [&](App&, const TrayEvent& event) {
      on_main = on_main && std::this_thread::get_id() == main_thread;
      seen.push_back(event.button == MouseButton::left && event.state == ButtonState::up ? "left up" : "other");
    };
    Result<TrayIcon*> icon = app.create_tray_icon(definition);
    if (!icon) return Status{Error{icon.error()}};
    // The first call got a copy, so the same definition can be offered again; this time its id is
    // taken and the call has to fail.
    if (app.create_tray_icon(definition).ok()) return Status{Error{"a second icon with the same id was made"}};
    app.runtime().spawn([&app] {
      TrayIcon* tray = app.tray_by_id("main-tray");
      (void)tray->set_tooltip("Tarvex — Game");
      tray->emit_event(TrayEvent{TrayEvent::Kind::click, MouseButton::left, ButtonState::up});
      tray->emit_menu_event("show");
      // Last on purpose: its handler ends the loop, and an event emitted after it might not be
      // delivered.
      tray->emit_menu_event("quit");
    });
    return Status{};
  });
  std::unique_ptr<App> app = builder.build(test_context());
  EXPECT_EQ(app->run(), 9);
  EXPECT_EQ(seen, (std::vector<std::string>{"left up", "menu show", "menu quit"}));
  EXPECT_TRUE(on_main);
  // The loop has ended and the icon's platform side is released, but its state can still be read
  // as long as the App lives.
  TrayIcon* tray = app->tray_by_id("main-tray");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->tooltip(), "Tarvex — Game");
  // The same number as icon_resource in AppConfig, which reached the icon through
  // default_window_icon().
  EXPECT_EQ(tray->icon(), Icon{32512});
  EXPECT_EQ(tray->menu().size(), 2u);
  EXPECT_EQ(app->tray_by_id("other"), nullptr);
}

TEST_F(ApplicationTest, PrintsTheStartAddressWithTheToken) {
  Builder builder;
  builder.setup([](App& app) {
    app.exit(0);
    return Status{};
  });
  // The capture starts only after this line, so the text compared below is what run() itself
  // prints.
  std::unique_ptr<App> app = builder.build(test_context());
  ::testing::internal::CaptureStdout();
  app->run();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  unsigned short port = 0;
  std::string token;
  ASSERT_TRUE(testing::parse_start_url(printed.substr(0, printed.find('\n')), port, token)) << printed;
  // Compares the whole output, so a second line or any extra text fails the test as well.
  EXPECT_EQ(printed, app->start_url() + "\n");
  EXPECT_EQ(token, app->token());
  EXPECT_EQ(token.size(), 64u);
}

#ifndef _WIN32
TEST_F(ApplicationTest, TerminationSignalActsAsTheTraysQuitItem) {
  std::vector<std::string> seen;
  Builder builder;
  builder.setup([&](App& app) {
    TrayIconSpec definition;
    definition.id = "main-tray";
    definition.menu = {{"show", "نمایش"}, {"quit", "خروج"}};
    definition.on_menu_event = [&](App& handle, std::string_view id) {
      seen.push_back(std::string(id));
      // A code other than 0 sets this path apart from the plain exit(0) that runs when no tray
      // icon has a quit item.
      handle.exit(3);
    };
    if (!app.create_tray_icon(definition)) return Status{Error{"no tray"}};
    // Raised from a worker once the loop is running, with the tray icon already made by the hook.
    app.runtime().spawn([] { std::raise(SIGTERM); });
    return Status{};
  });
  std::unique_ptr<App> app = builder.build(test_context());
  EXPECT_EQ(app->run(), 3);
  // One entry only: the signal picks the quit item and leaves the "show" item before it alone.
  EXPECT_EQ(seen, std::vector<std::string>{"quit"});
}
#endif

// A program built on the shell, run as a child by the tests below: it logs
// what happens to the file named by TARVEX_SHELL_PROBE.
void probe_log(const std::string& path, const std::string& line) {
  // Opens, appends, flushes and closes for each line, so the waiting parent process soon sees it
  // and two processes can write to the same log.
  std::ofstream(path, std::ios::app) << line << std::endl;
}

// Not a test of its own: without the variable it skips, and with it the process turns into the
// probe program and ends with the application's exit code.
TEST(ShellProbe, Run) {
  const std::optional<std::string> log = environment_variable("TARVEX_SHELL_PROBE");
  if (!log) GTEST_SKIP() << "helper process only";
  Builder builder;
  builder.single_instance("shell-probe", [log](App&, std::vector<std::string> args, std::string cwd) {
    std::string line = "second-instance";
    // Starts at 1 because the first argument is the program itself.
    for (std::size_t i = 1; i < args.size(); ++i) line += " " + args[i];
    probe_log(*log, line + " cwd=" + (cwd.empty() ? "none" : "set"));
  });
  builder.autostart(AutostartConfig{"TarvexShellProbe", {"--minimized"}});
  builder.setup([log](App& app) {
    TrayIconSpec definition;
    definition.id = "probe-tray";
    definition.icon = app.default_window_icon();
    definition.menu = {{"show", "نمایش"}, {"quit", "خروج"}};
    definition.menu_on_left_click = false;
    definition.on_menu_event = [](App& handle, std::string_view id) {
      if (id == "quit") handle.exit(0);
    };
    Result<TrayIcon*> tray = app.create_tray_icon(definition);
    probe_log(*log, tray ? "tray created" : "tray failed: " + tray.error());
    // Logged after the tray line, so whoever has seen "ready" knows that the guard is held and the
    // setup is nearly through. The address gives the parent the port and token for its call.
    probe_log(*log, "ready " + app.start_url());
    return Status{};
  });
  builder.invoke_handler([](App& app, Invoke& call) {
    if (call.command != "probe_exit") return false;
    call.responder.resolve(nullptr);
    // Exit once the answer is on its way: ending the loop stops the server.
    const int code = call.args.value("code", 0);
    // The code is copied because the call is gone by the time the delayed task runs.
    app.runtime().spawn_after(std::chrono::milliseconds(200), [&app, code] { app.exit(code); });
    return true;
  });
  std::unique_ptr<App> app = builder.build(test_context());
  // Ends the process with the application's code, so the parent reads that code and not the test
  // runner's verdict.
  end_process(app->run());
}

// Waits for a whole line of the probe's log that begins with `prefix`: a
// line the probe is still writing has no end yet and is not taken.
std::optional<std::string> wait_for_line(const std::filesystem::path& log, const std::string& prefix) {
  std::optional<std::string> found;
  tarvex::testing::eventually(
      [&] {
        // Opened anew on each attempt, which also covers a log that does not exist yet: the read
        // fails and the wait goes on.
        std::ifstream file(log);
        std::string line;
        while (std::getline(file, line) && !file.eof()) {
          if (line.starts_with(prefix)) {
            found = line;
            return true;
          }
        }
        return false;
      },
      std::chrono::seconds(60));
  return found;
}

// The first process has to be ready before the second starts, otherwise it would be open which of
// them becomes the first instance.
TEST(ShellProbeTest, ASecondStartHandsItsArgumentsToTheFirstAndExitsZero) {
  TempDir data;
  ScopedEnv appdata("APPDATA", data.path().string());
  ScopedEnv browser("TARVEX_BROWSER", std::string("none"));
  const std::filesystem::path log = data / "probe.log";
  // Set before the children start, since they learn from it that they are to act as the probe and
  // where to log.
  ScopedEnv probe("TARVEX_SHELL_PROBE", log.string());

  auto first = tarvex::testing::ChildProcess::start_self({"--gtest_filter=ShellProbe.Run"});
  ASSERT_NE(first, nullptr);
  const std::optional<std::string> ready = wait_for_line(log, "ready ");
  ASSERT_TRUE(ready) << "the first instance did not start";
  EXPECT_TRUE(wait_for_line(log, "tray created"));
  unsigned short port = 0;
  std::string token;
  // Skips the six characters of "ready ", which leaves the start address.
  ASSERT_TRUE(testing::parse_start_url(ready->substr(6), port, token)) << *ready;

  // The extra --minimized is what should turn up in the first instance's log, handed over by the
  // second.
  auto second = tarvex::testing::ChildProcess::start_self({"--gtest_filter=ShellProbe.Run", "--minimized"});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->wait(), 0);
  const std::optional<std::string> forwarded = wait_for_line(log, "second-instance");
  ASSERT_TRUE(forwarded);
  EXPECT_NE(forwarded->find(" --minimized"), std::string::npos) << *forwarded;
  EXPECT_NE(forwarded->find("cwd=set"), std::string::npos) << *forwarded;

  // The second start ran nothing of its own: one ready line, one tray.
  std::ifstream file(log);
  std::stringstream content;
  content << file.rdbuf();
  const std::string text = content.str();
  // The first and the last occurrence are at the same place only if there is just one; that there
  // is at least one was established above.
  EXPECT_EQ(text.find("ready "), text.rfind("ready ")) << text;

  // The probe answers before it exits, so the call gets its 200 and the code 17 then shows up as
  // the exit code of the first process.
  EXPECT_EQ(ipc_call(port, token, "probe_exit", R"({"code":17})").status, 200);
  EXPECT_EQ(first->wait(), 17);
}

#ifndef _WIN32
// With no lock to take, nothing would keep a second start off the same
// data folder: the start says why and runs nothing.
TEST(ShellProbeTest, AStartWhoseLockFileCannotBeOpenedEndsSayingWhyAndRunsNothing) {
  TempDir data;
  ScopedEnv appdata("APPDATA", data.path().string());
  ScopedEnv browser("TARVEX_BROWSER", std::string("none"));
  const std::filesystem::path log = data / "probe.log";
  ScopedEnv probe("TARVEX_SHELL_PROBE", log.string());
  // A folder where the lock file goes: it opens for no user, root included.
  std::filesystem::create_directories(data.path() / "Tarvex" / "shell-probe.lock");

  auto start = tarvex::testing::ChildProcess::start_self({"--gtest_filter=ShellProbe.Run"});
  ASSERT_NE(start, nullptr);
  // Waits on another thread, because wait() has no time limit of its own and a start that wrongly
  // keeps running would hang the test.
  std::future<int> ended = std::async(std::launch::async, [&start] { return start->wait(); });
  const bool done = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Ending the process lets the pending wait() return, so the get() below finishes in this case
  // too.
  if (!done) start->kill();
  EXPECT_TRUE(done) << "the start ran unguarded";
  EXPECT_EQ(ended.get(), 101);
  // The probe writes its log from the setup hook and from the second-instance callback, so a
  // missing file shows that neither has run.
  EXPECT_FALSE(std::filesystem::exists(log)) << tarvex::testing::read_file(log);
}
#endif

}  // namespace
}  // namespace tarvex::shell
