/*
 * Checks the permission table from two sides. The first test puts single calls through
 * check_shell_command, both granted and refused, and compares the refusal text. The second walks
 * the rows from allowed_shell_commands and checks their number, their uniqueness and how they
 * spread over the areas. Together they make a change to the table show up as a failure here, even
 * one that keeps the total the same.
 */
#include "apps/desktop/shell/acl.hpp"

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace tarvex::shell {
namespace {

// One call and the verdict expected for it; the expected message is built from the command, so it
// needs no field.
struct AclCase {
  const char* command;
  const char* window;
  CallOrigin origin;
  bool allowed;
};

// The refused cases matter as much as the granted ones: they include neighbours of granted names,
// such as toggle_maximize beside internal_toggle_maximize, which a looser comparison or a careless
// addition would let through.
TEST(Acl, AllowsThePagesOperationsAndRefusesEverythingElse) {
  const AclCase cases[] = {
      // The five operations the page calls.
      {"plugin:window|hide", "main", CallOrigin::local, true},
      {"plugin:window|minimize", "main", CallOrigin::local, true},
      {"plugin:window|start_dragging", "main", CallOrigin::local, true},
      {"plugin:window|internal_toggle_maximize", "main", CallOrigin::local, true},
      {"plugin:app|version", "main", CallOrigin::local, true},
      // Other granted rows, one per area.
      {"plugin:window|show", "main", CallOrigin::local, true},
      {"plugin:window|close", "main", CallOrigin::local, true},
      {"plugin:window|is_visible", "main", CallOrigin::local, true},
      {"plugin:app|shell_version", "main", CallOrigin::local, true},
      {"plugin:event|listen", "main", CallOrigin::local, true},
      {"plugin:image|rgba", "main", CallOrigin::local, true},
      {"plugin:menu|set_as_windows_menu_for_nsapp", "main", CallOrigin::local, true},
      {"plugin:path|resolve_directory", "main", CallOrigin::local, true},
      {"plugin:resources|close", "main", CallOrigin::local, true},
      {"plugin:tray|set_tooltip", "main", CallOrigin::local, true},
      {"plugin:webview|internal_toggle_devtools", "main", CallOrigin::local, true},
      // Window changes outside the default set.
      {"plugin:window|set_size", "main", CallOrigin::local, false},
      {"plugin:window|maximize", "main", CallOrigin::local, false},
      {"plugin:window|unmaximize", "main", CallOrigin::local, false},
      {"plugin:window|toggle_maximize", "main", CallOrigin::local, false},
      {"plugin:window|center", "main", CallOrigin::local, false},
      {"plugin:window|set_focus", "main", CallOrigin::local, false},
      {"plugin:window|set_title", "main", CallOrigin::local, false},
      {"plugin:window|create", "main", CallOrigin::local, false},
      {"plugin:window|destroy", "main", CallOrigin::local, false},
      // Web views, application-wide operations, start with Windows.
      {"plugin:webview|create_webview", "main", CallOrigin::local, false},
      {"plugin:webview|clear_all_browsing_data", "main", CallOrigin::local, false},
      {"plugin:app|app_show", "main", CallOrigin::local, false},
      {"plugin:app|default_window_icon", "main", CallOrigin::local, false},
      {"plugin:app|remove_data_store", "main", CallOrigin::local, false},
      {"plugin:autostart|enable", "main", CallOrigin::local, false},
      {"plugin:autostart|disable", "main", CallOrigin::local, false},
      {"plugin:autostart|is_enabled", "main", CallOrigin::local, false},
      // Exact matching: another window, a remote origin, case, blanks, prefixes.
      {"plugin:window|hide", "other", CallOrigin::local, false},
      {"plugin:window|hide", "Main", CallOrigin::local, false},
      {"plugin:window|hide", "main", CallOrigin::remote, false},
      {"plugin:window|Hide", "main", CallOrigin::local, false},
      {"plugin:window|hide ", "main", CallOrigin::local, false},
      {"plugin:window|", "main", CallOrigin::local, false},
      {"window|hide", "main", CallOrigin::local, false},
      {"plugin:app|tauri_version", "main", CallOrigin::local, false},
  };
  for (const AclCase& row : cases) {
    const Status status = check_shell_command(row.command, row.window, row.origin);
    // EXPECT rather than ASSERT lets the loop go on, so one run reports every wrong row; the
    // streamed text tells which call it was.
    EXPECT_EQ(status.ok(), row.allowed) << row.command << " in " << row.window;
    if (!row.allowed) {
      // The text must repeat the command exactly as it was sent, so the case with a trailing blank
      // expects "Command plugin:window|hide  not allowed by ACL" with two blanks.
      EXPECT_EQ(status.error(), std::string("Command ") + row.command + " not allowed by ACL");
    }
  }
}

// Counts the rows per area, so swapping a window row for a menu row fails although the total stays
// 97.
TEST(Acl, HoldsNinetySevenDistinctRowsForWindowMain) {
  const auto rows = allowed_shell_commands();
  ASSERT_EQ(rows.size(), 97u);
  std::set<std::string_view> names;
  std::map<std::string, int> per_area;
  for (const AclRow& row : rows) {
    // A set drops repeats, so its size falls below the row count if a name is listed twice. The
    // views stay valid because they point at the table's literals.
    names.insert(row.command);
    EXPECT_EQ(row.window, "main");
    EXPECT_EQ(row.origin, CallOrigin::local);
    // Has to stop the test: substr(7) below throws for a name shorter than the seven characters of
    // "plugin:".
    ASSERT_TRUE(row.command.starts_with("plugin:"));
    const std::string_view rest = row.command.substr(7);
    // For "plugin:menu|popup" the rest is "menu|popup", the bar is at index 4 and the counter of
    // "menu" goes up by one; the map starts a new area at zero.
    per_area[std::string(rest.substr(0, rest.find('|')))]++;
  }
  EXPECT_EQ(names.size(), 97u);
  // The expected counts add up to the 97 above: 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 33.
  const std::map<std::string, int> expected = {{"app", 8},   {"event", 4},      {"image", 5},    {"menu", 22},
                                               {"path", 8},  {"resources", 1},  {"tray", 12},    {"webview", 4},
                                               {"window", 33}};
  // Comparing whole maps also catches an area that is not expected at all, not just a wrong count.
  EXPECT_EQ(per_area, expected);
}

}  // namespace
}  // namespace tarvex::shell
