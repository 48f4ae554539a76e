#include "engine/tweaks/groups/power.hpp"

#include "engine/common/utf8.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

namespace tarvex::engine {

namespace {

bool is_own_scheme(Host& host, std::string_view guid) {
  for (const PowerScheme& scheme : host.power_schemes()) {
    if (iequals_ascii(scheme.guid, guid)) return is_own_power_plan(scheme.name);
  }
  return false;
}

// The chosen scheme made active when the machine has it; a program plan
// chosen is made the group's own way, its settings written again.
bool activate_chosen_scheme(Host& host) {
  const std::optional<std::string> chosen = chosen_power_scheme();
  if (!chosen || !parse_guid(*chosen)) return false;
  for (const PowerScheme& scheme : host.power_schemes()) {
    if (!iequals_ascii(scheme.guid, *chosen)) continue;
    return !is_own_power_plan(scheme.name) && host.set_active_power_scheme(scheme.guid);
  }
  return false;
}

}  // namespace

void power_capture(Host& host, Snapshot& snapshot) {
  // An unreadable active scheme saves Balanced, so restore always has one to
  // go back to. The program's own plan (left active when an earlier snapshot
  // was lost) is no scheme to go back to: restore could never leave it, so
  // the built-in scheme it copies stands in.
  const std::optional<std::string> active = host.active_power_scheme();
  if (!active) {
    snapshot.power_plan = std::string(k_balanced_scheme);
  } else if (is_own_scheme(host, *active)) {
    snapshot.power_plan = std::string(machine_has_battery(host) ? k_balanced_scheme : k_high_performance_scheme);
  } else {
    snapshot.power_plan = *active;
  }
}

void power_apply(Host& host, const Snapshot* stored, ApplyJournal& journal) {
  if (activate_chosen_scheme(host)) return;
  (void)ensure_own_power_plan(host, journal, stored ? stored->power_copy : std::nullopt);
}

void power_restore(Host& host, const Snapshot& stored, Snapshot& not_restored) {
  const bool back = stored.power_plan && host.set_active_power_scheme(*stored.power_plan);
  if (!back) (void)host.set_active_power_scheme(k_balanced_scheme);
  const auto active = host.active_power_scheme();
  bool still_on_own_plan = false;
  for (const PowerScheme& scheme : host.power_schemes()) {
    if (!is_own_power_plan(scheme.name)) continue;
    if (active && *active == scheme.guid) {
      // Nothing else could be made active: this plan stays, and so does the
      // saved scheme, for a later restore to go back to.
      still_on_own_plan = true;
      continue;
    }
    (void)host.delete_power_scheme(scheme.guid);
  }
  // A copy left unnamed by an ended run goes too; one that cannot go yet
  // stays recorded, with the saved scheme, for a later restore.
  const bool copy_stays = stored.power_copy && !remove_unnamed_power_copy(host, *stored.power_copy);
  if (copy_stays) not_restored.power_copy = stored.power_copy;
  if ((still_on_own_plan || copy_stays) && stored.power_plan) not_restored.power_plan = stored.power_plan;
}

bool power_may_restore(const RestoreEntry& entry) {
  const auto* plan = std::get_if<PowerPlanEntry>(&entry);
  return plan != nullptr && parse_guid(plan->guid).has_value();
}

std::optional<std::string> read_power_plan_choice(const json::Value& root) {
  json::ObjectReader reader(root);
  std::string guid;
  reader.required("guid", guid);
  if (!reader.ok()) return std::nullopt;
  return guid;
}

std::optional<std::string> chosen_power_scheme() {
  StateFileRead<std::string> read =
      read_state_file<std::string>(state_file_path(StateFile::power_plan_pref), [](std::string_view bytes) {
        return json::read_document(bytes, read_power_plan_choice);
      });
  if (read.state != StateFileState::Valid) return std::nullopt;
  return std::move(read.value);
}

}  // namespace tarvex::engine
