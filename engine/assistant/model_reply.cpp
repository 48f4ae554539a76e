/*
 * Turns whatever text the model sent into a message and a list of actions, and those actions into
 * rows and JSON for the page. The text is trimmed, freed of fence lines and searched for an
 * object; with no usable object it becomes the message itself or a fixed notice. Actions are all
 * or nothing: one bad entry or one too many leaves the list empty while the message is kept.
 * Nothing here carries an action out.
 */
#include "engine/assistant/model_reply.hpp"

#include "engine/assistant/assistant_texts.hpp"
#include "engine/assistant/prompt.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace texts = assistant_texts;

namespace {

// The span from the first "{" to the last "}", both included.
std::optional<std::string_view> brace_span(std::string_view text) {
  const std::size_t first = text.find('{');
  const std::size_t last = text.rfind('}');
  // Both braces can be present in the wrong order, as in "} نه {", which would make the length
  // below wrap around.
  if (first == std::string_view::npos || last == std::string_view::npos || last < first) return std::nullopt;
  return text.substr(first, last - first + 1);
}

// The whole text is tried first and the brace span only after that, which finds an object with
// prose around it. The span also reaches into an array: [{"message":"m"}] is read as its inner
// object.
std::optional<json::Json> find_object(std::string_view fence_free) {
  if (std::optional<json::Json> object = parse_json_object(trim_white_space(fence_free))) return object;
  if (const std::optional<std::string_view> span = brace_span(fence_free)) return parse_json_object(*span);
  return std::nullopt;
}

}  // namespace

ModelReply parse_model_reply(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return {texts::reply_none, {}};
  const std::string fence_free = strip_code_fences(trimmed);
  if (const std::optional<json::Json> object = find_object(fence_free)) {
    const auto message = object->find("message");
    // A missing or non-string message falls through to the plain-text path below, so {"message":5}
    // ends as unreadable.
    if (message != object->end() && message->is_string()) {
      std::vector<ModelAction> actions;
      if (const auto listed = object->find("actions"); listed != object->end()) {
        // Writing the value back as text is recursive; the depth bound already applied in parsing
        // keeps it within the stack. A null or a string here simply gives no actions.
        actions = parse_actions(json::write_compact(*listed));
      }
      std::string said(trim_white_space(message->get_ref<const std::string&>()));
      if (said.empty()) said = texts::reply_blank;
      return {std::move(said), std::move(actions)};
    }
  }
  std::string plain(trim_white_space(fence_free));
  // Half-broken JSON is replaced by a notice so that raw braces are not shown as an answer.
  if (!plain.empty() && (plain.front() == '{' || plain.front() == '[')) return {texts::reply_unreadable, {}};
  return {std::move(plain), {}};
}

std::string strip_code_fences(std::string_view text) {
  std::string kept;
  bool first = true;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // A carriage return is dropped only when a line feed followed it; one at the very end of the
    // text stays.
    if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    at = next;
    if (trim_white_space(line).starts_with("```")) continue;
    // The line feed goes before each kept line but the first, so a final line feed disappears
    // while blank lines inside survive: "a\n\nb" is unchanged.
    if (!first) kept += '\n';
    kept += line;
    first = false;
  }
  return kept;
}

std::optional<json::Json> parse_json_object(std::string_view text) {
  std::optional<json::Json> value = json::parse_document(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::vector<ModelAction> parse_actions(std::string_view actions_json) {
  const std::string_view trimmed = trim_white_space(actions_json);
  if (trimmed.empty()) return {};
  const std::optional<json::Json> list = json::parse_document(trimmed);
  // The count is checked before any entry is read, so five valid actions give none, not the first
  // four.
  if (!list || !list->is_array() || list->size() > k_max_actions) return {};
  std::vector<ModelAction> actions;
  for (const json::Json& entry : *list) {
    std::optional<ModelAction> action = parse_action(entry);
    // Returning the entries read so far would offer the user only part of what the model proposed.
    if (!action) return {};
    actions.push_back(*action);
  }
  return actions;
}

std::optional<ModelAction> parse_action(const json::Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto name = entry.find("action");
  const auto on = entry.find("on");
  if (name == entry.end() || !name->is_string() || on == entry.end() || !on->is_boolean()) return std::nullopt;
  const std::string& kind = name->get_ref<const std::string&>();
  // Decided before "id" is looked at, so a boost with a stray id is still valid.
  if (kind == "boost") return BoostAction{on->get<bool>()};
  if (kind != "set_group") return std::nullopt;
  const auto id = entry.find("id");
  if (id == entry.end() || !id->is_string()) return std::nullopt;
  const std::optional<GroupId> group = parse_group_id(id->get_ref<const std::string&>());
  if (!group) return std::nullopt;
  return SetGroupAction{*group, on->get<bool>()};
}

std::string describe_action(const ModelAction& action) {
  if (const auto* boost = std::get_if<BoostAction>(&action)) {
    return boost->on ? texts::action_boost_on : texts::action_boost_off;
  }
  const auto& group = std::get<SetGroupAction>(action);
  return (group.on ? texts::action_group_on : texts::action_group_off) + group_label(group_id_text(group.id));
}

// A boost row leaves id unset, which assistant_action_json writes as null so that all rows have
// the same four members.
std::vector<AssistantAction> action_rows(const std::vector<ModelAction>& actions) {
  std::vector<AssistantAction> rows;
  for (const ModelAction& action : actions) {
    AssistantAction row;
    if (const auto* group = std::get_if<SetGroupAction>(&action)) {
      row.action = "set_group";
      row.id = std::string(group_id_text(group->id));
      row.on = group->on;
    } else {
      row.action = "boost";
      row.on = std::get<BoostAction>(action).on;
    }
    row.label = describe_action(action);
    rows.push_back(std::move(row));
  }
  return rows;
}

json::Json assistant_action_json(const AssistantAction& action) {
  return {
      {"action", action.action},
      {"id", action.id ? json::Json(*action.id) : json::Json(nullptr)},
      {"on", action.on},
      {"label", action.label},
  };
}

}  // namespace tarvex::engine
