/*
 * A fixed table, built at compile time, lists the shell operations that may run, and one lookup
 * answers whether a given call is among them. App::dispatch asks check_shell_command before it
 * hands a "plugin:" command to run_shell_operation, and rejects the call with the returned error
 * text when no row matches. A call passes only when command, window and origin all equal the same
 * row. The table is constant, so both functions can be called from any thread without a lock.
 */
#include "apps/desktop/shell/acl.hpp"

#include <array>
#include <string>

namespace tarvex::shell {
namespace {

// Fills in the two columns that are the same throughout the table, so an entry below states only
// its command. The views point at string literals, which live as long as the program, so a row
// never dangles.
constexpr AclRow row(std::string_view command) { return {command, "main", CallOrigin::local}; }

// The default sets of the core areas plus close, hide, minimize, show and
// start_dragging of the window area. Nothing of the start-with-Windows
// component: the page reaches it only through the program's own commands.
constexpr std::array k_allowed = {
    // app
    row("plugin:app|bundle_type"),
    row("plugin:app|identifier"),
    row("plugin:app|name"),
    row("plugin:app|register_listener"),
    row("plugin:app|remove_listener"),
    row("plugin:app|supports_multiple_windows"),
    row("plugin:app|version"),
    row("plugin:app|shell_version"),
    // event
    row("plugin:event|emit"),
    row("plugin:event|emit_to"),
    row("plugin:event|listen"),
    row("plugin:event|unlisten"),
    // image
    row("plugin:image|from_bytes"),
    row("plugin:image|from_path"),
    row("plugin:image|new"),
    row("plugin:image|rgba"),
    row("plugin:image|size"),
    // menu
    row("plugin:menu|append"),
    row("plugin:menu|create_default"),
    row("plugin:menu|get"),
    row("plugin:menu|insert"),
    row("plugin:menu|is_checked"),
    row("plugin:menu|is_enabled"),
    row("plugin:menu|items"),
    row("plugin:menu|new"),
    row("plugin:menu|popup"),
    row("plugin:menu|prepend"),
    row("plugin:menu|remove"),
    row("plugin:menu|remove_at"),
    row("plugin:menu|set_accelerator"),
    row("plugin:menu|set_as_app_menu"),
    row("plugin:menu|set_as_help_menu_for_nsapp"),
    row("plugin:menu|set_as_window_menu"),
    row("plugin:menu|set_as_windows_menu_for_nsapp"),
    row("plugin:menu|set_checked"),
    row("plugin:menu|set_enabled"),
    row("plugin:menu|set_icon"),
    row("plugin:menu|set_text"),
    row("plugin:menu|text"),
    // path
    row("plugin:path|basename"),
    row("plugin:path|dirname"),
    row("plugin:path|extname"),
    row("plugin:path|is_absolute"),
    row("plugin:path|join"),
    row("plugin:path|normalize"),
    row("plugin:path|resolve"),
    row("plugin:path|resolve_directory"),
    // resources
    row("plugin:resources|close"),
    // tray
    row("plugin:tray|get_by_id"),
    row("plugin:tray|new"),
    row("plugin:tray|remove_by_id"),
    row("plugin:tray|set_icon"),
    row("plugin:tray|set_icon_as_template"),
    row("plugin:tray|set_icon_with_as_template"),
    row("plugin:tray|set_menu"),
    row("plugin:tray|set_show_menu_on_left_click"),
    row("plugin:tray|set_temp_dir_path"),
    row("plugin:tray|set_title"),
    row("plugin:tray|set_tooltip"),
    row("plugin:tray|set_visible"),
    // webview
    row("plugin:webview|get_all_webviews"),
    row("plugin:webview|internal_toggle_devtools"),
    row("plugin:webview|webview_position"),
    row("plugin:webview|webview_size"),
    // window
    row("plugin:window|activity_name"),
    row("plugin:window|available_monitors"),
    row("plugin:window|close"),
    row("plugin:window|current_monitor"),
    row("plugin:window|cursor_position"),
    row("plugin:window|get_all_windows"),
    row("plugin:window|hide"),
    row("plugin:window|inner_position"),
    row("plugin:window|inner_size"),
    row("plugin:window|internal_toggle_maximize"),
    row("plugin:window|is_always_on_top"),
    row("plugin:window|is_closable"),
    row("plugin:window|is_decorated"),
    row("plugin:window|is_enabled"),
    row("plugin:window|is_focused"),
    row("plugin:window|is_fullscreen"),
    row("plugin:window|is_maximizable"),
    row("plugin:window|is_maximized"),
    row("plugin:window|is_minimizable"),
    row("plugin:window|is_minimized"),
    row("plugin:window|is_resizable"),
    row("plugin:window|is_visible"),
    row("plugin:window|minimize"),
    row("plugin:window|monitor_from_point"),
    row("plugin:window|outer_position"),
    row("plugin:window|outer_size"),
    row("plugin:window|primary_monitor"),
    row("plugin:window|scale_factor"),
    row("plugin:window|scene_identifier"),
    row("plugin:window|show"),
    row("plugin:window|start_dragging"),
    row("plugin:window|theme"),
    row("plugin:window|title"),
};
// The count is pinned so that a row added or dropped by accident stops the build. It does not
// notice a row that was replaced or doubled; the test of distinct names and per-area counts covers
// that. A deliberate change needs this number and the counts in acl_test.cpp changed together.
static_assert(k_allowed.size() == 97);

}  // namespace

// The span looks straight into the static table without a copy and stays valid for the whole run.
std::span<const AclRow> allowed_shell_commands() { return k_allowed; }

// A grant is only the first of two steps: "plugin:menu|popup" passes here, yet run_shell_operation
// still answers that it is not available in this shell.
Status check_shell_command(std::string_view command, std::string_view window, CallOrigin origin) {
  for (const AclRow& allowed : k_allowed) {
    // Views compare by length and bytes, so there are no prefixes, wildcards or case folding:
    // "plugin:window|hide" in "main" matches, the same name in "Main" or with a trailing blank
    // does not. The empty Status means success.
    if (allowed.command == command && allowed.window == window && allowed.origin == origin) return {};
  }
  // The message names only the command, so a call refused for its window or origin reads the same
  // as one for an unlisted command.
  return Error{"Command " + std::string(command) + " not allowed by ACL"};
}

}  // namespace tarvex::shell
