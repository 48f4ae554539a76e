#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "apps/desktop/src/assistant/key_protection.hpp"
#include "engine/common/result.hpp"
#include "engine/json/strict_json.hpp"

namespace tarvex::app {

inline constexpr const char* k_default_base_url = "https://api.openai.com/v1";
inline constexpr const char* k_default_model = "gpt-4o-mini";

// The stored settings; `api_key` is the key in the clear, in memory only.
struct AssistantSettings {
  std::string base_url = k_default_base_url;
  std::string model = k_default_model;
  std::string api_key;
  bool operator==(const AssistantSettings&) const = default;
};

// The public view: never the key, nor any part or length of it.
struct AssistantStatus {
  bool configured = false;
  std::string model;
  std::string base_url;
};

std::filesystem::path assistant_settings_path();
AssistantSettings default_assistant_settings();

// assistant.json; the defaults when it is missing or invalid, its read error
// (naming the file) when it cannot be read: what it holds is unknown, and an
// assistant shown as never set up may well have a key stored. A protected key
// that cannot be unprotected reads as no key; a key stored in the clear is
// taken as it stands.
Result<AssistantSettings> load_assistant_settings(KeyProtection& protection);

AssistantStatus assistant_status_of(const AssistantSettings& settings);
json::Json assistant_status_json(const AssistantStatus& status);

// The three arguments as the page sends them: a blank one keeps the stored
// value (a blank key the stored value exactly as the file holds it). A
// refused change (an address that is none, plain http to another machine, a
// new host without the key typed again, a control character) and a change
// that cannot be saved (assistant.json cannot be read, the key cannot be
// protected, the write fails) store nothing, log why and answer that as the
// error.
Result<AssistantStatus> configure_assistant(KeyProtection& protection, std::string_view base_url,
                                            std::string_view model, std::string_view api_key);

// C0 controls and DEL, which would end or split a header line.
bool has_control_character(std::string_view text);

// Deletes assistant.json and answers what loading then gives; a file that
// cannot be removed, and so keeps the key, logs why and answers that error.
Result<AssistantStatus> forget_assistant(KeyProtection& protection);

}  // namespace tarvex::app
