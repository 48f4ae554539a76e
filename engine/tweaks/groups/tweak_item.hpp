#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/device/requirement.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

struct TweakGroup;

// How much a tweak may disturb the machine.
enum class Impact : std::uint8_t { Safe = 0, Moderate = 1, Risky = 2 };

std::string_view impact_text(Impact impact);  // "safe", "moderate", "risky"

// The display part of an item. Views are equal when all six fields are.
struct ItemView {
  Requirement requirement;
  std::string_view title_fa;
  std::string_view note_fa;
  std::string_view section;
  std::string_view section_title;
  Impact impact = Impact::Moderate;
  bool operator==(const ItemView&) const = default;
};

// One registry value a group writes. Texts are static; the path and name are
// owned so that items built from the machine (disks, schemes) stay valid.
struct RegTweak {
  Requirement requirement;
  std::string_view title_fa;
  std::string_view note_fa;
  std::string_view section;
  std::string_view section_title;
  Impact impact = Impact::Moderate;
  RegValue value;
  std::string path;
  std::string name;
  Hive hive = Hive::Hkcu;
  bool needs_admin = false;

  ItemView view() const { return ItemView{requirement, title_fa, note_fa, section, section_title, impact}; }
};

// "hkcu|path|name" or "hklm|path|name", path and name lower-cased.
std::string tweak_key(Hive hive, std::string_view path, std::string_view name);

bool view_in(const std::vector<ItemView>& views, const ItemView& view);

// One (view, key) pair per distinct view of the group's items and of its
// profiles' items (built with no application name); items sharing a view
// share the bytewise smallest of their keys.
std::vector<std::pair<ItemView, std::string>> item_keys(std::string_view group_id);
std::vector<std::pair<ItemView, std::string>> item_keys(const TweakGroup& row);

// Every registry item a group can write outside its hooks: its items
// followed by its profiles' items (no application name).
std::vector<RegTweak> gathered_items(std::string_view group_id);
std::vector<RegTweak> gathered_items(const TweakGroup& row);

}  // namespace tarvex::engine
