#include "apps/desktop/src/commands/group_switching.hpp"

#include <algorithm>
#include <iostream>

#include "apps/desktop/src/commands/switch_lock.hpp"
#include "apps/desktop/src/commands/switching_texts.hpp"
#include "apps/desktop/src/elevation/diagnostics_log.hpp"
#include "apps/desktop/src/games/game_boost_session.hpp"
#include "apps/desktop/src/store/apps_selection.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"

namespace tarvex::app {

namespace {

constexpr std::int64_t k_seconds_per_day = 86400;

// False when the snapshot store could not record the revert, which then
// changed nothing.
bool revert_group(AppContext& context, engine::GroupId id) {
  switch (id) {
    case engine::GroupId::timer:
      engine::release_timer_resolution(context.timer);
      return true;
    case engine::GroupId::islc:
      return true;  // a purge cannot be undone
    default: {
      const Status reverted = engine::restore_group_recorded(context.host, engine::group_id_text(id));
      if (!reverted) {
        std::cerr << "group " << engine::group_id_text(id) << " not reverted: " << reverted.error() << "\n";
      }
      return reverted.ok();
    }
  }
}

// Changes the machine only; answers the ids that failed to switch on, or
// whose revert the snapshot store could not record.
// Groups are reverted last first: two groups may write the same value (the
// game-capture switches of game_mode and gpu), and the one applied later
// recorded the earlier one's value, not the user's.
FailureList switch_groups(AppContext& context, const std::vector<engine::GroupId>& ids, bool on) {
  FailureList failures;
  if (!on) {
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
      if (!revert_group(context, *id)) failures.emplace_back(engine::group_id_text(*id));
    }
    return failures;
  }
  for (engine::GroupId id : ids) {
    if (!apply_group_now(context, id)) failures.emplace_back(engine::group_id_text(id));
  }
  return failures;
}

void record_switches(GroupPrefs& prefs, const std::vector<engine::GroupId>& ids, bool on,
                     const FailureList& failures) {
  for (engine::GroupId id : ids) {
    const bool failed = std::find(failures.begin(), failures.end(), engine::group_id_text(id)) != failures.end();
    if (!failed) prefs[id] = on;
  }
}

// The warning when the day of a restore point cannot be stored: the next
// switch-on the same day makes another point.
std::string restore_day_not_saved(const std::string& error) {
  std::string text = switching_texts::restore_day_not_saved;
  text += "\u2068" + error + "\u2069";
  return text;
}

}  // namespace

bool apply_group_now(AppContext& context, engine::GroupId id) { return apply_group_recorded(context, id).ok(); }

Status apply_group_recorded(AppContext& context, engine::GroupId id) {
  const std::string_view id_text = engine::group_id_text(id);
  switch (id) {
    case engine::GroupId::islc:
      if (!engine::memory_needs_purge(context.memory_lists)) return {};
      if (!engine::purge_memory_lists(context.memory_lists)) return Error{std::string(id_text) + " was not applied"};
      return {};
    case engine::GroupId::timer: {
      const auto pref = load_timer_pref();
      if (!engine::set_timer_resolution(context.timer, pref ? pref->record.choice : k_default_timer_choice)) {
        return Error{std::string(id_text) + " was not applied"};
      }
      return {};
    }
    case engine::GroupId::apps:
      if (Status settled = settle_apps_selection(); !settled) return settled;
      [[fallthrough]];
    default:
      return engine::apply_group_recorded(context.host, id_text, tweaks_off_for_group(id_text));
  }
}

FailureList set_groups(AppContext& context, GroupPrefs& prefs, const std::vector<engine::GroupId>& ids, bool on) {
  FailureList failures = switch_groups(context, ids, on);
  record_switches(prefs, ids, on, failures);
  return failures;
}

namespace {

bool listed(const FailureList& failures, engine::GroupId id) {
  return std::find(failures.begin(), failures.end(), engine::group_id_text(id)) != failures.end();
}

// A switch-off the user makes wins over the running boost: the groups leave
// its preset's groups in the book before they are reverted, so that neither
// a reconciliation nor the preset's end puts them back. Answers the groups
// the book could not take out (all of them when it cannot be read), which
// stay as they are; a preset left holding nothing ends as a stop ends it.
// The caller holds the switch lock.
FailureList switch_off_winning(AppContext& context, const std::vector<engine::GroupId>& ids) {
  // A store that cannot record the reverts fails each of them: the book is
  // left as it is, and the groups stay the preset's.
  if (!engine::save_snapshot_store_again()) return switch_groups(context, ids, false);
  const engine::PresetRelease released = engine::release_profile_groups(ids);
  FailureList refused;
  std::vector<engine::GroupId> reverted = ids;
  if (!released.saved) {
    std::cerr << "the switch-off was not recorded in the game preset: " << released.saved.error() << "\n";
    const std::vector<engine::GroupId>& kept = released.held.empty() ? ids : released.held;
    for (engine::GroupId id : kept) refused.emplace_back(engine::group_id_text(id));
    std::erase_if(reverted, [&](engine::GroupId id) { return listed(refused, id); });
  }
  games::release_boost_held_groups(reverted);
  FailureList failures = switch_groups(context, reverted, false);
  // One whose revert failed stays applied, so it stays the preset's.
  std::vector<engine::GroupId> still_applied = released.held;
  std::erase_if(still_applied, [&](engine::GroupId id) { return !listed(failures, id); });
  bool emptied = released.emptied;
  if (!still_applied.empty()) {
    if (Status returned = engine::return_profile_groups(still_applied); !returned) {
      std::cerr << "a group whose revert failed did not go back to the game preset: " << returned.error() << "\n";
    } else {
      emptied = false;
    }
  }
  if (emptied) {
    if (const Status ended = games::end_game_boost_by_user_locked(context.host); !ended) {
      std::cerr << "the game preset left holding nothing did not end: " << ended.error() << "\n";
    }
  }
  failures.insert(failures.end(), refused.begin(), refused.end());
  return failures;
}

}  // namespace

FailureList set_groups_saved(AppContext& context, const std::vector<engine::GroupId>& ids, bool on) {
  const auto lock = group_switch_lock();
  // The flags are recorded before the machine changes: a switch prefs.json
  // cannot record changes nothing, and a switch that fails afterwards gives
  // its flag back. A stop between the two is put right by the next start's
  // reconciliation, which follows the flags.
  GroupPrefs previous;
  const Result<bool> saved = update_group_prefs([&](GroupPrefs& prefs) {
    previous = prefs;
    for (engine::GroupId id : ids) prefs[id] = on;
    return prefs != previous;
  });
  if (!saved) {
    std::cerr << "prefs.json was not saved: " << saved.error() << "\n";
    FailureList failures;
    for (engine::GroupId id : ids) failures.emplace_back(engine::group_id_text(id));
    return failures;
  }
  FailureList failures = on ? switch_groups(context, ids, on) : switch_off_winning(context, ids);
  if (failures.empty()) return failures;
  std::vector<std::pair<engine::GroupId, bool>> flags;
  for (engine::GroupId id : ids) {
    if (listed(failures, id)) flags.emplace_back(id, previous[id]);
  }
  // Owed when the file cannot take them, so what every read says is what
  // the machine holds.
  if (const Status given_back = give_back_group_flags(flags); !given_back) {
    std::cerr << "prefs.json owes the flags of a switch that failed: " << given_back.error() << "\n";
  }
  return failures;
}

FailureList set_group(AppContext& context, engine::GroupId id, bool on) {
  return set_groups_saved(context, {id}, on);
}

std::vector<engine::GroupId> applicable_groups(bool elevated) {
  std::vector<engine::GroupId> ids;
  for (engine::GroupId id : engine::k_all_groups) {
    if (elevated || !engine::group_needs_admin(engine::group_id_text(id))) ids.push_back(id);
  }
  return ids;
}

std::vector<engine::GroupId> group_kind(const std::vector<std::string>& texts) {
  std::vector<engine::GroupId> ids;
  for (const std::string& text : texts) {
    const auto id = engine::parse_group_id(text);
    if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
  }
  return ids;
}

void reconcile_groups(AppContext& context) {
  const auto lock = group_switch_lock();
  if (const Status settled = settle_group_prefs(); !settled) {
    std::cerr << "prefs.json still owes flags: " << settled.error() << "\n";
  }
  // The first one of a run records the end of a preset the last run took off
  // the machine and could not record, so that it is not applied again.
  const engine::PresetEnd settled = engine::settle_last_run_end();
  if (settled.former) {
    append_log_line("start: the end of the game preset of " + settled.former->game + " the last run could not record " +
                    (settled.saved ? std::string("is recorded") : "is still not recorded: " + settled.saved.error()));
  }
  const engine::StateFileRead<GroupPrefs> read = load_group_prefs_for_change();
  // Read as all off, the file would have every switch the user made undone.
  if (read.state == engine::StateFileState::ReadFailed) {
    std::cerr << "groups not reconciled: " << read.error << "\n";
    return;
  }
  // Nor are groups the running preset holds, a timer choice or switched-off
  // tweaks taken as none.
  const Result<engine::ProfileBook> book = engine::read_profile_book();
  const Status readable = book ? engine::state_files_readable(k_switch_files) : Status(Error{book.error()});
  if (!readable) {
    std::cerr << "groups not reconciled: " << readable.error() << "\n";
    return;
  }
  const GroupPrefs& prefs = read.value;
  const std::vector<engine::GroupId> held =
      book->active ? engine::active_profile_groups(*book->active) : std::vector<engine::GroupId>{};
  // The running boost's adapter tuning and network profile are neither the
  // dashboard's nor the preset's default items: reverting or re-applying
  // either would undo the boost.
  const std::vector<engine::GroupId> boost_held = games::boost_held_groups();
  std::vector<engine::GroupId> wanted;
  std::vector<engine::GroupId> unwanted;
  for (engine::GroupId id : engine::k_all_groups) {
    if (std::find(boost_held.begin(), boost_held.end(), id) != boost_held.end()) continue;
    const bool keep = prefs[id] || std::find(held.begin(), held.end(), id) != held.end();
    (keep ? wanted : unwanted).push_back(id);
  }
  // Reverts first and last first, so a value two groups share ends as the
  // user had it, or as a group that stays on writes it.
  (void)switch_groups(context, unwanted, false);
  (void)switch_groups(context, wanted, true);
}

std::optional<std::string> ensure_daily_restore_point(AppContext& context) {
  if (!context.host.is_elevated()) return std::nullopt;
  const std::int64_t now = context.clock();
  const auto today = static_cast<std::uint64_t>(now > 0 ? now / k_seconds_per_day : 0);
  if (load_restore_day() == today) return std::nullopt;

  std::optional<engine::RestorePointOutcome> outcome;
  const bool finished =
      context.run_blocking([&context, &outcome] { outcome = engine::make_restore_point(context.restore_points); });
  if (!finished || !outcome) outcome = engine::RestorePointOutcome{engine::RestorePointKind::Failed, 0};

  switch (outcome->kind) {
    case engine::RestorePointKind::Created: {
      const Status saved = save_restore_day(today);
      if (!saved) return restore_day_not_saved(saved.error());
      return std::nullopt;
    }
    case engine::RestorePointKind::ProtectionOff: {
      const Status saved = save_restore_day(today);
      std::string warning = engine::restore_point_message(*outcome);
      if (!saved) {
        warning += ' ';
        warning += restore_day_not_saved(saved.error());
      }
      return warning;
    }
    case engine::RestorePointKind::NeedsAdmin:
    case engine::RestorePointKind::Failed:
      return engine::restore_point_message(*outcome);
  }
  return std::nullopt;
}

}  // namespace tarvex::app
