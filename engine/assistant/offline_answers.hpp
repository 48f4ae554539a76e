#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assistant/assistant_context.hpp"

namespace tarvex::engine {

// The counts of a context: lines, lines on, lines locked, and the lines that
// can be used (total minus locked, never below 0).
struct GroupCounts {
  std::size_t total = 0;
  std::size_t on = 0;
  std::size_t locked = 0;
  std::size_t available = 0;
};

GroupCounts group_counts(const AssistantContext& context);

std::vector<ContextGroupLine> on_group_lines(const AssistantContext& context);
std::vector<ContextGroupLine> locked_group_lines(const AssistantContext& context);

// A count in Persian digits, without grouping.
std::string persian_count(std::size_t count);

// "{on} از {available} گروه در دسترس روشن است؛ دسترسی مدیر: {بله|خیر}."
std::string status_summary(const AssistantContext& context);

// The built-in answer to a question: the topic its keywords pick (U+200C
// ignored on both sides), or the default answer. Never fails.
std::string offline_answer(const AssistantContext& context, std::string_view question);

}  // namespace tarvex::engine
