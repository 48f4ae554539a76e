#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/tweaks/groups/group_id.hpp"

namespace tarvex::engine {

// One tweak group as the dashboard shows it.
struct ContextGroupLine {
  GroupId id = GroupId::timer;
  bool on = false;
  bool locked = false;
  std::optional<std::string> reason;  // why the group cannot be used now
};

// The device state given to the model and to the offline answers.
struct AssistantContext {
  std::vector<ContextGroupLine> groups;  // in group-table order
  bool elevated = false;
};

}  // namespace tarvex::engine
