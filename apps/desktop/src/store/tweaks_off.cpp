/*
 * Keeps the lists of switched-off tweak keys in a JSON file, one list per group. Every load parses
 * the file afresh through read_tweaks_off. A change loads the map under the file's lock, edits it
 * in memory and saves it only if the edit altered something.
 */
#include "apps/desktop/src/store/tweaks_off.hpp"

#include <algorithm>

#include "apps/desktop/src/store/state_document.hpp"

namespace tarvex::app {
namespace {

std::optional<TweaksOff> read_tweaks_off(const json::Value& root) {
  if (!root.is_object()) return std::nullopt;
  TweaksOff map;
  for (const auto& [group, value] : root.members) {
    // One member that is not a string list rejects the whole document, valid groups included.
    auto keys = json::as_string_list(value);
    if (!keys) return std::nullopt;
    // A repeated group name: the later member wins.
    map[group] = std::move(*keys);
  }
  return map;
}

Status save_tweaks_off(const TweaksOff& map) {
  return state_document::save(StateFile::tweaks_off, tweaks_off_path(), "tweaks-off json", [&] {
    json::Json document = json::Json::object();
    for (const auto& [group, keys] : map) {
      json::Json list = json::Json::array();
      for (const std::string& key : keys) list.push_back(key);
      document[group] = std::move(list);
    }
    return document;
  });
}

// Applies one switch to the map; answers whether anything changed.
bool switch_tweak(TweaksOff& map, std::string_view group, std::string_view key, bool off) {
  if (off) {
    // Creates the list for a new group; the search below then finds nothing, so the early return
    // never leaves an empty entry behind.
    std::vector<std::string>& keys = map[std::string(group)];
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return false;
    keys.emplace_back(key);
    std::stable_sort(keys.begin(), keys.end());
    return true;
  }
  const auto found = map.find(std::string(group));
  if (found == map.end()) return false;
  std::vector<std::string>& keys = found->second;
  const auto removed = std::erase(keys, key);
  if (removed == 0) return false;
  // keys refers into this entry and must not be used after the erase.
  if (keys.empty()) map.erase(found);
  return true;
}

}  // namespace

std::filesystem::path tweaks_off_path() { return engine::state_file_path(StateFile::tweaks_off); }

std::optional<Stamped<TweaksOff>> load_tweaks_off() {
  return state_document::load_stamped(tweaks_off_path(), read_tweaks_off);
}

TweakKeySet tweaks_off_for_group(std::string_view group) {
  const auto loaded = load_tweaks_off();
  if (!loaded) return {};
  const auto found = loaded->record.find(std::string(group));
  if (found == loaded->record.end()) return {};
  // The set sorts and drops repeats: ["c","a","c"] gives a, c.
  return TweakKeySet(found->second.begin(), found->second.end());
}

Result<bool> set_tweak_off(std::string_view group, std::string_view key, bool off) {
  // Taken before the load: two callers starting from the same map would each save without the
  // other's key.
  StateFileLock lock(StateFile::tweaks_off);
  auto read = state_document::load_for_change(tweaks_off_path(), read_tweaks_off);
  // Switching a tweak back on would find nothing to change in the defaults
  // and answer success for a file that still lists it.
  if (read.state == engine::StateFileState::ReadFailed) return Error{read.error};
  // Content that does not parse gets this far too, and a switch-off then replaces it with a new
  // document.
  if (!switch_tweak(read.value, group, key, off)) return false;
  const Status saved = save_tweaks_off(read.value);
  if (!saved) return Error{saved.error()};
  return true;
}

}  // namespace tarvex::app
