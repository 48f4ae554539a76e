#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/json/strict_json.hpp"
#include "engine/tweaks/groups/group_id.hpp"

namespace tarvex::engine {

// An accepted action: switch one group, or the boost (every usable group).
struct SetGroupAction {
  GroupId id = GroupId::timer;
  bool on = false;
  bool operator==(const SetGroupAction&) const = default;
};
struct BoostAction {
  bool on = false;
  bool operator==(const BoostAction&) const = default;
};
using ModelAction = std::variant<SetGroupAction, BoostAction>;

// What the model said: a message (empty only for a reply of fence lines) and
// zero to four actions in the model's order.
struct ModelReply {
  std::string message;
  std::vector<ModelAction> actions;
};

// An action as the page shows it: "action" "set_group" or "boost", "id" the
// group id or none, "on", and the button's Persian "label".
struct AssistantAction {
  std::string action;
  std::optional<std::string> id;
  bool on = false;
  std::string label;
  bool operator==(const AssistantAction&) const = default;
};

// Whatever text the model sent, as a reply; never fails.
ModelReply parse_model_reply(std::string_view text);

// The text without its code-fence lines (those whose first non-blank
// characters are three backticks), joined with line feeds.
std::string strip_code_fences(std::string_view text);

// The object the text holds as its one JSON value, or nothing (nesting
// deeper than json::k_max_depth included).
std::optional<json::Json> parse_json_object(std::string_view text);

// The actions of the JSON text of "actions"; none when anything is wrong,
// when there are more than four, or when any one entry is invalid.
std::vector<ModelAction> parse_actions(std::string_view actions_json);

// One entry of "actions", or nothing when it is invalid.
std::optional<ModelAction> parse_action(const json::Json& entry);

std::string describe_action(const ModelAction& action);
std::vector<AssistantAction> action_rows(const std::vector<ModelAction>& actions);

json::Json assistant_action_json(const AssistantAction& action);

}  // namespace tarvex::engine
