/*
 * Shows the main window and hides it in place of closing it, so that a later show finds the same
 * window. The minimized flag has to be set before ui_ready runs, which reads it to decide whether
 * to show anything.
 */
#include "apps/desktop/src/program/main_window.hpp"

#include <atomic>

namespace tarvex::app {
namespace {

std::atomic<bool> g_start_minimized{false};

}  // namespace

void show_main_window(shell::App& app) {
  shell::Window* window = app.get_window(k_main_window);
  if (window == nullptr) return;
  const Result<bool> minimized = window->is_minimized();
  // A failed query counts as not minimized; showing and focusing still follow.
  if (minimized && *minimized) (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

void set_start_minimized(bool minimized) { g_start_minimized.store(minimized); }

bool start_minimized() { return g_start_minimized.load(); }

void ui_ready(shell::App& app) {
  if (!start_minimized()) show_main_window(app);
}

void on_window_event(shell::Window& window, shell::WindowEvent& event) {
  if (event.kind() != shell::WindowEvent::Kind::close_requested) return;
  (void)window.hide();
  event.prevent_close();
}

}  // namespace tarvex::app
