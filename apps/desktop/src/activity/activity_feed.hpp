#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::app {

// What an entry's `at` means.
enum class ActivityPrecision {
  Second,  // the moment the program recorded the event
  Day,     // 00:00 UTC of the event's day
  File,    // the state file's last-write time: the event happened at or before it
};

std::string_view activity_precision_text(ActivityPrecision precision);

// One entry of the activity screen, derived afresh from one state file.
struct ActivityItem {
  std::string id;  // kind, then ":" and the subject when there is one
  std::string kind;
  std::string subject;
  std::string label;
  std::string state;
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  std::int64_t at = 0;
  ActivityPrecision precision = ActivityPrecision::Second;
  std::string source;  // the state file's name
  bool operator==(const ActivityItem&) const = default;
};

// The state files the feed is built from.
inline constexpr engine::StateFile k_activity_files[] = {
    engine::StateFile::snapshot_store,  engine::StateFile::profile_book, engine::StateFile::last_clean,
    engine::StateFile::last_disk_clean, engine::StateFile::restore_day,  engine::StateFile::timer_pref,
    engine::StateFile::power_plan_pref, engine::StateFile::apps_pref,    engine::StateFile::tweaks_off,
    engine::StateFile::auto_boost};

// Every entry the state files give, newest first, ties by id in byte order.
// Reads each file once, takes no lock and writes nothing: a missing or
// malformed source, or one without a time, gives no entry. One of
// k_activity_files that cannot be read is answered as its read error: left
// out, its entries would pass for events that never happened.
Result<std::vector<ActivityItem>> build_activity_feed();

// The JSON object of one entry, fields in their fixed order.
json::Json activity_item_json(const ActivityItem& item);
// The feed as a JSON array (empty when there is nothing).
json::Json activity_feed_json(const std::vector<ActivityItem>& items);

}  // namespace tarvex::app
