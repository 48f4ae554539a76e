#include "apps/desktop/src/test_support/page_oracle.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "apps/desktop/src/assistant/assistant_settings.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/cleaner/service_pause.hpp"
#include "engine/common/utf8.hpp"
#include "engine/device/device_facts.hpp"
#include "engine/device/requirement.hpp"
#include "engine/tweaks/groups/apps.hpp"
#include "engine/tweaks/groups/debloat.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/power_plans.hpp"
#include "engine/tweaks/groups/services.hpp"
#include "engine/tweaks/groups/timer_resolution.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"

namespace tarvex::app::testing {
namespace {

using engine::GroupId;
using json::Json;

// The page's record as its command answers it; nothing for an error.
std::optional<Json> page_record(CommandEnv& env, std::string_view name) {
  for (const CommandRow& row : command_table()) {
    if (row.name != name) continue;
    const Result<CommandArgs> args = read_command_args(row.name, row.args, Json::object());
    if (!args) return std::nullopt;
    Result<Json> answer = row.body(env, *args);
    if (!answer) return std::nullopt;
    return std::move(answer).value();
  }
  return std::nullopt;
}

std::vector<std::string> texts_of(const Json& list) {
  std::vector<std::string> texts;
  if (!list.is_array()) return texts;
  for (const Json& item : list) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return texts;
}

bool listed(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// A registry item of a group with the key of the dashboard tweak it belongs to.
struct KeyedItem {
  engine::RegTweak item;
  std::string key;
};

// A group's own items, then each profile's (a boost applies network with
// the items of one profile): the group is applied when one set is.
using ItemSets = std::vector<std::vector<KeyedItem>>;

const ItemSets& item_sets(GroupId id) {
  static const std::array<ItemSets, engine::k_group_count> table = [] {
    std::array<ItemSets, engine::k_group_count> sets;
    for (const GroupId group : engine::k_all_groups) {
      const engine::TweakGroup& row = engine::group_row(group);
      const std::vector<std::pair<engine::ItemView, std::string>> keys = engine::item_keys(row);
      const auto keyed = [&](std::vector<engine::RegTweak> items) {
        std::vector<KeyedItem> set;
        for (engine::RegTweak& item : items) {
          const auto key = std::find_if(keys.begin(), keys.end(), [&](const auto& pair) { return pair.first == item.view(); });
          set.push_back({std::move(item), key == keys.end() ? std::string() : key->second});
        }
        return set;
      };
      ItemSets& own = sets[static_cast<std::size_t>(group)];
      own.push_back(keyed(row.items()));
      for (const engine::GroupProfile& profile : row.profiles()) own.push_back(keyed(profile.items(std::nullopt)));
    }
    return sets;
  }();
  return table[static_cast<std::size_t>(id)];
}

std::string place(const engine::RegTweak& item) {
  return std::string(item.hive == engine::Hive::Hklm ? "HKLM\\" : "HKCU\\") + item.path + "\\" + item.name;
}

struct TweakShown {
  bool on = true;
};

// One group row as the page shows it.
struct RowShown {
  GroupId id = GroupId::timer;
  bool locked = false;
  bool on = false;                    // shown applied: by the user's switch, or by the preset below
  std::optional<std::string> preset;  // the game whose running boost the row shows holding it
  // The games screen shows the running preset holding it: applied whole, as
  // a preset applies its groups, whatever the row shows.
  bool preset_runs = false;
  std::map<std::string, TweakShown> tweaks;

  bool applied() const { return !locked && (on || preset); }
  std::string holder() const { return preset ? "shown applied by the preset of " + *preset : "shown on"; }
};

// The dashboard as the page shows it, with what the games screen says of the
// running preset.
struct DashboardShown {
  bool elevated = false;
  std::vector<RowShown> rows;  // table order
  std::string timer;
  std::vector<std::string> apps_selection;
  bool steam_installed = false;

  const RowShown& row(GroupId id) const { return rows[static_cast<std::size_t>(id)]; }
};

struct PresetShown {
  std::string game;
  std::vector<std::string> groups;
};

struct CleanShown {
  bool pending = false;
  std::vector<std::string> stopped;
  std::vector<std::string> held;  // the groups whose previous settings it shows kept
};

// A row shows a group the running boost holds in its "preset" field (the
// game's id and name); its "on" then says applied, whoever holds it.
std::optional<DashboardShown> dashboard_shown(const Json& record, const std::optional<PresetShown>& preset) {
  if (!record.is_object() || !record.contains("groups") || !record["groups"].is_array()) return std::nullopt;
  DashboardShown shown;
  shown.elevated = record.value("elevated", false);
  shown.timer = record.value("timer", std::string());
  shown.apps_selection = texts_of(record.value("apps_selection", Json::array()));
  for (const Json& app : record.value("apps_known", Json::array())) {
    if (app.value("id", std::string()) == "steam") shown.steam_installed = app.value("installed", false);
  }
  for (const GroupId id : engine::k_all_groups) {
    RowShown row;
    row.id = id;
    const std::string_view id_text = engine::group_id_text(id);
    const auto found = std::find_if(record["groups"].begin(), record["groups"].end(),
                                    [&](const Json& group) { return group.value("id", std::string()) == id_text; });
    if (found == record["groups"].end()) return std::nullopt;
    row.locked = found->value("locked", false);
    row.on = found->value("on", false);
    if (found->contains("preset") && (*found)["preset"].is_object()) {
      row.preset = (*found)["preset"].value("game", std::string());
    }
    row.preset_runs = preset && listed(preset->groups, id_text);
    for (const Json& tweak : found->value("tweaks", Json::array())) {
      if (!tweak.contains("key") || !tweak["key"].is_string()) continue;
      row.tweaks[tweak["key"].get<std::string>()] = {tweak.value("on", true)};
    }
    shown.rows.push_back(std::move(row));
  }
  return shown;
}

std::optional<PresetShown> preset_shown(const Json& games) {
  if (!games.contains("active") || !games["active"].is_object()) return std::nullopt;
  return PresetShown{games["active"].value("game", std::string()), texts_of(games["active"].value("groups", Json::array()))};
}

// A pause whose record outlived the restart of its services, as the last
// outcome says, no longer holds them: the next launch only removes it.
bool record_kept_after_restart(const Json& clean) {
  if (!clean.contains("last") || !clean["last"].is_object() || !clean["last"]["reason"].is_string()) return false;
  const std::string_view kept = engine::pause_reasons::record_not_removed_kept;
  return clean["last"]["reason"].get<std::string>().starts_with(kept.substr(0, kept.find("{}")));
}

CleanShown clean_shown(const Json& clean) {
  CleanShown shown{clean.value("pending", false) && !record_kept_after_restart(clean),
                   texts_of(clean.value("stopped", Json::array())), {}};
  for (const Json& group : clean.value("groups", Json::array())) shown.held.push_back(group.value("id", std::string()));
  return shown;
}

// The judgment of one dashboard record against the machine.
class Judge {
 public:
  Judge(const PageWorld& world, const DashboardShown& shown, const std::optional<CleanShown>& clean,
        const std::optional<PresetShown>& preset)
      : world_(world),
        host_(world.env.context.host),
        facts_(engine::read_device_facts(host_)),
        shown_(shown),
        clean_(clean),
        preset_(preset) {
    for (const RowShown& row : shown_.rows) {
      for (const auto& set : item_sets(row.id)) {
        for (const KeyedItem& keyed : set) {
          // A group the games screen shows a running preset holding
          // explains its values even where the dashboard shows it off (that
          // disagreement is the row's own line).
          if (row.locked || ((row.applied() || row.preset_runs) && may_write(row, keyed))) {
            written_[engine::tweak_key(keyed.item.hive, keyed.item.path, keyed.item.name)].push_back(
                {row.id, keyed.item.value});
          }
        }
      }
    }
  }

  std::vector<std::string> lines() {
    for (const RowShown& row : shown_.rows) {
      if (row.locked) continue;
      if (row.applied()) {
        if (const std::string lacking = lacks(row); !lacking.empty()) {
          note(std::string(engine::group_id_text(row.id)) + " is " + row.holder() + ", yet the machine lacks " +
               lacking);
        } else {
          ++applied_on_machine_;
        }
        if (row.on && !row.preset && !row.preset_runs) switched_off_tweaks(row);
      } else if (const std::string holding = holds(row); !holding.empty()) {
        note(std::string(engine::group_id_text(row.id)) + " is shown off, yet the machine holds " + holding);
      }
    }
    boost_card();
    if (preset_) running_preset();
    if (clean_ && shown_.elevated) held_groups();
    stopped_services();
    return std::move(lines_);
  }

 private:
  struct Written {
    GroupId by;
    engine::RegValue value;
  };

  void note(std::string line) { lines_.push_back(std::move(line)); }

  bool judged(const engine::RegTweak& item) const { return shown_.elevated || !item.needs_admin; }
  // Whether the program's value differs from the user's: one the machine
  // held anyway tells nothing.
  bool telling(const engine::RegTweak& item) const {
    return world_.untouched.reg_read(item.hive, item.path, item.name) != item.value;
  }
  bool holds_value(const engine::RegTweak& item) const {
    return host_.reg_read(item.hive, item.path, item.name) == item.value;
  }
  // Whether an apply writes the item on this machine, as the engine decides
  // it from the machine's facts read afresh (the dashboard's are the
  // process's first, which a test's other machines do not change).
  bool writable(const engine::RegTweak& item) const {
    return !engine::has_requirement(item.requirement) || !engine::check_requirement(item.requirement, facts_);
  }
  // An applied group has the values of its tweaks shown on. The user's
  // switch leaves out those shown off; a preset's start writes them too, and
  // a later change of the group's tweaks may leave them out.
  bool wanted(const RowShown& row, const KeyedItem& keyed) const {
    const auto tweak = row.tweaks.find(keyed.key);
    return tweak != row.tweaks.end() && tweak->second.on && writable(keyed.item);
  }
  bool may_write(const RowShown& row, const KeyedItem& keyed) const {
    return wanted(row, keyed) ||
           ((row.preset || row.preset_runs) && row.tweaks.contains(keyed.key) && writable(keyed.item));
  }
  // What the machine holds at the item's place when it is not what the user
  // had there and no other group shown applied (or shown locked, unjudged)
  // writes it: the program's value, or one neither wrote.
  std::optional<std::string> changed_from_the_users(GroupId id, const engine::RegTweak& item) const {
    const std::optional<engine::RegValue> now = host_.reg_read(item.hive, item.path, item.name);
    if (now == world_.untouched.reg_read(item.hive, item.path, item.name)) return std::nullopt;
    if (now) {
      const auto found = written_.find(engine::tweak_key(item.hive, item.path, item.name));
      if (found != written_.end() && std::any_of(found->second.begin(), found->second.end(), [&](const Written& written) {
            return written.by != id && written.value == *now;
          })) {
        return std::nullopt;
      }
    }
    if (now == item.value) return "the program's value at " + place(item);
    return "at " + place(item) + " neither the user's value nor the program's";
  }

  static std::string with_more(std::vector<std::string> places) {
    if (places.empty()) return "";
    std::string text = places.front();
    if (places.size() > 1) text += ", and " + std::to_string(places.size() - 1) + " more of its values";
    return text;
  }

  // What of the group's values the machine lacks: "" when one of its item
  // sets and its hook targets are all there.
  std::string lacks(const RowShown& row) const {
    std::optional<std::vector<std::string>> fewest;
    for (const auto& set : item_sets(row.id)) {
      std::vector<std::string> missing;
      for (const KeyedItem& keyed : set) {
        if (judged(keyed.item) && wanted(row, keyed) && telling(keyed.item) && !holds_value(keyed.item)) {
          missing.push_back(place(keyed.item));
        }
      }
      if (!fewest || missing.size() < fewest->size()) fewest = std::move(missing);
    }
    std::string lacking = fewest ? with_more(*fewest) : "";
    if (lacking.empty()) lacking = hook_lacks(row);
    return lacking;
  }

  // What a group shown off leaves on the machine that the user did not have.
  std::string holds(const RowShown& row) const {
    std::vector<std::string> held;
    for (const auto& set : item_sets(row.id)) {
      for (const KeyedItem& keyed : set) {
        if (!judged(keyed.item)) continue;
        const std::optional<std::string> changed = changed_from_the_users(row.id, keyed.item);
        if (changed && !listed(held, *changed)) held.push_back(*changed);
      }
    }
    std::string holding = with_more(std::move(held));
    if (holding.empty()) holding = hook_holds(row);
    return holding;
  }

  void switched_off_tweaks(const RowShown& row) {
    for (const auto& set : item_sets(row.id)) {
      for (const KeyedItem& keyed : set) {
        const auto tweak = row.tweaks.find(keyed.key);
        if (tweak == row.tweaks.end() || tweak->second.on || !writable(keyed.item)) continue;
        if (!judged(keyed.item)) continue;
        if (const std::optional<std::string> changed = changed_from_the_users(row.id, keyed.item)) {
          note(std::string(engine::group_id_text(row.id)) + ": the tweak " + keyed.key +
               " is shown switched off, yet the machine holds " + *changed);
        }
      }
    }
  }

  // The hooks' targets the oracle reads cheaply: the timer request, the
  // active power scheme and Steam's two values. Services are judged with
  // the pause, which shares them.
  std::string hook_lacks(const RowShown& row) const {
    switch (row.id) {
      case GroupId::timer: {
        const std::optional<engine::TimerChoice> choice = engine::parse_timer_choice(shown_.timer);
        if (!choice || *choice == engine::TimerChoice::Default) return "";
        const std::uint32_t units = engine::timer_choice_units(*choice);
        if (world_.timer.resolution_in_force() == units) return "";
        return "the timer request of " + std::to_string(units) + " (" + std::to_string(world_.timer.resolution_in_force()) +
               " in force)";
      }
      case GroupId::power: {
        const std::optional<std::string> active = host_.active_power_scheme();
        if (!active) return "";
        const std::vector<engine::PowerScheme> schemes = engine::power_plans(host_);
        const auto chosen = load_power_plan_pref();
        const auto stored = std::find_if(schemes.begin(), schemes.end(), [&](const engine::PowerScheme& scheme) {
          return chosen && iequals_ascii(scheme.guid, chosen->record.guid);
        });
        if (stored != schemes.end()) {
          if (iequals_ascii(*active, stored->guid)) return "";
          return "the chosen plan " + stored->guid + " active (" + *active + " is)";
        }
        const auto in_force = std::find_if(schemes.begin(), schemes.end(), [&](const engine::PowerScheme& scheme) {
          return iequals_ascii(scheme.guid, *active);
        });
        if (in_force != schemes.end() && engine::is_own_power_plan(in_force->name)) return "";
        return "the program's plan active (" + *active + " is)";
      }
      case GroupId::apps:
        if (row.preset || row.preset_runs || !steam_selected()) return "";
        for (const std::string_view name : k_steam_values) {
          if (steam_value_telling(name) && !steam_value_changed(name)) return "Steam's " + std::string(name) + " at 0";
        }
        return "";
      default:
        return "";
    }
  }

  std::string hook_holds(const RowShown& row) const {
    switch (row.id) {
      case GroupId::timer:
        if (world_.timer.requests().empty()) return "";
        return "a timer request of " + std::to_string(world_.timer.requests().front());
      case GroupId::power: {
        const std::optional<std::string> active = host_.active_power_scheme();
        if (!active) return "";
        for (const engine::PowerScheme& scheme : engine::power_plans(host_)) {
          if (iequals_ascii(scheme.guid, *active) && engine::is_own_power_plan(scheme.name)) {
            return "the program's plan " + scheme.guid + " active";
          }
        }
        return "";
      }
      case GroupId::apps:
        return steam_changed_unselected();
      default:
        return "";
    }
  }

  static constexpr std::string_view k_steam_key = "Software\\Valve\\Steam";
  static constexpr std::array<std::string_view, 2> k_steam_values = {"H264HWAccel", "GPUAccelWebViewsV3"};

  bool steam_selected() const { return shown_.steam_installed && listed(shown_.apps_selection, "steam"); }
  bool steam_value_telling(std::string_view name) const {
    return world_.untouched.reg_read(engine::Hive::Hkcu, k_steam_key, name) != engine::RegValue::dword(0);
  }
  bool steam_value_changed(std::string_view name) const {
    return host_.reg_read(engine::Hive::Hkcu, k_steam_key, name) == engine::RegValue::dword(0);
  }
  // Steam's values as the apps group leaves them, while the page shows the
  // group off or Steam deselected: only the user's switch reads the
  // selection, a preset's apply took the one of its start.
  std::string steam_changed_unselected() const {
    for (const std::string_view name : k_steam_values) {
      if (steam_value_telling(name) && steam_value_changed(name)) return "Steam's " + std::string(name) + " at 0";
    }
    return "";
  }

  void boost_card() {
    std::size_t unlocked = 0;
    std::size_t on = 0;
    for (const RowShown& row : shown_.rows) {
      if (row.locked) continue;
      ++unlocked;
      if (row.applied()) ++on;
    }
    if (unlocked > 0 && on == unlocked && applied_on_machine_ < unlocked) {
      note("the boost card shows the boost running, yet only " + std::to_string(applied_on_machine_) + " of " +
           std::to_string(unlocked) + " groups have their values on the machine");
    }
    const RowShown& apps = shown_.row(GroupId::apps);
    if (apps.on && !apps.preset && !apps.preset_runs && !apps.locked && !steam_selected()) {
      if (const std::string left = steam_changed_unselected(); !left.empty()) {
        note("Steam is shown deselected, yet the machine holds " + left);
      }
    }
  }

  // A boost shown running on the games screen has its preset's groups applied.
  void running_preset() {
    for (const std::string& text : preset_->groups) {
      const std::optional<GroupId> id = engine::parse_group_id(text);
      if (!id || !engine::is_tracked_group(*id)) continue;
      if (!shown_.elevated && engine::group_needs_admin(text)) continue;
      RowShown row = shown_.row(*id);
      row.on = false;
      row.locked = false;
      row.preset = preset_->game;
      if (const std::string lacking = lacks(row); !lacking.empty()) {
        note("the games screen shows the preset of " + preset_->game + " holding " + text +
             ", yet the machine lacks " + lacking);
      }
    }
  }

  // A group the cleaning screen shows held, its previous settings kept to
  // be put back, has its values on the machine. Without rights a revert may
  // stay half done, as that screen says: judged only with them.
  void held_groups() {
    for (const std::string& text : clean_->held) {
      const std::optional<GroupId> id = engine::parse_group_id(text);
      if (!id) continue;
      RowShown row = shown_.row(*id);
      row.locked = false;
      if (const std::string lacking = lacks(row); !lacking.empty()) {
        note("the cleaning screen shows " + text + " held, yet the machine lacks " + lacking);
      }
    }
  }

  // A service is stopped exactly when something the page shows keeps it
  // stopped: a services or debloat group shown applied, held on the cleaning
  // screen or held by the games screen's preset, or the pause the cleaning
  // screen shows; a row shown locked (its revert waits for rights) is not
  // judged.
  void stopped_services() {
    std::map<std::string, std::string, std::less<>> keepers;  // service -> what the page shows keeping it stopped
    std::vector<std::string> unjudged;
    const auto group_stops = [&](GroupId id, std::span<const std::string_view> names) {
      const RowShown& row = shown_.row(id);
      const std::string text(engine::group_id_text(id));
      std::optional<std::string> keeper;
      if (row.locked) {
        for (const std::string_view name : names) unjudged.emplace_back(name);
      } else if (row.applied()) {
        keeper = "the " + text + " group " + row.holder();
      } else if (preset_ && listed(preset_->groups, text)) {
        keeper = "the games screen's preset of " + preset_->game + " holding " + text;
      } else if (clean_ && shown_.elevated && listed(clean_->held, text)) {
        keeper = "the " + text + " group the cleaning screen shows held";
      }
      if (!keeper) return;
      for (const std::string_view name : names) keepers.emplace(std::string(name), *keeper);
    };
    group_stops(GroupId::services, engine::SERVICES_GROUP_SERVICES);
    group_stops(GroupId::debloat, engine::DEBLOAT_SERVICES);
    // Without rights a pause's restore waits, as the cleaning screen says:
    // its services are not judged then.
    if (clean_ && clean_->pending) {
      for (const std::string& name : clean_->stopped) {
        if (shown_.elevated) {
          keepers.emplace(name, "the pause the cleaning screen shows");
        } else {
          unjudged.push_back(name);
        }
      }
    }
    std::vector<std::string_view> names(engine::SERVICES_GROUP_SERVICES.begin(), engine::SERVICES_GROUP_SERVICES.end());
    names.insert(names.end(), engine::DEBLOAT_SERVICES.begin(), engine::DEBLOAT_SERVICES.end());
    names.insert(names.end(), engine::k_pausable_services.begin(), engine::k_pausable_services.end());
    std::vector<std::string_view> seen;
    for (const std::string_view name : names) {
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      const std::optional<bool> running = host_.service_running(name);
      if (!running) continue;
      if (const auto keeper = keepers.find(name); keeper != keepers.end()) {
        if (*running) note(std::string(name) + " runs, yet " + keeper->second + " keeps it stopped");
      } else if (!*running && !listed(unjudged, name) && world_.untouched.service_running(name) == true) {
        note(std::string(name) + " is stopped, yet nothing the page shows keeps it stopped");
      }
    }
  }

  const PageWorld& world_;
  engine::Host& host_;
  const engine::DeviceFacts facts_;
  const DashboardShown& shown_;
  const std::optional<CleanShown>& clean_;
  const std::optional<PresetShown>& preset_;
  std::map<std::string, std::vector<Written>> written_;
  std::size_t applied_on_machine_ = 0;
  std::vector<std::string> lines_;
};

void add_prefixed(std::vector<std::string>& lines, const std::string& prefix, const std::vector<std::string>& more) {
  for (const std::string& line : more) lines.push_back(prefix + line);
}

// Whether two dashboard records show the same of what the oracle judges.
bool shows_the_same(const Json& a, const Json& b) {
  for (const char* member : {"elevated", "groups", "timer", "apps_selection", "apps_known"}) {
    if (a.value(member, Json()) != b.value(member, Json())) return false;
  }
  return true;
}

std::vector<std::string> answered_switch(const Json& answer, std::string_view command, const Json& args) {
  std::vector<std::string> lines;
  const std::optional<DashboardShown> shown = dashboard_shown(answer, std::nullopt);
  if (!shown) return lines;
  const bool on = args.value("on", false);
  for (const RowShown& row : shown->rows) {
    const std::string_view id = engine::group_id_text(row.id);
    if (command == "group_set" && args.value("id", std::string()) != id) continue;
    if (row.locked || row.applied() == on) continue;
    lines.push_back(std::string(command) + " " + (on ? "on" : "off") + " answered with " + std::string(id) +
                    (on ? " shown off" : " " + row.holder()));
  }
  return lines;
}

std::vector<std::string> answered_choice(const Json& answer, std::string_view command, const Json& args) {
  std::vector<std::string> lines;
  if (command == "tweak_set") {
    const std::string group = args.value("group", std::string());
    const std::string key = args.value("key", std::string());
    for (const Json& row : answer.value("groups", Json::array())) {
      if (row.value("id", std::string()) != group) continue;
      for (const Json& tweak : row.value("tweaks", Json::array())) {
        if (tweak.value("key", Json()) == Json(key) && tweak.value("on", true) != args.value("on", true)) {
          lines.push_back("tweak_set answered with the tweak " + key + " shown otherwise than asked");
        }
      }
    }
  } else if (command == "apps_select") {
    std::vector<std::string> asked;
    for (const std::string& id : texts_of(args.value("selected", Json::array()))) {
      if (engine::parse_app_kind(id)) asked.push_back(id);
    }
    if (texts_of(answer.value("apps_selection", Json::array())) != asked) {
      lines.push_back("apps_select answered with a selection other than the one asked");
    }
  } else if (command == "timer_set" && answer.value("timer", std::string()) != args.value("choice", std::string())) {
    lines.push_back("timer_set answered with a timer choice other than the one asked");
  }
  return lines;
}

std::vector<std::string> answered_settings(const PageWorld& world, std::string_view command, const Json& args,
                                           const Json& answer) {
  KeyProtection* protection = world.env.context.key_protection;
  if (protection == nullptr) return {};
  const Result<AssistantSettings> stored = load_assistant_settings(*protection);
  if (!stored) return {std::string(command) + " answered as done, yet assistant.json cannot be read: " + stored.error()};
  std::vector<std::string> lines;
  if (command == "assistant_forget") {
    if (!stored->api_key.empty() || answer.value("configured", false)) {
      lines.push_back("assistant_forget answered as done, so the page says the key was removed, yet assistant.json still holds it");
    }
    return lines;
  }
  const std::string model = args.value("model", std::string());
  const std::string key = args.value("apiKey", std::string());
  if ((!model.empty() && stored->model != model) || (!key.empty() && stored->api_key != key)) {
    lines.push_back("assistant_configure answered as saved, yet assistant.json holds other settings");
  }
  if (answer.value("model", std::string()) != stored->model) {
    lines.push_back("assistant_configure answered a model other than assistant.json holds");
  }
  return lines;
}

// The commands that answer the dashboard record.
constexpr std::string_view k_dashboard_answers[] = {"dashboard_status", "boost_set",     "group_set",  "tweak_set",
                                                    "timer_set",        "power_plan_set", "apps_select"};

}  // namespace

std::vector<std::string> page_disagreements(const PageWorld& world, const std::optional<ShownAnswer>& answer) {
  const std::optional<Json> games = page_record(world.env, "games_status");
  const std::optional<PresetShown> preset = games ? preset_shown(*games) : std::nullopt;
  const std::optional<Json> clean = page_record(world.env, "clean_status");
  const std::optional<CleanShown> pause = clean ? std::optional(clean_shown(*clean)) : std::nullopt;
  const auto judged = [&](const Json& record) -> std::vector<std::string> {
    const std::optional<DashboardShown> shown = dashboard_shown(record, preset);
    if (!shown) return {"the dashboard record has no row for every group"};
    return Judge(world, *shown, pause, preset).lines();
  };
  const std::optional<Json> dashboard = page_record(world.env, "dashboard_status");
  std::vector<std::string> lines;
  if (dashboard) lines = judged(*dashboard);
  if (!answer) return lines;
  const std::string_view command = answer->command;
  if (std::find(std::begin(k_dashboard_answers), std::end(k_dashboard_answers), command) !=
      std::end(k_dashboard_answers)) {
    if (!dashboard || !shows_the_same(answer->answer, *dashboard)) {
      add_prefixed(lines, "the answer of " + answer->command + ": ", judged(answer->answer));
    }
    if (command == "group_set" || command == "boost_set") {
      for (std::string& line : answered_switch(answer->answer, command, answer->args)) lines.push_back(std::move(line));
    }
    for (std::string& line : answered_choice(answer->answer, command, answer->args)) lines.push_back(std::move(line));
  } else if (command == "game_deactivate" && answer->answer.contains("active") && !answer->answer["active"].is_null()) {
    lines.push_back("game_deactivate answered as done with a preset still shown running");
  } else if (command == "assistant_forget" || command == "assistant_configure") {
    for (std::string& line : answered_settings(world, command, answer->args, answer->answer)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::string disagreement_claim(std::string_view line) {
  constexpr std::string_view answer_of = "the answer of ";
  if (line.starts_with(answer_of)) {
    if (const std::size_t colon = line.find(": "); colon != std::string_view::npos) line.remove_prefix(colon + 2);
  }
  return std::string(line.substr(0, line.find(", yet ")));
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace tarvex::app::testing
