/*
 * Answers the page's built-in application and window commands. run_shell_operation splits the
 * command name into an area and an operation and hands the call to that area's function, which
 * either answers through the responder and returns true, or returns false without answering. That
 * false leads to the one fallback rejection, so a new branch has to keep the two in step. Window
 * actions and state queries go to the live window, while the title and capability queries read the
 * configuration.
 */
#include "apps/desktop/shell/shell_operations.hpp"

#include <string>
#include <string_view>

#include "apps/desktop/shell/application.hpp"

namespace tarvex::shell {
namespace {

// A success carries no value, so the page receives JSON null.
void answer_status(const Invoke& call, const Status& status) {
  if (status) {
    call.responder.resolve(nullptr);
  } else {
    call.responder.reject(status.error());
  }
}

// The test asks whether the query worked, not what it found: a successful false still resolves, as
// JSON false.
void answer_bool(const Invoke& call, const Result<bool>& result) {
  if (result) {
    call.responder.resolve(*result);
  } else {
    call.responder.reject(result.error());
  }
}

bool run_app_operation(App& app, std::string_view operation, const Invoke& call) {
  const AppConfig& config = app.context().config;
  if (operation == "version" || operation == "shell_version") {
    call.responder.resolve(config.version);
  } else if (operation == "name") {
    call.responder.resolve(config.product_name);
  } else if (operation == "identifier") {
    call.responder.resolve(config.identifier);
  } else if (operation == "supports_multiple_windows") {
    call.responder.resolve(false);
  } else {
    return false;
  }
  return true;
}

bool run_window_operation(App& app, std::string_view operation, const Invoke& call) {
  // The target is the calling window unless the arguments name another. A label that is not a
  // string is rejected and still counts as handled.
  std::string label = call.window;
  if (const auto found = call.args.find("label"); found != call.args.end()) {
    if (!found->is_string()) {
      call.responder.reject("invalid args `label` for command " + call.command + ": expected a string");
      return true;
    }
    label = found->get<std::string>();
  }
  // Answered before the lookup below, so a calling window that does not exist gives an empty list
  // and not a rejection.
  if (operation == "get_all_windows") {
    Json labels = Json::array();
    if (app.get_window(call.window) != nullptr) labels.push_back(call.window);
    call.responder.resolve(labels);
    return true;
  }
  Window* window = app.get_window(label);
  if (window == nullptr) {
    call.responder.reject("window not found: " + label);
    return true;
  }
  const WindowConfig& config = app.context().config.window;
  if (operation == "hide") {
    answer_status(call, window->hide());
  } else if (operation == "show") {
    answer_status(call, window->show());
  } else if (operation == "minimize") {
    answer_status(call, window->minimize());
  } else if (operation == "internal_toggle_maximize") {
    // A window configured as not resizable or not maximizable is left as it is, and the call still
    // succeeds.
    answer_status(call, config.resizable && config.maximizable ? window->toggle_maximize() : Status{});
  } else if (operation == "start_dragging") {
    // The browser window is moved by its own frame; there is nothing to start.
    call.responder.resolve(nullptr);
  } else if (operation == "close") {
    app.request_close(*window);
    call.responder.resolve(nullptr);
  } else if (operation == "is_visible") {
    answer_bool(call, window->is_visible());
  } else if (operation == "is_minimized") {
    answer_bool(call, window->is_minimized());
  } else if (operation == "is_maximized") {
    answer_bool(call, window->is_maximized());
  } else if (operation == "title") {
    call.responder.resolve(config.title);
  } else if (operation == "is_closable") {
    call.responder.resolve(config.closable);
  } else if (operation == "is_minimizable") {
    call.responder.resolve(config.minimizable);
  } else if (operation == "is_maximizable") {
    call.responder.resolve(config.maximizable);
  } else if (operation == "is_resizable") {
    call.responder.resolve(config.resizable);
  } else if (operation == "is_decorated") {
    call.responder.resolve(config.decorations);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void run_shell_operation(App& app, Invoke& call) {
  std::string_view name = call.command;
  // The prefix is cut off by its length, so the caller must pass a name that begins with it.
  // "plugin:window|hide" gives the area "window" and the operation "hide"; without a bar the whole
  // rest is the area and the operation is empty, which matches no branch.
  name.remove_prefix(std::string_view("plugin:").size());
  const std::size_t bar = name.find('|');
  const std::string_view area = name.substr(0, bar);
  const std::string_view operation = bar == std::string_view::npos ? std::string_view() : name.substr(bar + 1);
  bool handled = false;
  if (area == "app") handled = run_app_operation(app, operation, call);
  if (area == "window") handled = run_window_operation(app, operation, call);
  if (!handled) call.responder.reject("Command " + call.command + " is not available in this shell");
}

}  // namespace tarvex::shell
