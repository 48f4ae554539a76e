#pragma once

// The desktop shell: the application builder, the running application and
// its handle. How a program uses it:
//
//   int main() {
//     using namespace tarvex::shell;
//     Builder builder;
//     builder.single_instance("tarvex", [](App& app, std::vector<std::string> args, std::string cwd) { ... })
//         .autostart(AutostartConfig{"Tarvex", {"--minimized"}})
//         .setup([](App& app) -> tarvex::Status { ...; return {}; })
//         .on_window_event([](Window& window, WindowEvent& event) { ... })
//         .invoke_handler([](App& app, Invoke& call) -> bool { ... });
//     Context context = create_context(page_assets());   // 8 MiB thread, exit 101 on failure
//     std::unique_ptr<App> app = builder.build(std::move(context));
//     end_process(app->run());
//   }
//
// build() starts the single-instance guard (a second start hands its
// arguments to the first instance and ends here with exit code 0, having
// printed the first instance's start address when no browser window of it
// can be opened; one that finds the first instance quitting waits for it to
// end and runs itself) and
// then the autostart component. run(), on the calling (main) thread: starts the
// runtime and the loopback server, prints the page's start address on
// standard output (one line, "http://127.0.0.1:{port}/#token={token}"),
// creates window "main" hidden (no browser is started until the window is
// loaded or shown, see below), runs the setup hook once, then runs the event loop until exit()
// and answers the exit code. A setup hook error is fatal: "Failed to setup
// app: {error}".
//
// Threads. The main thread runs the event loop: the setup hook, the command
// handler, window-event handlers, tray and menu handlers and the
// single-instance callback run there, one at a time. Tasks run on the
// runtime's workers (App::runtime()). Every App, Window and TrayIcon
// operation is thread-safe.
//
// The page's transport (the loopback server, 127.0.0.1 on the port of the
// last run, kept in "page-port.txt" in the data folder, when it is free,
// else on a free port that is then remembered):
// - Every request must carry "Host: 127.0.0.1:{port}" exactly; any other
//   Host is answered 403 and goes no further.
// - GET/HEAD of any other path: a file of the asset table (never the disk),
//   Brotli-compressed with "Content-Encoding: br"; unknown paths answer the
//   entry document. No token needed.
// - A call: "POST /ipc/{name}", the name URL-encoded (shell operations keep
//   their "plugin:" names), the header "X-Tarvex-Token: {token}" (the token
//   from the start address's fragment "#token="), the body one JSON object
//   (an empty body is {}). Without the right token, or with an "Origin"
//   header other than "http://127.0.0.1:{port}": 403, and nothing runs (no
//   answer ever grants another origin).
//   The answer: 200 with the JSON value ("application/json"), or 400 with
//   the rejection as a JSON string.
// - Names beginning with "plugin:" are shell operations, checked against the
//   permission table ("Command {name} not allowed by ACL"); all others go to
//   the command handler ("Command {name} not found" when it answers false).
//
// The window. "main" is a Chromium-family browser in app mode on the start
// address with its own profile folder "browser-profile" in the data folder:
// Edge on Windows, Chromium on Linux. TARVEX_BROWSER names another program
// (it gets the same arguments: "--app={address}",
// "--user-data-dir={folder}", ...), or "none" for no browser at all. When
// no browser window can be started, the program says so once on standard
// error, with the start address, and keeps serving. On Windows the window operations act on the
// browser's top-level window; on Linux (and without a browser) the window
// is tracked state. When the user closes the browser window, the window
// gets a close request; a handler that prevents it keeps a hidden window,
// which the next show() opens again.
//
// The tray. On Windows a notification-area icon with its menu; on Linux
// tracked state (read it back through TrayIcon), and SIGINT or SIGTERM
// delivers the menu item "quit" of the first tray icon that has one (or
// exit(0) when none does).

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/desktop/shell/autostart.hpp"
#include "apps/desktop/shell/command.hpp"
#include "apps/desktop/shell/context.hpp"
#include "apps/desktop/shell/main_loop.hpp"
#include "apps/desktop/shell/process_exit.hpp"
#include "apps/desktop/shell/runtime.hpp"
#include "apps/desktop/shell/single_instance.hpp"
#include "apps/desktop/shell/tray.hpp"
#include "apps/desktop/shell/window.hpp"
#include "engine/common/result.hpp"

namespace tarvex::shell {

class App;
class IpcServer;

// The tray menu item that SIGINT and SIGTERM deliver on Linux.
inline constexpr const char* k_quit_item_id = "quit";

using SetupHook = std::function<Status(App& app)>;
using SecondInstanceHandler = std::function<void(App& app, std::vector<std::string> args, std::string cwd)>;

// Collects what the application is built from. Each setter replaces an
// earlier call of itself.
class Builder {
 public:
  // The guard, under `name` (the program's own name; tests use their own).
  Builder& single_instance(std::string name, SecondInstanceHandler on_second_instance);
  // The platform's start-with-Windows component for this program.
  Builder& autostart(AutostartConfig config);
  // Another component (tests use a fake).
  Builder& autostart(std::unique_ptr<Autostart> component);
  Builder& setup(SetupHook hook);
  // Handlers run in the order they were added.
  Builder& on_window_event(WindowEventHandler handler);
  Builder& invoke_handler(CommandHandler handler);
  // Runtime sizes; 0 picks them from the machine.
  Builder& runtime_threads(std::size_t workers, std::size_t blocking);

  // Starts the guard (may end the process, see above), then the autostart
  // component, and gives the application ready to run.
  std::unique_ptr<App> build(Context context);

 private:
  std::optional<std::string> instance_name_;
  SecondInstanceHandler on_second_instance_;
  std::optional<AutostartConfig> autostart_config_;
  std::unique_ptr<Autostart> autostart_;
  SetupHook setup_;
  std::vector<WindowEventHandler> window_handlers_;
  CommandHandler invoke_handler_;
  std::size_t workers_ = 0;
  std::size_t blocking_ = 0;
};

// The application handle, given to every callback. It lives until run()
// has returned and the App is destroyed.
class App {
 public:
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the application on the calling thread (the thread that built it)
  // and answers the code given to exit(). Call once.
  int run();

  // Ends the event loop with this exit code; any thread. Begins the quit.
  void exit(int code);

  // The program is ending (its quit path runs): a later start of it no
  // longer shows this instance's window but waits for this instance to end
  // and then runs itself. Any thread.
  void begin_quit();

  // The window with this label ("main"), or null (also once it is closed).
  Window* get_window(std::string_view label);

  // A close request, as when the user closes the window: the window-event
  // handlers run (call on the main thread) and may prevent it; otherwise
  // the window is destroyed, and with the last window the loop ends with 0.
  void request_close(Window& window);

  // Creates a tray icon; its id must be new. Any thread.
  Result<TrayIcon*> create_tray_icon(TrayIconSpec definition);
  // The tray icon with this id, or null.
  TrayIcon* tray_by_id(std::string_view id);

  // The program's icon (the configuration's icon resource).
  std::optional<Icon> default_window_icon() const;

  // The autostart component, or null when the builder added none.
  Autostart* autostart() { return autostart_.get(); }

  Runtime& runtime() { return *runtime_; }

  // Runs the task on the main thread, after what it is doing now.
  void run_on_main_thread(std::function<void()> task);
  bool on_main_thread() const;

  const Context& context() const { return context_; }

  // The server's address "http://127.0.0.1:{port}", its token, and the
  // start address with the token; empty before run() starts the server.
  std::string origin() const;
  std::string token() const { return token_; }
  std::string start_url() const;

 private:
  friend class Builder;
  App(Context context, std::unique_ptr<MainLoop> loop);

  void dispatch(Invoke call);
  void window_closed_by_user(const std::string& label);
  void deliver_quit_signal();
  // What a later start prints: the start address while no browser window
  // can show the page, else nothing.
  std::string later_start_reply() const;

  Context context_;
  std::unique_ptr<MainLoop> loop_;
  std::unique_ptr<SingleInstanceGuard> guard_;
  SecondInstanceHandler on_second_instance_;
  std::unique_ptr<Autostart> autostart_;
  SetupHook setup_;
  std::vector<WindowEventHandler> window_handlers_;
  CommandHandler invoke_handler_;
  std::size_t workers_ = 0;
  std::size_t blocking_ = 0;

  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<IpcServer> server_;
  std::string token_;
  std::atomic<bool> window_unavailable_{false};

  // Lock order: windows_lock_ before trays_lock_; neither is held while a
  // handler runs.
  mutable std::mutex windows_lock_;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  mutable std::mutex trays_lock_;
  std::vector<std::unique_ptr<TrayIcon>> trays_;
};

}  // namespace tarvex::shell
