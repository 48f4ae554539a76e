#include "apps/desktop/src/assistant/assistant_settings.hpp"

#include <mutex>
#include <optional>

#include "apps/desktop/src/assistant/sealed_key.hpp"
#include "apps/desktop/src/assistant/service_url.hpp"
#include "apps/desktop/src/elevation/diagnostics_log.hpp"
#include "apps/desktop/src/store/state_document.hpp"
#include "engine/assistant/assistant_texts.hpp"
#include "engine/common/watched_lock.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::app {
namespace texts = engine::assistant_texts;
namespace {

constexpr const char* k_refused_address = "the service address must be an http(s) URL";
constexpr const char* k_refused_key = "changing the service address needs the key entered again";
constexpr const char* k_refused_control = "the model and the key must not hold control characters";
constexpr const char* k_not_protected = "the key could not be protected";

// Held across a change's read, change and write of assistant.json and across
// a forget, so each is wholly before or after another: a forget is never
// undone by a change that read the file before it, nor a new key by a change
// that read the old one.
std::mutex g_settings_lock;

struct StoredSettings {
  std::string base_url;
  std::string model;
  std::string api_key;  // as stored: sealed or, from an older file, clear
};

std::optional<StoredSettings> read_stored(const json::Value& root) {
  if (!root.is_object()) return std::nullopt;
  json::ObjectReader reader(root);
  StoredSettings stored;
  reader.required("baseUrl", stored.base_url);
  reader.required("model", stored.model);
  reader.required("apiKey", stored.api_key);
  if (!reader.ok()) return std::nullopt;
  return stored;
}

std::string trimmed(std::string_view text) { return std::string(engine::trim_white_space(text)); }

// The file's values as they stand; the defaults, with no key, unless it is
// valid. The state tells a file that could not be read from a missing one.
engine::StateFileRead<StoredSettings> read_stored_file() {
  engine::StateFileRead<StoredSettings> read = state_document::load_for_change(assistant_settings_path(), read_stored);
  if (read.state != engine::StateFileState::Valid) {
    const AssistantSettings defaults = default_assistant_settings();
    read.value = StoredSettings{defaults.base_url, defaults.model, defaults.api_key};
  }
  return read;
}

Result<AssistantStatus> status_of_stored(KeyProtection& protection) {
  const Result<AssistantSettings> settings = load_assistant_settings(protection);
  if (!settings) return Error{settings.error()};
  return assistant_status_of(*settings);
}

Error refuse(const char* reason) {
  append_log_line(std::string("assistant: refused settings change: ") + reason);
  return Error{reason};
}

Error not_saved(const std::string& reason) {
  append_log_line("assistant: settings not saved: " + reason);
  return Error{reason};
}

}  // namespace

bool has_control_character(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

std::filesystem::path assistant_settings_path() {
  return engine::state_file_path(engine::StateFile::assistant_settings);
}

AssistantSettings default_assistant_settings() { return AssistantSettings{}; }

Result<AssistantSettings> load_assistant_settings(KeyProtection& protection) {
  const engine::StateFileRead<StoredSettings> read = read_stored_file();
  if (read.state == engine::StateFileState::ReadFailed) return Error{read.error};
  const StoredSettings& stored = read.value;
  return AssistantSettings{stored.base_url, stored.model, open_stored_key(stored.api_key, protection)};
}

AssistantStatus assistant_status_of(const AssistantSettings& settings) {
  const bool configured = !engine::trim_white_space(settings.base_url).empty() &&
                          !engine::trim_white_space(settings.model).empty() &&
                          !engine::trim_white_space(settings.api_key).empty();
  return AssistantStatus{configured, settings.model, settings.base_url};
}

json::Json assistant_status_json(const AssistantStatus& status) {
  return {{"configured", status.configured}, {"model", status.model}, {"baseUrl", status.base_url}};
}

Result<AssistantStatus> configure_assistant(KeyProtection& protection, std::string_view base_url,
                                            std::string_view model, std::string_view api_key) {
  const auto lock = engine::lock_watched(g_settings_lock);
  // The stored key as the file holds it: one that cannot be opened now is
  // still the user's and is neither dropped nor carried to another host.
  const engine::StateFileRead<StoredSettings> read = read_stored_file();
  // Nor is a file that could not be read replaced: it may hold a key.
  if (read.state == engine::StateFileState::ReadFailed) return not_saved(read.error);
  const StoredSettings& stored = read.value;
  const std::string new_base = trimmed(base_url).empty() ? stored.base_url : trimmed(base_url);
  const std::optional<std::string> new_host = url_host(new_base);
  const std::optional<ServiceUrlRefusal> refusal = service_url_refusal(new_base);
  if (refusal == ServiceUrlRefusal::plain_http_elsewhere) return refuse(texts::settings_plain_http_elsewhere);
  if (!new_host || refusal) return refuse(k_refused_address);
  const std::string typed_key = trimmed(api_key);
  if (typed_key.empty() && !trimmed(stored.api_key).empty()) {
    const std::optional<std::string> stored_host = url_host(stored.base_url);
    if (!stored_host || *stored_host != *new_host) return refuse(k_refused_key);
  }
  const AssistantSettings next{new_base, trimmed(model).empty() ? stored.model : trimmed(model),
                               typed_key.empty() ? open_stored_key(stored.api_key, protection) : typed_key};
  if (has_control_character(next.model) || has_control_character(next.api_key)) return refuse(k_refused_control);
  const std::optional<std::string> sealed =
      typed_key.empty() ? keep_stored_key(stored.api_key, protection) : seal_key(typed_key, protection);
  if (!sealed) return not_saved(k_not_protected);
  const json::Json document = {{"baseUrl", next.base_url}, {"model", next.model}, {"apiKey", *sealed}};
  const Status written = engine::write_atomic(assistant_settings_path(), json::write_compact(document));
  if (!written) return not_saved(written.error());
  return assistant_status_of(next);
}

Result<AssistantStatus> forget_assistant(KeyProtection& protection) {
  const auto lock = engine::lock_watched(g_settings_lock);
  // A file that stays keeps the key, and the next question sends it.
  if (const Status removed = engine::remove_state_file(assistant_settings_path()); !removed) {
    append_log_line("assistant: settings not forgotten: " + removed.error());
    return Error{removed.error()};
  }
  return status_of_stored(protection);
}

}  // namespace tarvex::app
