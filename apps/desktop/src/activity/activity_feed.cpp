/*
 * Turns the state files the program keeps into one dated list for the activity screen, and that
 * list into JSON. After a check that the files can be read, three adding functions load the
 * records and hand their entries to a shared FeedBuilder, which leaves out those without a time
 * and sorts the rest when they are taken out. An entry's time is the one stored in the record
 * where there is one, otherwise the file's last-write time, and its precision says which. Stored
 * times are unsigned and are clamped on the way to the signed time of an entry.
 */
#include "apps/desktop/src/activity/activity_feed.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "apps/desktop/src/store/state_file_io.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "apps/desktop/src/store/tweaks_off.hpp"
#include "engine/cleaner/disk_cleaner.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/games/profile_book.hpp"
#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/groups/timer_resolution.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::app {
namespace {

constexpr std::int64_t k_latest = std::numeric_limits<std::int64_t>::max();

// A plain cast would turn a huge stored time negative and sort it as the oldest entry. Clamped,
// 18446744073709551615 becomes 9223372036854775807 and sorts first.
std::int64_t capped(std::uint64_t seconds) {
  return seconds > static_cast<std::uint64_t>(k_latest) ? k_latest : static_cast<std::int64_t>(seconds);
}

// The Unix seconds of a day's start; the latest time when that overflows.
std::int64_t day_start(std::uint64_t day) {
  // The limit is tested by division before multiplying, because signed overflow is undefined. Day
  // 106751991167300 is the last that fits; day 19675 gives 1699920000.
  const std::int64_t capped_day = capped(day);
  if (capped_day > k_latest / 86400) return k_latest;
  return capped_day * 86400;
}

// Keeps a time together with what it means, so a fallback to the file time cannot be passed on as
// an exact moment.
struct Stamp {
  std::int64_t at;
  ActivityPrecision precision;
};

class FeedBuilder {
 public:
  void add(std::string kind, std::string subject, std::string label, std::string state, std::uint64_t count,
           std::uint64_t bytes, std::optional<Stamp> stamp, std::string source) {
    // The one place where entries without a time are dropped, so callers pass on an empty stamp
    // unchecked.
    if (!stamp) return;
    ActivityItem item;
    // Built before the moves below, which leave kind and subject unspecified. Kind "timer" with
    // subject "1ms" gives "timer:1ms"; without a subject the id is the bare kind.
    item.id = subject.empty() ? kind : kind + ":" + subject;
    item.kind = std::move(kind);
    item.subject = std::move(subject);
    item.label = std::move(label);
    item.state = std::move(state);
    item.count = count;
    item.bytes = bytes;
    item.at = stamp->at;
    item.precision = stamp->precision;
    item.source = std::move(source);
    items_.push_back(std::move(item));
  }

  // Callable on an expiring builder only, since it moves the items out and leaves the builder
  // spent.
  std::vector<ActivityItem> sorted() && {
    std::stable_sort(items_.begin(), items_.end(), [](const ActivityItem& a, const ActivityItem& b) {
      if (a.at != b.at) return a.at > b.at;
      return a.id < b.id;
    });
    return std::move(items_);
  }

 private:
  std::vector<ActivityItem> items_;
};

std::optional<Stamp> file_stamp(std::optional<std::int64_t> file_time) {
  if (!file_time) return std::nullopt;
  return Stamp{*file_time, ActivityPrecision::File};
}

// Empty when the store holds no time for the group; callers then fall back to a file time.
std::optional<std::uint64_t> applied_at(const engine::GroupSnapshot& store, engine::GroupId id) {
  const auto found = store.at.find(std::string(engine::group_id_text(id)));
  if (found == store.at.end()) return std::nullopt;
  return found->second;
}

// The power plan and the power copy are single optional values, so they add at most one each: one
// registry record and a plan count as 2.
std::uint64_t changes_recorded(const engine::Snapshot& snapshot) {
  return snapshot.regs.size() + snapshot.services.size() + snapshot.tasks.size() + snapshot.apps.size() +
         (snapshot.power_plan ? 1 : 0) + (snapshot.power_copy ? 1 : 0);
}

// The store is loaded once and serves twice: for the group entries, and for the time of the active
// preset, which is taken from the groups it applied.
void add_groups_and_preset(FeedBuilder& feed) {
  const engine::GroupSnapshot store = engine::load_snapshots();
  const std::optional<std::int64_t> store_time = file_time_unix(engine::snapshot_path());
  for (const auto& [id, snapshot] : engine::applied_groups(store)) {
    const auto at = applied_at(store, id);
    const std::optional<Stamp> stamp =
        at ? std::optional<Stamp>(Stamp{capped(*at), ActivityPrecision::Second}) : file_stamp(store_time);
    feed.add("group", std::string(engine::group_id_text(id)), "", "held", changes_recorded(snapshot), 0, stamp,
             "tweaks-snapshot.json");
  }

  const engine::ProfileBook book = engine::load_profile_book();
  const std::optional<std::int64_t> book_time = file_time_unix(engine::profile_book_path());
  // Ends the preset part only; the group entries are already in the feed.
  if (!book.active || book.active->game.empty()) return;
  const std::vector<engine::GroupId> groups = engine::active_profile_groups(*book.active);
  std::optional<std::uint64_t> latest;
  for (const engine::GroupId id : groups) {
    // The preset takes the newest time among its groups, and groups without one are passed over.
    // With gpu at 1700000300 and power at 1700000500 it gets 1700000500; with no times at all it
    // gets the profile book's file time.
    if (const auto at = applied_at(store, id)) latest = std::max(latest.value_or(0), *at);
  }
  const std::optional<Stamp> stamp =
      latest ? std::optional<Stamp>(Stamp{capped(*latest), ActivityPrecision::Second}) : file_stamp(book_time);
  // An active game may have no profile in the book. The entry is still added, with an empty label.
  const auto profile = book.profiles.find(book.active->game);
  std::string label = profile == book.profiles.end() ? std::string() : profile->second.name;
  feed.add("preset", book.active->game, std::move(label), "active", groups.size(), 0, stamp, "game-profiles.json");
}

// These records carry their own time, so file times are not consulted. A stored 0 counts as no
// time and gives no entry, rather than one dated 1970.
void add_cleaner(FeedBuilder& feed) {
  if (const auto last = engine::load_last_clean(); last && last->state != engine::CleanState::Idle && last->at != 0) {
    feed.add("clean", "", "", std::string(engine::clean_state_word(last->state)), last->services.size(), 0,
             Stamp{capped(last->at), ActivityPrecision::Second}, "cleaner-last.json");
  }
  if (const auto report = engine::load_last_disk_clean(); report && report->at != 0) {
    feed.add("disk", "", "", "cleaned", report->removed_files, report->removed_bytes,
             Stamp{capped(report->at), ActivityPrecision::Second}, "disk-clean-last.json");
  }
  if (const auto day = load_restore_day(); day && *day != 0) {
    feed.add("restore_point", "", "", "made", 0, 0, Stamp{day_start(*day), ActivityPrecision::Day}, "restore.json");
  }
}

// These records are dated by their file's last write, so an entry shows the present choice and not
// the earlier ones.
void add_choices(FeedBuilder& feed) {
  if (const auto timer = load_timer_pref()) {
    // The choice is both subject and state, so the entry's id changes with it.
    const std::string choice(engine::timer_choice_text(timer->record.choice));
    feed.add("timer", choice, "", choice, 0, 0, file_stamp(timer->file_time), "timer.json");
  }
  if (const auto plan = load_power_plan_pref()) {
    feed.add("power_plan", plan->record.guid, "", "selected", 0, 0, file_stamp(plan->file_time), "power-plan.json");
  }
  if (const auto apps = load_apps_pref()) {
    feed.add("apps", "", "", "selected", apps->record.selected.size(), 0, file_stamp(apps->file_time), "apps.json");
  }
  if (const auto off = load_tweaks_off()) {
    std::uint64_t keys = 0;
    // List lengths are summed as they stand: a key listed twice counts twice.
    for (const auto& [group, list] : off->record) keys += list.size();
    feed.add("tweaks", "", "", "changed", keys, 0, file_stamp(off->file_time), "tweaks-off.json");
  }
  if (const auto armed = load_auto_boost()) {
    feed.add("auto", "", "", armed->record.on ? "armed" : "disarmed", 0, 0, file_stamp(armed->file_time),
             "auto.json");
  }
}

}  // namespace

std::string_view activity_precision_text(ActivityPrecision precision) {
  switch (precision) {
    case ActivityPrecision::Second:
      return "second";
    case ActivityPrecision::Day:
      return "day";
    case ActivityPrecision::File:
      return "file";
  }
  // Reached only by a value outside the enumerators, which the switch has no case for.
  return "second";
}

Result<std::vector<ActivityItem>> build_activity_feed() {
  // Must come before the loaders run, as their empty results are simply skipped further down.
  if (Status readable = engine::state_files_readable(k_activity_files); !readable) return Error{readable.error()};
  try {
    FeedBuilder feed;
    add_groups_and_preset(feed);
    add_cleaner(feed);
    add_choices(feed);
    return std::move(feed).sorted();
  } catch (...) {
    // Only an allocation failure can land here; the feed then shows nothing.
    return std::vector<ActivityItem>{};
  }
}

json::Json activity_item_json(const ActivityItem& item) {
  json::Json object = json::Json::object();
  object["id"] = item.id;
  object["kind"] = item.kind;
  object["subject"] = item.subject;
  object["label"] = item.label;
  object["state"] = item.state;
  object["count"] = item.count;
  object["bytes"] = item.bytes;
  object["at"] = item.at;
  object["precision"] = std::string(activity_precision_text(item.precision));
  object["source"] = item.source;
  return object;
}

json::Json activity_feed_json(const std::vector<ActivityItem>& items) {
  json::Json array = json::Json::array();
  for (const ActivityItem& item : items) array.push_back(activity_item_json(item));
  return array;
}

}  // namespace tarvex::app
