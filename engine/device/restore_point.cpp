/*
 * Asks Windows for a restore point through RestorePointApi and turns the answer into an outcome,
 * then into a Persian message. make_restore_point supplies the program's description,
 * create_restore_point sends exactly one request without retrying, and restore_point_message words
 * the result.
 */
#include "engine/device/restore_point.hpp"

#include "engine/common/utf8.hpp"
#include "engine/device/device_texts.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

constexpr std::size_t k_description_characters = 64;
// Counts UTF-16 units, while the limit above counts Unicode characters.
constexpr std::size_t k_description_units = 255;

std::string with_code(std::string_view text, std::uint32_t code) {
  std::string out(text);
  const auto at = out.find("{}");
  // The code keeps its ASCII digits, unlike numbers written through persian_digits.
  if (at != std::string::npos) out.replace(at, 2, std::to_string(code));
  return out;
}

}  // namespace

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end) {
    // A scalar value starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
      // Stops at the lead byte of the next character, so the last kept one retains its
      // continuation bytes: "ابپ" with 2 ends at byte 4.
      if (seen == count) break;
      ++seen;
    }
  }
  return text.substr(0, end);
}

RestorePointOutcome make_restore_point(RestorePointApi& api) {
  return create_restore_point(api, first_characters(device_texts::restore_point_description, k_description_characters));
}

RestorePointOutcome create_restore_point(RestorePointApi& api, std::string_view description) {
  std::u16string units = utf8_to_utf16(description);
  if (units.size() > k_description_units) units.resize(k_description_units);
  const RestorePointAnswer answer = api.set_restore_point(units);
  // Acceptance decides before the status is looked at; a refusal with status 0 therefore ends up
  // as Failed.
  if (answer.accepted) return {RestorePointKind::Created, 0};
  switch (answer.status) {
    case k_error_service_disabled:
      return {RestorePointKind::ProtectionOff, answer.status};
    case k_error_access_denied:
      return {RestorePointKind::NeedsAdmin, answer.status};
    default:
      return {RestorePointKind::Failed, answer.status};
  }
}

std::string restore_point_message(RestorePointKind kind, std::uint32_t code) {
  switch (kind) {
    case RestorePointKind::ProtectionOff:
      return device_texts::restore_protection_off;
    case RestorePointKind::NeedsAdmin:
      return device_texts::restore_needs_admin;
    case RestorePointKind::Failed:
      return with_code(device_texts::restore_failed, code);
    case RestorePointKind::Created:
      // Leaves the switch for the empty text.
      break;
  }
  return {};
}

std::string restore_point_message(const RestorePointOutcome& outcome) {
  return restore_point_message(outcome.kind, outcome.code);
}

}  // namespace tarvex::engine
