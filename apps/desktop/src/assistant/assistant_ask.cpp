/*
 * Turns one question into a reply, from the chat service or from the local rules. assistant_ask
 * loads the settings, checks that the dashboard's files can be read, takes one snapshot of the
 * device state and only then decides whether to send a request. The same snapshot feeds the prompt
 * and the offline answer, so both speak of one state. Unreadable files end in an error, while an
 * unusable address or a failed request ends in a local reply with a notice.
 */
#include "apps/desktop/src/assistant/assistant_ask.hpp"

#include <memory>
#include <mutex>

#include "apps/desktop/src/assistant/assistant_settings.hpp"
#include "apps/desktop/src/dashboard/dashboard_status.hpp"
#include "engine/assistant/assistant_texts.hpp"
#include "engine/assistant/offline_answers.hpp"
#include "engine/assistant/prompt.hpp"
#include "engine/common/quit_gate.hpp"
#include "engine/device/persian_digits.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::app {
namespace texts = engine::assistant_texts;

namespace {

// Trailing slashes are dropped before the path is added, so a base ending in "/v1//" gives
// "/v1/chat/completions" and no doubled slash.
std::string address_of(std::string_view base_url) {
  std::string_view base = engine::trim_white_space(base_url);
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base) + "/chat/completions";
}

// The string at /choices/0/message/content, when the body holds one.
std::optional<std::string> reply_content(const std::string& body) {
  try {
    const std::optional<json::Json> document = json::parse_document(body);
    if (!document) return std::nullopt;
    const json::Json::json_pointer pointer("/choices/0/message/content");
    // An empty choices array or a missing member ends here, before at() would throw on the absent
    // path.
    if (!document->contains(pointer)) return std::nullopt;
    const json::Json& content = document->at(pointer);
    // A null content counts as no content, but an empty string passes and is left to
    // parse_model_reply.
    if (!content.is_string()) return std::nullopt;
    return content.get<std::string>();
  } catch (const json::Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

engine::AssistantContext assistant_context(AppContext& context) {
  const Result<DashboardStatus> status = build_dashboard_status(context);
  engine::AssistantContext out;
  out.elevated = context.host.is_elevated();
  // Switches that cannot be read are told as no group's state, never as off.
  if (!status) return out;
  for (const DashboardGroup& group : status->groups) {
    const std::optional<engine::GroupId> id = engine::parse_group_id(group.id);
    // The context holds GroupId values, not text, so a row whose id does not parse is left out.
    if (!id) continue;
    out.groups.push_back({*id, group.on, group.locked, group.reason});
  }
  return out;
}

AssistantReply local_reply(const engine::AssistantContext& context, std::string_view question,
                           std::optional<std::string> notice) {
  // A local reply carries text only; its action list stays empty.
  return AssistantReply{engine::offline_answer(context, question), {}, "local", std::move(notice)};
}

AssistantReply reply_from_model(const engine::ModelReply& reply) {
  return AssistantReply{reply.message, engine::action_rows(reply.actions), "model", std::nullopt};
}

// The static owns the client and callers borrow the pointer. Parallel first calls wait for the one
// that builds it. When both attempts give null, that null is kept and later calls do not try
// again.
HttpClient* assistant_http_client() {
  static std::once_flag once;
  static std::unique_ptr<HttpClient> client;
  std::call_once(once, [] {
    client = make_http_client(std::chrono::duration_cast<std::chrono::milliseconds>(k_assistant_time_limit));
    if (!client) client = make_http_client(std::nullopt);
  });
  return client.get();
}

Result<AssistantReply> assistant_ask(AppContext& context, KeyProtection& protection,
                                     const std::function<HttpClient*()>& client, std::string_view message) {
  const Result<AssistantSettings> loaded = load_assistant_settings(protection);
  if (!loaded) return Error{loaded.error()};
  // The answer is built from the dashboard's record, online or offline.
  if (Status readable = engine::state_files_readable(k_dashboard_files); !readable) return Error{readable.error()};
  const AssistantSettings& settings = *loaded;
  // Trimmed before it is clipped, so leading blanks do not use up the allowed length.
  const std::string question = engine::clip_question(engine::trim_white_space(message));
  const engine::AssistantContext device = assistant_context(context);
  // An assistant that is not configured is no failure, so this reply has no notice.
  if (!assistant_status_of(settings).configured) return local_reply(device, question, std::nullopt);

  const std::optional<ServiceUrl> url = parse_service_url(address_of(settings.base_url));
  const std::string key(engine::trim_white_space(settings.api_key));
  // Null stands for a bad address as well as for no client, so once the check below has passed,
  // url holds a value.
  HttpClient* http = url ? client() : nullptr;
  // A key edited into the file by hand must not split the header it goes in.
  if (!http || has_control_character(key)) return local_reply(device, question, texts::notice_no_connection);

  HttpRequest request{*url,
                      {{"Authorization", "Bearer " + key}, {"Content-Type", "application/json"}},
                      engine::chat_request_body(settings.model, engine::system_prompt(),
                                                engine::user_prompt(device, question)),
                      // The quit waits for the worker that asks: a question must not hold it up.
                      [] { return engine::quit_gate_closed(); }};
  const Result<HttpResponse> response = http->post(request);
  if (!response) return local_reply(device, question, texts::notice_no_connection);
  // A redirect that was not followed lands here too: 302 is outside 200 to 299 and is told by its
  // code.
  if (response->status < 200 || response->status > 299) {
    return local_reply(device, question,
                       texts::notice_code_before + engine::persian_digits(std::to_string(response->status)) +
                           texts::notice_code_after);
  }
  // A response without a body and a body without the content string end in the same notice.
  const std::optional<std::string> content = response->body ? reply_content(*response->body) : std::nullopt;
  if (!content) return local_reply(device, question, texts::notice_empty);
  return reply_from_model(engine::parse_model_reply(*content));
}

json::Json assistant_reply_json(const AssistantReply& reply) {
  json::Json actions = json::Json::array();
  for (const engine::AssistantAction& action : reply.actions) actions.push_back(engine::assistant_action_json(action));
  // A missing notice is written as null, not left out, so the object has the same four keys each
  // time.
  return {
      {"message", reply.message},
      {"actions", std::move(actions)},
      {"source", reply.source},
      {"notice", reply.notice ? json::Json(*reply.notice) : json::Json(nullptr)},
  };
}

}  // namespace tarvex::app
