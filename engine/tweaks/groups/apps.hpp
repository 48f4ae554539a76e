#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"

namespace tarvex::engine {

// The applications whose hardware acceleration the apps group turns off.
enum class AppKind { discord = 0, chrome = 1, edge = 2, brave = 3, firefox = 4, steam = 5 };

inline constexpr std::size_t k_app_kind_count = 6;

// The largest settings file of another application (Local State,
// settings.json, user.js) the group reads, far above any real one; a longer
// one is left alone, as one that cannot be read is.
inline constexpr std::size_t k_max_app_settings_bytes = 4u * 1024u * 1024u;

// "discord", "chrome", "edge", "brave", "firefox", "steam".
std::string_view app_kind_id(AppKind kind);

// The kind whose id is exactly `text` (case matters).
std::optional<AppKind> parse_app_kind(std::string_view text);

// The process-wide selection of the applications the group touches. Until one
// is set (and after a reset) it reads as all six kinds in order; an empty list
// set here selects none. While it is unknown (the file that records it could
// not be read) it reads as none, so the group waits rather than touching
// applications the user never chose.
void set_app_selection(std::vector<AppKind> kinds);
std::vector<AppKind> app_selection();
void reset_app_selection();
void set_app_selection_unknown();
bool app_selection_unknown();

// Sets the selection (nothing: as after a reset) only while it is unknown, so
// one the user made meanwhile stands.
void settle_app_selection(std::optional<std::vector<AppKind>> kinds);

// Whether the application is installed for this user; Steam is looked up
// through the host's registry.
bool app_installed(Host& host, AppKind kind);

// The installed kinds in AppKind order.
std::vector<AppKind> installed_apps(Host& host);

// "user.js" in every Firefox profile folder, sorted by path.
std::vector<std::string> firefox_user_js_paths();

// The text without the lines the group adds to a user.js; every other line
// keeps its bytes, line ending included.
std::string strip_marked_lines(std::string_view text);

// One display item per kind, in AppKind order.
std::vector<ItemView> apps_display_items();

// The apps group: hardware acceleration off in well-known applications.
void apps_capture(Host& host, Snapshot& snapshot);
void apps_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);
void apps_restore(Host& host, const Snapshot& stored, Snapshot& not_restored);

// What the hooks may have changed; a restore puts back nothing else.
bool apps_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
