/*
 * Answers a question from built-in texts by keyword search. The question is trimmed, lower-cased
 * and stripped of U+200C, then the topic table is walked from the top until a topic matches; that
 * topic supplies a fixed text or has a list built from the groups of the context. The status line
 * is computed before the question is looked at and opens each answer, so an unknown question still
 * reports the device state. The helpers that count and filter groups read the context without
 * changing it, and their results follow its group order.
 */
#include "engine/assistant/offline_answers.hpp"

#include <optional>
#include <span>

#include "engine/assistant/assistant_texts.hpp"
#include <tarvex/product_settings.hpp>
#include "engine/common/bidi_isolate.hpp"
#include "engine/common/unicode_lower.hpp"
#include "engine/device/persian_digits.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace texts = assistant_texts;

namespace {

// A `text` topic takes its words from `text` or `extra_text`; the other three are computed from
// the context and ignore both.
enum class Answer { text, locked_list, on_list, suggestions };

// One topic: its keywords and how it answers. `text` is none for the lists;
// `extra_text` builds texts that hold the support chat handle.
struct Topic {
  // The span only points at the keyword array, so that array has to live as long as the table.
  std::span<const char* const> keywords;
  Answer answer;
  const char* text = nullptr;
  // Wins over `text` when both are set. A topic that answers with a text needs one of the two,
  // because a std::string cannot be built from a null pointer.
  std::string (*extra_text)() = nullptr;
  bool memory_pair = false;  // also matches "حافظه" with "چیست"
};

// Isolated, so its "@" stays at its start in the right-to-left answer.
std::string support_handle() { return bidi_isolated(k_support_chat_handle); }

// The table keeps a pointer to this function, so the text is joined only when its topic is picked.
std::string problems_text() {
  return std::string(texts::text_problems_before) + support_handle() + texts::text_problems_after;
}

// Has no row in the table, since no keyword leads to it; offline_answer falls back to it after the
// last topic.
std::string default_text() {
  return std::string(texts::text_default_before) + support_handle() + texts::text_default_after;
}

// Tested in this order; the first topic whose keyword occurs wins.
const Topic k_topics[] = {
    {texts::keys_timer, Answer::text, texts::text_timer},
    {texts::keys_memory, Answer::text, texts::text_memory, nullptr, true},
    {texts::keys_bios, Answer::text, texts::text_bios},
    {texts::keys_lighting, Answer::text, texts::text_lighting},
    {texts::keys_restore, Answer::text, texts::text_restore},
    {texts::keys_startup, Answer::text, texts::text_startup},
    {texts::keys_privacy, Answer::text, texts::text_privacy},
    {texts::keys_uninstall, Answer::text, texts::text_uninstall},
    {texts::keys_problems, Answer::text, nullptr, problems_text},
    {texts::keys_games, Answer::text, texts::text_games},
    {texts::keys_locked, Answer::locked_list},
    {texts::keys_on, Answer::on_list},
    {texts::keys_suggest, Answer::suggestions},
    // The administrator text begins with its own line feed.
    {texts::keys_admin, Answer::text, texts::text_admin},
    {texts::keys_tweaks, Answer::text, texts::text_tweaks},
};

// Three bytes in UTF-8. A byte search cannot hit the middle of another character, because lead and
// continuation bytes never overlap.
constexpr std::string_view k_zwnj = "\u200C";

// Copies the runs between joiners. For "a", U+200C, "b" the first run is byte 0, `at` then jumps
// from 1 to 4, and the second run is "b".
std::string without_zwnj(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t found = text.find(k_zwnj, at);
    const std::size_t end = found == std::string_view::npos ? text.size() : found;
    out.append(text.substr(at, end - at));
    at = found == std::string_view::npos ? text.size() : found + k_zwnj.size();
  }
  return out;
}

// Strips the joiner from the keyword only: the question has to come in already stripped and
// lower-cased. The keyword's case is left alone, so Latin keywords must be stored in lower case.
// The search is for a substring, so a keyword also matches inside a longer word.
bool holds(const std::string& question, std::string_view keyword) {
  return question.find(without_zwnj(keyword)) != std::string::npos;
}

// The word pair is tried only after all keywords have failed, and its two words may stand anywhere
// in the question, in either order.
bool matches(const Topic& topic, const std::string& question) {
  for (const char* keyword : topic.keywords) {
    if (holds(question, keyword)) return true;
  }
  return topic.memory_pair && holds(question, texts::memory_word) && holds(question, texts::memory_what);
}

std::string locked_list(const AssistantContext& context, const std::string& summary) {
  const std::vector<ContextGroupLine> locked = locked_group_lines(context);
  if (locked.empty()) return summary + "\n" + texts::locked_none;
  std::string answer = summary + "\n" + texts::locked_heading;
  for (const ContextGroupLine& line : locked) {
    answer += "\n- " + group_label(group_id_text(line.id)) + ": ";
    // The reason is optional even for a locked group, so a fallback text stands in for a missing
    // one.
    answer += line.reason ? *line.reason : std::string(texts::locked_no_reason);
  }
  return answer;
}

// Looks at `on` alone, so a group that is both on and locked is listed too, although the available
// count leaves it out.
std::string on_list(const AssistantContext& context, const std::string& summary) {
  const std::vector<ContextGroupLine> on = on_group_lines(context);
  if (on.empty()) return summary + "\n" + texts::on_none;
  std::string answer = summary + "\n" + texts::on_heading;
  for (const ContextGroupLine& line : on) answer += "\n- " + group_label(group_id_text(line.id));
  return answer;
}

std::string suggestions(const AssistantContext& context, const std::string& summary) {
  const GroupCounts counts = group_counts(context);
  // Also true for a context without groups (0 <= 0), which therefore gets this text and not the
  // one for everything on.
  if (counts.total <= counts.locked) return summary + "\n" + texts::suggest_all_locked;
  if (counts.on == counts.available) return summary + "\n" + texts::suggest_all_on;
  std::string names;
  for (const ContextGroupLine& line : context.groups) {
    // Only groups that are free and still off are worth naming: with 13 groups, 3 on and 2 others
    // locked, 8 names remain.
    if (line.locked || line.on) continue;
    if (!names.empty()) names += texts::suggest_list_separator;
    names += group_label(group_id_text(line.id));
  }
  std::string answer = summary + "\n" + texts::suggest_before + names + ".";
  if (counts.locked > 0) answer += std::string("\n") + texts::suggest_locked_note;
  return answer;
}

std::string topic_answer(const Topic& topic, const AssistantContext& context, const std::string& summary) {
  switch (topic.answer) {
    case Answer::locked_list:
      return locked_list(context, summary);
    case Answer::on_list:
      return on_list(context, summary);
    case Answer::suggestions:
      return suggestions(context, summary);
    case Answer::text:
      break;
  }
  const std::string text = topic.extra_text ? topic.extra_text() : std::string(topic.text);
  // A text that brings its own line feed is appended directly; adding another would leave a blank
  // line after the summary.
  if (text.starts_with('\n')) return summary + text;
  return summary + "\n" + text;
}

}  // namespace

GroupCounts group_counts(const AssistantContext& context) {
  GroupCounts counts;
  counts.total = context.groups.size();
  for (const ContextGroupLine& line : context.groups) {
    // The two flags are counted independently: a group that is on and locked raises both counts,
    // so `on` can be larger than `available`.
    if (line.on) ++counts.on;
    if (line.locked) ++counts.locked;
  }
  // The counts are unsigned, so a difference below zero would wrap to a huge number; the
  // comparison keeps it at 0.
  counts.available = counts.total > counts.locked ? counts.total - counts.locked : 0;
  return counts;
}

std::vector<ContextGroupLine> on_group_lines(const AssistantContext& context) {
  std::vector<ContextGroupLine> lines;
  for (const ContextGroupLine& line : context.groups) {
    if (line.on) lines.push_back(line);
  }
  return lines;
}

std::vector<ContextGroupLine> locked_group_lines(const AssistantContext& context) {
  std::vector<ContextGroupLine> lines;
  for (const ContextGroupLine& line : context.groups) {
    if (line.locked) lines.push_back(line);
  }
  return lines;
}

std::string persian_count(std::size_t count) { return format_persian_number(std::to_string(count)); }

std::string status_summary(const AssistantContext& context) {
  const GroupCounts counts = group_counts(context);
  // Starts with a std::string, which lets the plain character texts after it be joined with +.
  return persian_count(counts.on) + texts::summary_between + persian_count(counts.available) + texts::summary_after +
         (context.elevated ? texts::summary_yes : texts::summary_no) + ".";
}

std::string offline_answer(const AssistantContext& context, std::string_view question) {
  const std::string summary = status_summary(context);
  // A question made only of blanks or joiners ends up empty here and goes straight to the default
  // answer.
  const std::string asked = without_zwnj(unicode_lower(trim_white_space(question)));
  if (!asked.empty()) {
    for (const Topic& topic : k_topics) {
      if (matches(topic, asked)) return topic_answer(topic, context, summary);
    }
  }
  return summary + "\n" + default_text();
}

}  // namespace tarvex::engine
