/*
 * Builds the application from what the builder collected and runs it from start to orderly end. A
 * page call arrives at the server's handler, is checked to be a JSON object, is posted to the main
 * loop and ends in dispatch, which sends it to a shell operation or to the command handler. Closes
 * by the user are posted to the same loop, so handlers do not overlap. Windows and tray icons stay
 * in their containers until the App is destroyed, so pointers given out remain valid after a close
 * and after run().
 */
#include "apps/desktop/shell/application.hpp"

#include <cstdio>
#include <exception>
#include <iostream>
#include <utility>

#include "apps/desktop/shell/browser.hpp"
#include "apps/desktop/shell/ipc_server.hpp"
#include "apps/desktop/shell/page_port.hpp"
#include "apps/desktop/shell/platform.hpp"
#include "apps/desktop/shell/shell_operations.hpp"

namespace tarvex::shell {

// The name does double duty: build() also gives it to the main loop, which falls back to "tarvex"
// when no guard was asked for.
Builder& Builder::single_instance(std::string name, SecondInstanceHandler on_second_instance) {
  instance_name_ = std::move(name);
  on_second_instance_ = std::move(on_second_instance);
  return *this;
}

Builder& Builder::autostart(AutostartConfig config) {
  autostart_config_ = std::move(config);
  // The two overloads exclude each other: whichever is called last clears what the other one
  // stored, so build() finds at most one source.
  autostart_.reset();
  return *this;
}

Builder& Builder::autostart(std::unique_ptr<Autostart> component) {
  autostart_ = std::move(component);
  autostart_config_.reset();
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
  window_handlers_.push_back(std::move(handler));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::runtime_threads(std::size_t workers, std::size_t blocking) {
  workers_ = workers;
  blocking_ = blocking;
  return *this;
}

// Moves the handlers and the component out of the builder, so a builder serves for one
// application. It must be called on the thread that will call run(), which checks this.
std::unique_ptr<App> Builder::build(Context context) {
  // Plain new, because the constructor is private and open to Builder as a friend, but not to
  // std::make_unique.
  std::unique_ptr<App> app(new App(std::move(context), make_main_loop(instance_name_.value_or("tarvex"))));
  app->on_second_instance_ = std::move(on_second_instance_);
  app->setup_ = std::move(setup_);
  app->window_handlers_ = std::move(window_handlers_);
  app->invoke_handler_ = std::move(invoke_handler_);
  app->workers_ = workers_;
  app->blocking_ = blocking_;
  if (instance_name_) {
    // The guard's callbacks keep a plain pointer. It stays right when the unique_ptr is returned
    // to the caller, since the App itself does not move.
    App* raw = app.get();
    app->guard_ = acquire_single_instance(
        *instance_name_, *app->loop_,
        [raw](std::vector<std::string> args, std::string cwd) {
          // Calling an empty std::function throws, so a guard set up without a handler ignores the
          // later start's arguments.
          if (raw->on_second_instance_) raw->on_second_instance_(*raw, std::move(args), std::move(cwd));
        },
        [raw] { return raw->later_start_reply(); });
  }
  // Comes after the guard, so a second start that ends there never makes a component. With neither
  // overload used, a null pointer is moved and App::autostart() gives null.
  if (autostart_config_) {
    app->autostart_ = make_autostart(*autostart_config_);
  } else {
    app->autostart_ = std::move(autostart_);
  }
  return app;
}

App::App(Context context, std::unique_ptr<MainLoop> loop) : context_(std::move(context)), loop_(std::move(loop)) {}

App::~App() {
  // Both may be null when the App was built but never run. After a normal run() they were stopped
  // once already, so stop() has to stand being called twice. The server goes first because its
  // handler holds this App.
  if (server_) server_->stop();
  if (runtime_) runtime_->stop();
}

std::string App::origin() const {
  return server_ ? "http://127.0.0.1:" + std::to_string(server_->port()) : std::string();
}

// The token travels in the fragment, which a browser keeps to itself and does not send when it
// requests the page.
std::string App::start_url() const { return server_ ? origin() + "/#token=" + token_ : std::string(); }

std::string App::later_start_reply() const { return window_unavailable_.load() ? start_url() : std::string(); }

int App::run() {
  if (!loop_->on_loop_thread()) fatal_error("the application must run on the thread that built it");
  // Must exist before any handler can run, since runtime() dereferences the pointer without a
  // check.
  runtime_ = std::make_unique<Runtime>(workers_, blocking_);

  Result<std::string> token = make_ipc_token();
  if (!token) fatal_error("the application cannot run: " + token.error());
  token_ = *token;
  const std::optional<unsigned short> remembered_port = load_page_port();
  Result<std::unique_ptr<IpcServer>> server =
      IpcServer::start(context_.assets, token_, [this](std::string command, std::string body, Responder responder) {
        // An empty body counts as {}, so a command without arguments needs none. Text that does
        // not parse and values such as [1,2] are rejected here and never reach the main loop.
        std::optional<Json> args = body.empty() ? std::optional<Json>(Json::object()) : json::parse_document(body);
        if (!args || !args->is_object()) {
          responder.reject("invalid args for command " + command + ": the arguments are not a JSON object");
          return;
        }
        // The window label comes from the configuration, not from the arguments. The command is
        // moved away here, so the rejection above has to be built before this line.
        Invoke call{std::move(command), std::move(*args), context_.config.window.label, std::move(responder)};
        // The lambda is mutable so that the call can be moved on into dispatch; captured values
        // would otherwise be const.
        loop_->post([this, call = std::move(call)]() mutable { dispatch(std::move(call)); });
      },
      remembered_port);
  if (!server) fatal_error("the application cannot run: " + server.error());
  server_ = std::move(*server);
  // An empty optional is unequal to every port, so the first run saves too. A port that was taken
  // leads to a different one, which is saved for the next start.
  if (server_->port() != remembered_port) save_page_port(server_->port());

  const WindowConfig& window = context_.config.window;
  BrowserChoice browser = choose_browser(start_url(), window);
  // With its token: the address without it opens a page whose every call is refused.
  const std::string page = start_url();
  // The flag and the message are separate: having no program sets the flag, while something is
  // printed only when there is a problem text.
  window_unavailable_.store(!browser.launch.program);
  auto say_unavailable = [this, page](const std::string& problem) {
    window_unavailable_.store(true);
    std::fprintf(stderr, "no browser window could be started (%s); the page is at %s\n", problem.c_str(),
                 page.c_str());
  };
  if (!browser.problem.empty()) say_unavailable(browser.problem);
  // The same function serves a failure that shows up only when the browser is launched later,
  // which is why it holds its own copy of the address.
  browser.launch.on_unavailable = say_unavailable;
  {
    const std::string label = window.label;
    // Posts instead of acting at once, so the close handlers run on the main thread. It carries
    // the label, not a pointer, and the lookup then finds nothing if the window has been closed in
    // the meantime.
    auto backend = make_window_backend(window, std::move(browser.launch), [this, label] {
      loop_->post([this, label] { window_closed_by_user(label); });
    });
    std::lock_guard lock(windows_lock_);
    windows_.emplace(label, std::make_unique<Window>(label, std::move(backend)));
  }

  loop_->set_quit_signal_handler([this] { deliver_quit_signal(); });
  loop_->post([this] {
    if (!setup_) return;
    Status status;
    // An exception from the hook is turned into an error, so it ends in the same fatal message as
    // a returned one.
    try {
      status = setup_(*this);
    } catch (const std::exception& error) {
      status = Error{error.what()};
    }
    if (!status) fatal_error("Failed to setup app: " + status.error());
  });
  // Printed once the setup hook is the first task of the loop and a quit
  // signal reaches the quit path: whoever reads the address may call a
  // command or end the program at once.
  std::cout << start_url() << std::endl;

  const int code = loop_->run();

  // The server stops first so that no new calls arrive while windows and trays are taken down. The
  // runtime stops last; tasks still running until then find the Window and TrayIcon objects in
  // place, as only their platform side is released.
  server_->stop();
  {
    std::lock_guard lock(windows_lock_);
    for (auto& [label, owned] : windows_) owned->backend().destroy();
  }
  {
    std::lock_guard lock(trays_lock_);
    for (auto& icon : trays_) icon->release_platform();
  }
  runtime_->stop();
  return code;
}

void App::exit(int code) {
  // Announced before the loop is told to end, so that a later start waits for this instance
  // instead of handing its arguments to a loop that no longer runs them.
  begin_quit();
  loop_->quit(code);
}

void App::begin_quit() {
  if (guard_) guard_->begin_quit();
}

Window* App::get_window(std::string_view label) {
  std::lock_guard lock(windows_lock_);
  auto found = windows_.find(label);
  // A closed window keeps its map entry, so the destroyed mark decides, not the lookup alone.
  return found == windows_.end() || found->second->destroyed() ? nullptr : found->second.get();
}

// The lock is held from the id check to the insertion, so two threads cannot both add the same id.
// On a backend error nothing is added.
Result<TrayIcon*> App::create_tray_icon(TrayIconSpec definition) {
  std::lock_guard lock(trays_lock_);
  for (const auto& icon : trays_) {
    if (icon->id() == definition.id) return Error{"a tray icon with the id " + definition.id + " exists already"};
  }
  TrayIcon* slot = nullptr;
  // The backend needs its callbacks before the icon exists. Both callbacks share this cell, which
  // stays null until the icon is made, and an event arriving earlier is dropped.
  auto shared_slot = std::make_shared<TrayIcon*>(nullptr);
  TrayCallbacks callbacks{
      [shared_slot](const TrayEvent& event) {
        if (*shared_slot) (*shared_slot)->emit_event(event);
      },
      [shared_slot](const std::string& item) {
        if (*shared_slot) (*shared_slot)->emit_menu_event(item);
      },
  };
  Result<std::unique_ptr<TrayBackend>> backend = make_tray_backend(*loop_, definition, std::move(callbacks));
  if (!backend) return Error{backend.error()};
  auto icon = std::make_unique<TrayIcon>(std::move(definition), std::move(*backend), *this,
                                         [this](std::function<void()> task) { loop_->post(std::move(task)); });
  slot = icon.get();
  *shared_slot = slot;
  trays_.push_back(std::move(icon));
  return slot;
}

TrayIcon* App::tray_by_id(std::string_view id) {
  std::lock_guard lock(trays_lock_);
  for (const auto& icon : trays_) {
    if (icon->id() == id) return icon.get();
  }
  return nullptr;
}

std::optional<Icon> App::default_window_icon() const {
  if (context_.default_window_icon.resource == 0) return std::nullopt;
  return context_.default_window_icon;
}

void App::run_on_main_thread(std::function<void()> task) { loop_->post(std::move(task)); }

bool App::on_main_thread() const { return loop_->on_loop_thread(); }

// Every way out of here answers the call or leaves that to the operation or handler that took it,
// so the page is not left waiting by an unknown name or an exception.
void App::dispatch(Invoke call) {
  try {
    if (call.command.starts_with("plugin:")) {
      // Window and origin are the same for every call from the server, so in practice the command
      // name decides.
      Status allowed = check_shell_command(call.command, call.window, CallOrigin::local);
      if (!allowed) {
        call.responder.reject(allowed.error());
        return;
      }
      run_shell_operation(*this, call);
      return;
    }
    if (!invoke_handler_ || !invoke_handler_(*this, call)) {
      call.responder.reject("Command " + call.command + " not found");
    }
  } catch (const std::exception& error) {
    call.responder.reject(error.what());
  } catch (...) {
    call.responder.reject("command " + call.command + " failed");
  }
}

void App::request_close(Window& window) {
  WindowEvent event(WindowEvent::Kind::close_requested);
  // All handlers see the request, even after one has prevented it; a single prevention is enough
  // to keep the window.
  for (const WindowEventHandler& handler : window_handlers_) handler(window, event);
  if (event.close_prevented()) return;
  // Marked before the backend goes, so get_window() already answers null when the destroyed
  // handlers run. The reference they receive is still valid.
  window.mark_destroyed();
  window.backend().destroy();
  WindowEvent destroyed(WindowEvent::Kind::destroyed);
  for (const WindowEventHandler& handler : window_handlers_) handler(window, destroyed);
  bool any_left = false;
  {
    std::lock_guard lock(windows_lock_);
    for (const auto& [label, owned] : windows_) any_left = any_left || !owned->destroyed();
  }
  // Outside the block above, so the windows lock is free when the quit begins.
  if (!any_left) exit(0);
}

void App::window_closed_by_user(const std::string& label) {
  Window* window = get_window(label);
  if (window == nullptr) return;
  // The backend learns first that its browser window is gone; the handlers may then prevent the
  // close and keep a hidden window.
  window->backend().closed_by_user();
  request_close(*window);
}

// Takes the first icon, in order of creation, whose menu holds the item. The signal thus takes the
// same way as a click on it, and exit(0) is left for programs without such an item.
void App::deliver_quit_signal() {
  {
    std::lock_guard lock(trays_lock_);
    for (const auto& icon : trays_) {
      for (const MenuItem& item : icon->menu()) {
        if (item.id == k_quit_item_id) {
          icon->emit_menu_event(k_quit_item_id);
          return;
        }
      }
    }
  }
  exit(0);
}

}  // namespace tarvex::shell
