/*
 * Keeps one optional list of app kinds behind a mutex: setting stores a copy, resetting empties
 * it, and reading returns a copy, or all kinds while nothing is stored. Ids and kinds convert
 * through one table indexed by the enum's value.
 */
#include "apps/desktop/src/interim/engine_interim.hpp"

#include <mutex>

namespace tarvex::app::interim {

namespace {

// Must keep AppKind's declaration order, since the enum value is the index.
constexpr std::string_view k_app_ids[] = {"discord", "chrome", "edge", "brave", "firefox", "steam"};

std::mutex app_selection_mutex;
std::optional<std::vector<AppKind>> stored_app_selection;

}  // namespace

std::string_view app_kind_text(AppKind kind) { return k_app_ids[static_cast<std::size_t>(kind)]; }

std::optional<AppKind> parse_app_kind(std::string_view text) {
  for (AppKind kind : k_all_app_kinds) {
    if (app_kind_text(kind) == text) return kind;
  }
  return std::nullopt;
}

void set_app_selection(const std::vector<AppKind>& kinds) {
  std::lock_guard lock(app_selection_mutex);
  stored_app_selection = kinds;
}

std::vector<AppKind> app_selection() {
  std::lock_guard lock(app_selection_mutex);
  // A stored empty list is a selection of nothing, not an unset one.
  if (stored_app_selection) return *stored_app_selection;
  return {std::begin(k_all_app_kinds), std::end(k_all_app_kinds)};
}

void reset_app_selection() {
  std::lock_guard lock(app_selection_mutex);
  stored_app_selection.reset();
}

std::vector<AppKind> installed_apps() { return {}; }

}  // namespace tarvex::app::interim
