/*
 * Decides whether a machine meets a requirement and words the Persian reason when it doesn't.
 * check_requirement finds which alternative the variant holds and hands it to the matching
 * checker; an empty optional means the requirement is met. RAM or a CPU vendor that could not be
 * read counts as unmet, with a reason of its own. nic_family_of turns provider names into the
 * families that check_nic compares.
 */
#include "engine/device/requirement.hpp"

#include "engine/common/unicode_lower.hpp"
#include "engine/device/device_profile.hpp"
#include "engine/device/device_texts.hpp"
#include "engine/device/persian_digits.hpp"

namespace tarvex::engine {
namespace {

// The UTF-8 forms of the Unicode white-space characters.
constexpr std::string_view k_white_space[] = {
    " ", "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// Strips one table entry from the front per round, so empty text counts as white space. substr
// shortens at the end of the text, so a cut-off multi-byte sequence just fails to match.
bool is_white_space_only(std::string_view text) {
  while (!text.empty()) {
    bool found = false;
    for (const std::string_view space : k_white_space) {
      if (text.substr(0, space.size()) == space) {
        text.remove_prefix(space.size());
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

const char* nic_family_name(NicFamily family) {
  switch (family) {
    case NicFamily::Intel: return device_texts::nic_intel;
    case NicFamily::Realtek: return device_texts::nic_realtek;
    case NicFamily::Other: return device_texts::nic_other;
    case NicFamily::Undetermined: break;
  }
  return device_texts::nic_undetermined;
}

std::string replace_once(std::string_view pattern, std::string_view slot, std::string_view value) {
  std::string text(pattern);
  // Only the first hit is replaced and the inserted value isn't searched again; without a hit the
  // pattern comes back unchanged.
  const auto at = text.find(slot);
  if (at != std::string::npos) text.replace(at, slot.size(), value);
  return text;
}

std::optional<std::string> check_ram(const MinRamMb& need, const DeviceFacts& facts) {
  if (!facts.ram_mb) return std::string(device_texts::ram_unread);
  // An equal amount is enough: 16384 meets 16384, while 16236 does not.
  if (*facts.ram_mb >= need.megabytes) return std::nullopt;
  return replace_once(device_texts::ram_too_small, "{ram}", format_ram(*facts.ram_mb));
}

std::optional<std::string> check_nic(const NicFamilies& need, const DeviceFacts& facts) {
  // One adapter of an allowed family is enough, so {Other, Intel} passes where Intel is allowed.
  for (const NicFamily family : facts.nic_families) {
    for (const NicFamily allowed : need.allowed) {
      if (family == allowed) return std::nullopt;
    }
  }
  std::string detail;
  if (facts.nic_families.empty()) {
    detail = device_texts::nic_none;
  } else {
    std::string families;
    // Order and duplicates are kept, so two adapters of the same family are named twice.
    for (const NicFamily family : facts.nic_families) {
      if (!families.empty()) families += device_texts::list_separator;
      families += nic_family_name(family);
    }
    detail = replace_once(device_texts::nic_driver_list, "{families}", families);
  }
  return replace_once(device_texts::nic_unmet, "{detail}", detail);
}

std::optional<std::string> check_cpu(const CpuVendors& need, const DeviceFacts& facts) {
  // Tested before the allowed list, so an unread vendor fails even if that list contains
  // Undetermined.
  if (facts.cpu_vendor == CpuVendor::Undetermined) return std::string(device_texts::cpu_unread);
  for (const CpuVendor allowed : need.allowed) {
    if (allowed == facts.cpu_vendor) return std::nullopt;
  }
  return replace_once(device_texts::cpu_unmet, "{vendor}", cpu_vendor_name(facts.cpu_vendor));
}

}  // namespace

NicFamily nic_family_of(std::string_view provider_name) {
  const std::string lower = unicode_lower(provider_name);
  // Intel is searched first and wins if a name contains both words.
  if (lower.find("intel") != std::string::npos) return NicFamily::Intel;
  if (lower.find("realtek") != std::string::npos) return NicFamily::Realtek;
  if (is_white_space_only(provider_name)) return NicFamily::Undetermined;
  return NicFamily::Other;
}

std::optional<std::string> check_requirement(const Requirement& requirement, const DeviceFacts& facts) {
  if (const auto* ram = std::get_if<MinRamMb>(&requirement)) return check_ram(*ram, facts);
  if (const auto* nic = std::get_if<NicFamilies>(&requirement)) return check_nic(*nic, facts);
  if (const auto* cpu = std::get_if<CpuVendors>(&requirement)) return check_cpu(*cpu, facts);
  // NoRequirement ends here; a new alternative in the variant needs its own branch above, or it
  // would count as met.
  return std::nullopt;
}

}  // namespace tarvex::engine
