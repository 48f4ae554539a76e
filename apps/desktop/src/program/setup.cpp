/*
 * Brings the program up once the application exists and takes it down when the user quits.
 * setup_app runs the start-up services, builds the tray, hides or loads the window and then starts
 * the background work. The tray's closures lead clicks and menu choices back to show_main_window
 * or quit_app; they hold the services by reference, so the services must outlive the tray. A
 * marker file lets later starts of the same version skip the icon refresh.
 */
#include "apps/desktop/src/program/setup.hpp"

#include <filesystem>
#include <system_error>

#include "apps/desktop/src/program/background.hpp"
#include "apps/desktop/src/program/main_window.hpp"
#include "apps/desktop/src/program/program_texts.hpp"
#include "engine/common/whole_file.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app {
namespace {

// The length of the Unicode white-space character at the start of `text`,
// or 0 when it begins with anything else.
std::size_t leading_space(std::string_view text) {
  // Each entry is one character in UTF-8, 1 to 3 bytes long. No entry begins another, so their
  // order does not matter.
  static constexpr std::string_view k_spaces[] = {
      "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
      "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
      "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
      "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (std::string_view space : k_spaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailing_space(std::string_view text) {
  // The longest entry has 3 bytes, so longer tails need no try. The match must cover the whole
  // tail: for a text ending in C2 A0, the tail A0 matches nothing and the tail C2 A0 answers 2.
  for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    const std::string_view tail = text.substr(text.size() - length);
    if (leading_space(tail) == length) return length;
  }
  return 0;
}

// Both helpers answer 0 for an empty text, so a text of spaces alone ends the loops as an empty
// view. The result points into the caller's bytes.
std::string_view trim_space(std::string_view text) {
  while (const std::size_t n = leading_space(text)) text.remove_prefix(n);
  while (const std::size_t n = trailing_space(text)) text.remove_suffix(n);
  return text;
}

// The marker holds a version string; anything longer is no marker of ours.
constexpr std::size_t k_max_marker_bytes = 1024;

// No value from the read becomes an empty string, which never equals the version, so the refresh
// runs.
std::string read_marker(const std::filesystem::path& path) {
  return read_whole_file(path, k_max_marker_bytes).value_or(std::string());
}

Status build_tray(shell::App& app, ProgramServices& services) {
  shell::TrayIconSpec definition;
  definition.id = k_main_tray;
  definition.icon = app.default_window_icon();
  // on_tray_menu_event compares against these ids; a new entry needs a branch there, or choosing
  // it does nothing.
  definition.menu = {{"show", program_texts::tray_show}, {"quit", program_texts::tray_quit}};
  // The left click is taken by on_tray_icon_event, which shows the window.
  definition.menu_on_left_click = false;
  definition.on_menu_event = [&services](shell::App& handle, std::string_view item) {
    on_tray_menu_event(handle, services, item);
  };
  definition.on_tray_event = [](shell::App& handle, const shell::TrayEvent& event) { on_tray_icon_event(handle, event); };
  Result<shell::TrayIcon*> tray = app.create_tray_icon(std::move(definition));
  if (!tray) return Error{tray.error()};
  return {};
}

}  // namespace

bool started_minimized(const std::vector<std::string>& args) {
  // Starts at 1 to pass over the program path; an empty list never enters the loop.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--minimized") return true;
  }
  return false;
}

void refresh_shell_icons_once(ProgramServices& services) {
  const std::filesystem::path marker = engine::state_file_path(engine::StateFile::shell_icons);
  // The string from read_marker lives until the end of this condition, which is as long as the
  // trimmed view needs it.
  if (trim_space(read_marker(marker)) == k_program_version) return;
  services.notify_shell_associations_changed();
  // Neither a failure here nor one of the write below stops the start; without a stored marker the
  // next start refreshes again.
  std::error_code ignored;
  std::filesystem::create_directories(marker.parent_path(), ignored);
  // Through the atomic writer: a FIFO or a link in the marker's place is
  // replaced, never written into.
  (void)engine::write_atomic(marker, k_program_version);
  services.append_log_line(std::string("shell: icon cache refresh for ") + k_program_version);
}

Status setup_app(shell::App& app, ProgramServices& services, LoopClock& clock, const std::vector<std::string>& args) {
  services.sync_autostart_default(app);
  refresh_shell_icons_once(services);
  services.resume_paused_services();
  services.resume_elevation_handoff();
  services.load_apps_selection();
  // A tray error returns before the window is touched or a background task starts, but the
  // services above have already run.
  if (Status tray = build_tray(app, services); !tray) return tray;
  set_start_minimized(started_minimized(args));
  if (start_minimized()) {
    // Into the tray only: no browser is started until the user asks for the window.
    if (shell::Window* window = app.get_window(k_main_window)) (void)window->hide();
  } else {
    // The page loads unseen and is shown by ui_ready (or the watchdog).
    if (shell::Window* window = app.get_window(k_main_window)) (void)window->load();
    window_watchdog(app, clock);
  }
  startup_reconcile(app, services);
  maintenance_loop(services, clock);
  spawn_tray_tooltip_thread(app, services, clock);
  return {};
}

void on_tray_icon_event(shell::App& app, const shell::TrayEvent& event) {
  // Only the release counts, so the press of the same click does nothing.
  if (event.kind == shell::TrayEvent::Kind::click && event.button == shell::MouseButton::left &&
      event.state == shell::ButtonState::up) {
    show_main_window(app);
  }
}

void on_tray_menu_event(shell::App& app, ProgramServices& services, std::string_view item_id) {
  if (item_id == "show") {
    show_main_window(app);
  } else if (item_id == "quit") {
    quit_app(app, services);
  }
}

void quit_app(shell::App& app, ProgramServices& services) {
  app.begin_quit();
  services.stop_changes();
  services.end_game_tuning();
  services.deactivate_profile();
  services.restore_all_groups();
  services.restore_services();
  services.release_timer_resolution();
  services.cancel_file_dialogs();
  app.exit(0);
}

}  // namespace tarvex::app
