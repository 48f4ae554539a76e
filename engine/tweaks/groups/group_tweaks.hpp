#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/requirement.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// One dashboard row of a group: the item's view, its tweak key when it is a
// registry item of the group, and why it cannot apply on this machine.
struct TweakView {
  Requirement requirement;
  std::string_view title_fa;
  std::string_view note_fa;
  std::string_view section;
  std::string_view section_title;
  Impact impact = Impact::Moderate;
  std::optional<std::string> key;     // absent for display items of hook work
  std::optional<std::string> reason;  // the unmet requirement, in Persian
  bool available = true;              // exactly when there is no reason
  bool operator==(const TweakView&) const = default;
};

// The distinct views of the group's registry items (its profiles' included),
// then the group's display items for work done outside them (hooks, the
// application, the game boost). Empty for a text that is no group id.
std::vector<ItemView> item_views(std::string_view group_id);

// The dashboard rows of the group in item_views order, checked against the
// process-wide device facts (read through `host` on first use).
std::vector<TweakView> group_tweaks(Host& host, std::string_view group_id);

// The same rows checked against the given facts.
std::vector<TweakView> group_tweaks(std::string_view group_id, const DeviceFacts& facts);

}  // namespace tarvex::engine
