/*
 * Brings the app choice in apps.json into the engine's selection and keeps a failed read apart
 * from a missing or malformed file. The start loads it once; settling reads the file again only
 * while the selection is unknown, so a known selection is not replaced from disk.
 */
#include "apps/desktop/src/store/apps_selection.hpp"

#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/src/store/state_files.hpp"
#include "engine/tweaks/groups/apps.hpp"

namespace tarvex::app {
namespace {

// The kinds apps.json names, or nothing (the default) when it is missing or
// malformed; the read error when it cannot be read.
Result<std::optional<std::vector<engine::AppKind>>> stored_selection() {
  const engine::StateFileRead<AppsPref> found = load_apps_pref_found();
  if (found.state == engine::StateFileState::ReadFailed) return Error{found.error};
  if (found.state != engine::StateFileState::Valid) return std::optional<std::vector<engine::AppKind>>();
  std::vector<engine::AppKind> kinds;
  for (const std::string& id : found.value.selected) {
    // Ids that do not parse are skipped, so a valid file with only unknown ids gives an empty
    // selection, not the default.
    if (const std::optional<engine::AppKind> kind = engine::parse_app_kind(id)) kinds.push_back(*kind);
  }
  return std::optional<std::vector<engine::AppKind>>(std::move(kinds));
}

}  // namespace

void load_apps_selection() {
  Result<std::optional<std::vector<engine::AppKind>>> stored = stored_selection();
  if (!stored) {
    engine::set_app_selection_unknown();
  } else if (*stored) {
    engine::set_app_selection(std::move(**stored));
  } else {
    engine::reset_app_selection();
  }
}

Status settle_apps_selection() {
  if (!engine::app_selection_unknown()) return {};
  Result<std::optional<std::vector<engine::AppKind>>> stored = stored_selection();
  if (!stored) return Error{stored.error()};
  // The optional may be empty here: a file now found missing or malformed settles the selection
  // too.
  engine::settle_app_selection(std::move(*stored));
  return {};
}

}  // namespace tarvex::app
