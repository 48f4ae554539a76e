/*
 * Builds the texts of a chat request and its JSON body. The system prompt is fixed by constants,
 * while the user message puts the status table of the device before the question;
 * chat_request_body then takes both as its two messages. user_prompt uses the question as given,
 * so a caller that wants the length limit has to run clip_question first.
 */
#include "engine/assistant/prompt.hpp"

#include <algorithm>

#include "engine/assistant/assistant_texts.hpp"
#include "engine/json/strict_json.hpp"

namespace tarvex::engine {
namespace texts = assistant_texts;

namespace {

// Bytes of the UTF-8 sequence that starts with `lead`.
std::size_t sequence_length(unsigned char lead) {
  // The high bits of the lead byte give the length: 0xD8 >> 5 is 6, so that sequence has two
  // bytes.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  // Whatever is left counts as four bytes, even a stray continuation byte, so the lengths are
  // right only for valid UTF-8.
  return 4;
}

}  // namespace

std::string clip_question(std::string_view text) {
  std::size_t at = 0;
  // `count` runs in characters and `at` in bytes: 700 two-byte letters stop at count 600 with `at`
  // at 1200, between two letters.
  for (std::size_t count = 0; count < k_question_limit && at < text.size(); ++count) {
    at += sequence_length(static_cast<unsigned char>(text[at]));
  }
  return std::string(text.substr(0, std::min(at, text.size())));
}

std::string system_prompt() {
  std::string groups;
  for (const GroupId id : k_all_groups) {
    if (!groups.empty()) groups += ", ";
    groups += group_id_text(id);
  }
  // One element per prompt line, with empty strings as blank lines. The limit in rule 6 and the
  // list of ids come from the constants, so they follow a change there.
  const std::string lines[] = {
      texts::prompt_identity,
      texts::prompt_job,
      "",
      texts::prompt_rules,
      texts::prompt_rule_1,
      texts::prompt_rule_2,
      texts::prompt_rule_3,
      texts::prompt_rule_4,
      texts::prompt_rule_5,
      texts::prompt_rule_6_before + std::to_string(k_max_actions) + texts::prompt_rule_6_after,
      "",
      texts::prompt_actions,
      texts::prompt_set_group,
      texts::prompt_boost,
      texts::prompt_groups + groups,
      "",
      texts::prompt_shape,
      texts::prompt_example,
      texts::prompt_no_action,
  };
  std::string prompt;
  for (const std::string& line : lines) {
    // Compares addresses to spot the first line, which works only while `line` is a reference; a
    // copy would put a line feed at the very start.
    if (&line != &lines[0]) prompt += '\n';
    prompt += line;
  }
  return prompt;
}

std::string context_prompt(const AssistantContext& context) {
  std::string table = std::string(texts::table_heading) + "\n";
  table += texts::table_admin;
  table += context.elevated ? texts::table_admin_yes : texts::table_admin_no;
  table += "\n";
  table += texts::table_groups;
  table += "\n";
  for (const ContextGroupLine& line : context.groups) {
    table += "- ";
    table += group_id_text(line.id);
    table += " | ";
    table += line.on ? texts::table_on : texts::table_off;
    table += " | ";
    // Decided by the reason alone; the `locked` flag is not read here.
    table += line.reason ? std::string(texts::table_locked) + *line.reason : std::string(texts::table_free);
    table += "\n";
  }
  table += "\n";
  table += texts::table_closing;
  return table;
}

std::string user_prompt(const AssistantContext& context, std::string_view question) {
  return context_prompt(context) + "\n\n" + texts::question_prefix + std::string(question);
}

std::string chat_request_body(std::string_view model, std::string_view system, std::string_view user) {
  // Members are written in the order given, which is byte order.
  const json::Json body = {
      {"max_tokens", 700},
      {"messages", json::Json::array({{{"content", system}, {"role", "system"}}, {{"content", user}, {"role", "user"}}})},
      {"model", model},
      {"temperature", 0.2},
  };
  // The writer escapes quotes and line feeds, so the texts go in raw and must not be escaped
  // beforehand.
  return json::write_compact(body);
}

}  // namespace tarvex::engine
