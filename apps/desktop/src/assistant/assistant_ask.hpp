#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/src/app_context.hpp"
#include "apps/desktop/src/assistant/http_client.hpp"
#include "apps/desktop/src/assistant/key_protection.hpp"
#include "engine/assistant/assistant_context.hpp"
#include "engine/assistant/model_reply.hpp"
#include "engine/json/strict_json.hpp"

namespace tarvex::app {

// How long one request to the service may take, from connecting to the end
// of the body.
inline constexpr std::chrono::seconds k_assistant_time_limit{30};

// The answer of assistant_ask: the model's message and actions, or the
// offline answer (source "local") with the notice that says why.
struct AssistantReply {
  std::string message;
  std::vector<engine::AssistantAction> actions;
  std::string source;
  std::optional<std::string> notice;
};

// The dashboard's group rows and elevation, read afresh.
engine::AssistantContext assistant_context(AppContext& context);

AssistantReply local_reply(const engine::AssistantContext& context, std::string_view question,
                           std::optional<std::string> notice);
AssistantReply reply_from_model(const engine::ModelReply& reply);

// The process's one client, made on the first call with the time limit (or
// the library's defaults when that cannot be made); null when neither can.
HttpClient* assistant_http_client();

// Answers one question; every failure of the service becomes an offline
// answer with a notice. `client` is asked for only when a request is sent.
// An assistant.json that cannot be read is answered as its read error: an
// offline answer would pass for an assistant never set up; so is one of the
// files the dashboard's record is built from, which the answer tells.
Result<AssistantReply> assistant_ask(AppContext& context, KeyProtection& protection,
                             const std::function<HttpClient*()>& client, std::string_view message);

json::Json assistant_reply_json(const AssistantReply& reply);

}  // namespace tarvex::app
