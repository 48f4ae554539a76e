#include "apps/desktop/src/commands/tuning_commands.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <utility>

#include "apps/desktop/src/commands/group_switching.hpp"
#include "apps/desktop/src/commands/switch_lock.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/common/utf8.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/common/watched_lock.hpp"
#include "engine/tweaks/groups/apps.hpp"
#include "apps/desktop/src/store/kept_state_file.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/host/state_file_table.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app {

namespace {

constexpr std::size_t k_guid_text_length = 36;

// A test's hook, held as the locks hold theirs.
engine::ContentionHook g_decision_point_hook;

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point starting at `at` and its length; an invalid byte counts as
// one character that is no space.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (next & 0x3F);
  }
  return {c, length};
}

bool is_guid_character(char c) {
  return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool looks_like_guid(std::string_view text) {
  if (text.size() != k_guid_text_length) return false;
  for (char c : text) {
    if (!is_guid_character(c)) return false;
  }
  return true;
}

// The read error of the first state file that the record answered or the
// change (its own files) decides by and that cannot be read.
Status files_readable(std::span<const engine::StateFile> own) {
  if (Status answered = engine::state_files_readable(k_dashboard_files); !answered) return answered;
  return engine::state_files_readable(own);
}

// A switch on makes the day's restore point first, which restore.json records.
Status switch_files_readable(bool on) {
  if (Status readable = files_readable(k_switch_files); !readable) return readable;
  if (!on) return {};
  constexpr engine::StateFile restore_day[] = {engine::StateFile::restore_day};
  return engine::state_files_readable(restore_day);
}

// Stores a choice the group's items depend on and, for a group that is on,
// applies the group again with it: the group is reverted before the choice
// is stored and applied after, so a process ending at any step leaves files
// a start agrees with (the earlier choice over the group as it was or
// reverted, the new one over the group reverted or applied with it), never
// a new choice over values the earlier one wrote. The caller holds the
// switch lock, so a switch-off cannot come between the read of the flag and
// the re-apply and leave the group applied while the dashboard shows it off.
// A group the running preset holds is shown on, so its tweaks follow their
// switches too; it stays the preset's. When the store cannot record the
// revert, nothing is stored and its error answered; when the choice cannot
// be stored or the re-apply recorded, `give_back` puts the earlier choices
// back (after a stored choice only), a group that was applied is applied
// with them again, and the error is answered: the machine holds what the
// files and the page held before. A group that cannot be applied again
// stays reverted and is switched off, so no screen shows it on.
Status store_and_reapply_if_on(AppContext& context, engine::GroupId id, const std::function<Status()>& store,
                               const std::function<void()>& give_back) {
  const std::vector<engine::GroupId> held = engine::held_profile_groups();
  if (!load_group_prefs()[id] && std::find(held.begin(), held.end(), id) == held.end()) return store();
  if (!engine::is_tracked_group(id)) {
    if (Status stored = store(); !stored) return stored;
    (void)apply_group_now(context, id);
    return {};
  }
  const std::string_view id_text = engine::group_id_text(id);
  // Read under the switch lock, which every switch and boost takes too.
  const bool was_applied = engine::group_snapshot(engine::read_snapshot_file().store, id_text) != nullptr;
  if (Status reverted = engine::restore_group_recorded(context.host, id_text); !reverted) return reverted;
  const Status stored = store();
  Status applied = stored ? apply_group_recorded(context, id) : stored;
  if (applied) return applied;
  if (stored) give_back();
  if (was_applied && !apply_group_now(context, id)) {
    if (const Status off = give_back_group_flags({{id, false}}); !off) {
      std::cerr << "prefs.json owes the switch-off of " << id_text << ": " << off.error() << "\n";
    }
  }
  return applied;
}

// A file the command changed for a re-apply that could not be recorded.
void give_back_file(const KeptStateFile& kept) {
  if (const Status given_back = kept.give_back(); !given_back) {
    std::cerr << "a choice the machine does not hold stays stored: " << given_back.error() << "\n";
  }
}

// Stores the choice and makes the scheme active only while the power group
// is in force: decided under the store lock, which the group's apply and
// restore take, with its snapshot stored and the quit gate open, so a
// restore always follows that puts the user's own scheme back. While the
// group is in force a scheme the machine lacks is refused: the group would
// make the program's plan active instead of the one the choice promises.
// Nothing when the scheme is only stored; else whether it was made active.
Result<std::optional<bool>> choose_power_scheme(engine::Host& host, std::string_view guid) {
  const auto lock = engine::lock_snapshots();
  const bool in_force = host.is_elevated() && !engine::quit_gate_closed() &&
                        engine::group_snapshot(engine::read_snapshot_file().store, "power") != nullptr;
  if (in_force) {
    const std::vector<engine::PowerScheme> schemes = host.power_schemes();
    const bool listed = std::any_of(schemes.begin(), schemes.end(),
                                    [&](const engine::PowerScheme& scheme) { return iequals_ascii(scheme.guid, guid); });
    if (!listed) return Error{"no power plan " + std::string(guid) + " on this machine"};
  }
  if (Status saved = save_power_plan_pref(guid); !saved) return Error{saved.error()};
  if (!in_force) return std::optional<bool>();
  g_decision_point_hook.run();
  return std::optional<bool>(engine::activate_power_scheme(host, guid));
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t at = 0;
  bool seen_other = false;
  while (at < text.size()) {
    const auto [c, length] = decode_at(text, at);
    if (!is_unicode_space(c)) {
      if (!seen_other) begin = at;
      seen_other = true;
      end = at + length;
    }
    at += length;
  }
  if (!seen_other) return text.substr(text.size());
  return text.substr(begin, end - begin);
}

Result<DashboardStatus> boost_set(AppContext& context, bool on) {
  if (Status readable = switch_files_readable(on); !readable) return Error{readable.error()};
  const std::vector<engine::GroupId> ids = applicable_groups(context.host.is_elevated());
  std::optional<std::string> warning;
  if (on) warning = ensure_daily_restore_point(context);
  const FailureList failures = set_groups_saved(context, ids, on);
  Result<DashboardStatus> status = build_dashboard_status(context, failures);
  if (status) status->restore_warning = std::move(warning);
  return status;
}

Result<DashboardStatus> group_set(AppContext& context, std::string_view id_text, bool on) {
  const std::optional<engine::GroupId> id = engine::parse_group_id(id_text);
  if (!id) return build_dashboard_status(context);
  if (Status readable = switch_files_readable(on); !readable) return Error{readable.error()};
  std::optional<std::string> warning;
  if (on) warning = ensure_daily_restore_point(context);
  const FailureList failures = set_group(context, *id, on);
  Result<DashboardStatus> status = build_dashboard_status(context, failures);
  if (status) status->restore_warning = std::move(warning);
  return status;
}

Result<DashboardStatus> tweak_set(AppContext& context, std::string_view group, std::string_view key, bool on) {
  const std::optional<engine::GroupId> id = engine::parse_group_id(group);
  if (!id) return Error{"unknown group: " + std::string(group)};
  if (Status readable = files_readable(k_switch_files); !readable) return Error{readable.error()};
  {
    const auto lock = group_switch_lock();
    const Result<KeptStateFile> kept = KeptStateFile::keep(engine::StateFile::tweaks_off);
    if (!kept) return Error{kept.error()};
    bool changed = false;
    const Status reapplied = store_and_reapply_if_on(
        context, *id,
        [&]() -> Status {
          const Result<bool> stored = set_tweak_off(group, key, !on);
          if (!stored) return Error{stored.error()};
          changed = *stored;
          return {};
        },
        [&] {
          if (changed) give_back_file(*kept);
        });
    if (!reapplied) return Error{reapplied.error()};
  }
  return build_dashboard_status(context);
}

Result<DashboardStatus> timer_set(AppContext& context, std::string_view choice_text) {
  const std::optional<engine::TimerChoice> choice = engine::parse_timer_choice(choice_text);
  if (!choice) return Error{"unknown timer choice: " + std::string(choice_text)};
  if (Status readable = files_readable({}); !readable) return Error{readable.error()};
  {
    // A switch of the timer group reads the choice and the flag under this
    // lock too: the request in force always matches both.
    const auto lock = group_switch_lock();
    const Status saved = save_timer_pref(*choice);
    if (!saved) return Error{saved.error()};
    if (load_group_prefs()[engine::GroupId::timer]) {
      g_decision_point_hook.run();
      (void)engine::set_timer_resolution(context.timer, *choice);
    }
  }
  return build_dashboard_status(context);
}

Result<DashboardStatus> power_plan_set(AppContext& context, std::string_view guid_text) {
  const std::string_view guid = trim_unicode_space(guid_text);
  if (!looks_like_guid(guid)) return Error{"not a power plan GUID: " + std::string(guid)};
  // Whether the power group is in force is read from the snapshot store.
  constexpr engine::StateFile store[] = {engine::StateFile::snapshot_store};
  if (Status readable = files_readable(store); !readable) return Error{readable.error()};
  const Result<std::optional<bool>> made_active = choose_power_scheme(context.host, guid);
  if (!made_active) return Error{made_active.error()};
  if (*made_active == false) {
    std::cerr << "power plan " << guid << " was not made active\n";
  }
  return build_dashboard_status(context);
}

Result<DashboardStatus> apps_select(AppContext& context, const std::vector<std::string>& selected) {
  if (Status readable = files_readable(k_switch_files); !readable) return Error{readable.error()};
  std::vector<engine::AppKind> kinds;
  std::vector<std::string> ids;
  for (const std::string& text : selected) {
    if (const auto kind = engine::parse_app_kind(text)) {
      kinds.push_back(*kind);
      ids.emplace_back(engine::app_kind_id(*kind));
    }
  }
  {
    const auto lock = group_switch_lock();
    const Result<KeptStateFile> kept = KeptStateFile::keep(engine::StateFile::apps_pref);
    if (!kept) return Error{kept.error()};
    const bool was_unknown = engine::app_selection_unknown();
    const std::vector<engine::AppKind> was = engine::app_selection();
    const Status reapplied = store_and_reapply_if_on(
        context, engine::GroupId::apps,
        [&]() -> Status {
          if (Status saved = save_apps_pref(ids); !saved) return saved;
          engine::set_app_selection(kinds);
          return {};
        },
        [&] {
          give_back_file(*kept);
          // The selection the machine holds, whatever the file could take.
          if (was_unknown) {
            engine::set_app_selection_unknown();
          } else {
            engine::set_app_selection(was);
          }
        });
    if (!reapplied) return Error{reapplied.error()};
  }
  return build_dashboard_status(context);
}

void set_decision_point_hook(std::function<void()> hook) { g_decision_point_hook.set(std::move(hook)); }

}  // namespace tarvex::app
