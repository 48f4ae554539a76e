#pragma once

#include <string>
#include <string_view>

#include "engine/assistant/assistant_context.hpp"

namespace tarvex::engine {

// The largest number of actions a reply may propose.
inline constexpr std::size_t k_max_actions = 4;

// The longest question, in Unicode scalar values.
inline constexpr std::size_t k_question_limit = 600;

// The first 600 Unicode scalar values of valid UTF-8; shorter texts as they are.
std::string clip_question(std::string_view text);

// The fixed Persian system prompt: 19 lines, no line feed after the last.
std::string system_prompt();

// The status table of the device state: administrator access and one row
// per group (id, on or off, free or the lock's reason).
std::string context_prompt(const AssistantContext& context);

// The user message: the status table, a blank line and the question.
std::string user_prompt(const AssistantContext& context, std::string_view question);

// The chat-completions request body, compact, keys in byte order:
// {"max_tokens":700,"messages":[system, user],"model":...,"temperature":0.2}.
std::string chat_request_body(std::string_view model, std::string_view system, std::string_view user);

}  // namespace tarvex::engine
