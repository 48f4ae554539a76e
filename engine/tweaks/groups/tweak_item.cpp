/*
 * Gives registry items stable text keys and gathers a group's items with those of its profiles.
 * From that list item_keys folds items that look the same to the user into one entry with one key.
 * The overloads taking an id look up the table row and pass it on.
 */
#include "engine/tweaks/groups/tweak_item.hpp"

#include "engine/common/unicode_lower.hpp"
#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

std::string_view impact_text(Impact impact) {
  switch (impact) {
    case Impact::Safe: return "safe";
    case Impact::Moderate: return "moderate";
    // Risky leaves the switch and shares the final return, so a value outside the enum also reads
    // as "risky".
    case Impact::Risky: break;
  }
  return "risky";
}

std::string tweak_key(Hive hive, std::string_view path, std::string_view name) {
  // Spellings that differ only in case give one key: HKLM with path A\B and name C becomes
  // hklm|a\b|c.
  return std::string(hive == Hive::Hklm ? "hklm" : "hkcu") + "|" + unicode_lower(path) + "|" + unicode_lower(name);
}

bool view_in(const std::vector<ItemView>& views, const ItemView& view) {
  for (const ItemView& candidate : views) {
    if (candidate == view) return true;
  }
  return false;
}

std::vector<RegTweak> gathered_items(std::string_view group_id) { return gathered_items(group_row(group_id)); }

std::vector<RegTweak> gathered_items(const TweakGroup& row) {
  std::vector<RegTweak> items = row.items();
  for (const GroupProfile& profile : row.profiles()) {
    std::vector<RegTweak> more = profile.items(std::nullopt);
    for (RegTweak& item : more) items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::pair<ItemView, std::string>> item_keys(std::string_view group_id) {
  return item_keys(group_row(group_id));
}

std::vector<std::pair<ItemView, std::string>> item_keys(const TweakGroup& row) {
  std::vector<std::pair<ItemView, std::string>> pairs;
  for (const RegTweak& item : gathered_items(row)) {
    std::string key = tweak_key(item.hive, item.path, item.name);
    // The view outlives the temporary item list, which works because its string views point at
    // static texts; the key is a string of its own.
    const ItemView view = item.view();
    bool found = false;
    // Pairs keep first-seen order. If one view brings hkcu|b|x and then hkcu|a|x, its single pair
    // stays in place and ends with hkcu|a|x.
    for (auto& [seen, seen_key] : pairs) {
      if (seen != view) continue;
      // std::string compares bytes as unsigned, shorter first on a tie.
      if (key < seen_key) seen_key = std::move(key);
      found = true;
      break;
    }
    // The key may have been moved from above, but only when found is set, so it is intact here.
    if (!found) pairs.emplace_back(view, std::move(key));
  }
  return pairs;
}

}  // namespace tarvex::engine
