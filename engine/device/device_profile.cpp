/*
 * Gathers what a host reports about the machine into one profile and turns it into Persian summary
 * lines and six recommendation rows. The reading half queries the host once per fact and can be
 * shared by the whole process. The text half works on a finished profile alone, filling named
 * slots in fixed patterns. Absent facts stay empty optionals or vectors, and each row or line
 * decides what to say without them. Latin names are wrapped in bidi isolates so that nearby
 * Persian digits keep their place.
 */
#include "engine/device/device_profile.hpp"

#include <mutex>

#include "engine/common/bidi_isolate.hpp"
#include "engine/device/device_texts.hpp"
#include "engine/device/persian_digits.hpp"
#include "engine/tweaks/groups/memory_lists.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

namespace texts = device_texts::profile;

constexpr std::string_view k_current_version_key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The build from which Windows offers hardware-accelerated GPU scheduling.
constexpr std::uint32_t k_gpu_scheduling_build = 19041;

// Every occurrence of `slot` replaced by `value`.
std::string fill_slot(std::string_view pattern, std::string_view slot, std::string_view value) {
  // The search resumes after the inserted value, so a value that contains the slot's own text is
  // not filled again and the loop ends. The slot must not be empty.
  std::string text(pattern);
  for (auto at = text.find(slot); at != std::string::npos; at = text.find(slot, at + value.size())) {
    text.replace(at, slot.size(), value);
  }
  return text;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A missing value, a value of another type and a blank text all give nothing, so callers need a
// single test before trying a fallback.
std::optional<std::string> text_value(Host& host, std::string_view name) {
  const auto value = host.reg_read(Hive::Hklm, k_current_version_key, name);
  if (!value || !value->is_sz()) return std::nullopt;
  const std::string_view trimmed = trim_white_space(value->as_sz());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Accepts a DWORD only; a number stored as text gives nothing here.
std::optional<std::uint32_t> dword_value(Host& host, std::string_view name) {
  const auto value = host.reg_read(Hive::Hklm, k_current_version_key, name);
  if (!value || !value->is_dword()) return std::nullopt;
  return value->as_dword();
}

// Decimal digits with at most one leading "+", fitting 32 bits.
std::optional<std::uint32_t> parse_build(std::string_view text) {
  if (starts_with(text, "+")) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so n stays below 43 billion and cannot overflow 64 bits however
    // long the text is. 4294967295 passes and 4294967296 gives nothing.
    if (n > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

std::size_t count_media(const std::vector<DiskInfo>& disks, DiskMedia media) {
  std::size_t n = 0;
  for (const DiskInfo& disk : disks) n += disk.media == media ? 1 : 0;
  return n;
}

// Recommended only when the memory size is known. The threshold comes from the same function that
// the memory group offers, and fill_slot puts it in every place the pattern names it. With no
// size, the text quotes 1024 MB as the default.
DeviceRecommendation islc_row(const DeviceProfile& p) {
  DeviceRecommendation row{"islc-thresholds", "islc", texts::islc_title, {}, p.ram_mb.has_value()};
  if (p.ram_mb) {
    const std::string threshold = format_ram(memory_threshold_mb(p.ram_mb));
    row.reason = fill_slot(fill_slot(texts::islc_known, "{ram}", format_ram(*p.ram_mb)), "{threshold}", threshold);
  } else {
    row.reason = fill_slot(texts::islc_unknown, "{default}", format_ram(1024));
  }
  return row;
}

DeviceRecommendation storage_row(const DeviceProfile& p) {
  const std::size_t ssd = count_media(p.disks, DiskMedia::SolidState);
  const std::size_t hdd = count_media(p.disks, DiskMedia::HardDisk);
  // Disks of any other media count for neither side, so a machine with only such disks gets the
  // text for no known disk and no recommendation.
  DeviceRecommendation row{"storage-media", "storage", texts::storage_title, {}, ssd + hdd > 0};
  if (ssd > 0 && hdd > 0) {
    row.reason = fill_slot(fill_slot(texts::storage_both, "{ssd}", persian_number(ssd)), "{hdd}", persian_number(hdd));
  } else if (ssd > 0) {
    row.reason = fill_slot(texts::storage_ssd, "{ssd}", persian_number(ssd));
  } else if (hdd > 0) {
    // This text has no slot for a count, so two hard disks read the same as one.
    row.reason = texts::storage_hdd;
  } else {
    row.reason = texts::storage_none;
  }
  return row;
}

// Recommended whenever anything about Windows is known, since the build only chooses between two
// sentences. Build 19040 gets the older text and is still recommended.
DeviceRecommendation gpu_windows_row(const DeviceProfile& p) {
  DeviceRecommendation row{"gpu-windows", "gpu", texts::gpu_windows_title, {}, p.windows.has_value()};
  if (!p.windows) {
    row.reason = texts::gpu_windows_unknown;
    return row;
  }
  // An unknown build counts as not supported; testing it first also guards the dereference.
  const bool supported = p.windows->build && *p.windows->build >= k_gpu_scheduling_build;
  row.reason = fill_slot(fill_slot(supported ? texts::gpu_windows_supported : texts::gpu_windows_older, "{windows}",
                         windows_text(*p.windows)),
                    "{build}", persian_number(k_gpu_scheduling_build));
  return row;
}

DeviceRecommendation gpu_vendor_row(const DeviceProfile& p) {
  // Starts as the complete answer for a machine without adapters, so the early return needs
  // nothing more.
  DeviceRecommendation row{"gpu-vendor", "gpu", texts::gpu_vendor_title, texts::gpu_vendor_none, false};
  if (p.gpus.empty()) return row;
  // Describes the first adapter of a known vendor and falls back to the first of all. A basic
  // display adapter followed by a Radeon gives the Radeon.
  const GpuAdapter* described = &p.gpus.front();
  for (const GpuAdapter& adapter : p.gpus) {
    if (adapter.vendor != GpuVendor::Other) {
      described = &adapter;
      break;
    }
  }
  const char* pattern = texts::gpu_vendor_other;
  switch (described->vendor) {
    case GpuVendor::Nvidia: pattern = texts::gpu_vendor_nvidia; break;
    case GpuVendor::Amd: pattern = texts::gpu_vendor_amd; break;
    case GpuVendor::Intel: pattern = texts::gpu_vendor_intel; break;
    case GpuVendor::Other: break;
  }
  row.reason = fill_slot(pattern, "{name}", bidi_isolated(described->name));
  // Intel gets its own sentence but no recommendation, as does an unknown vendor.
  row.recommended = described->vendor == GpuVendor::Nvidia || described->vendor == GpuVendor::Amd;
  return row;
}

DeviceRecommendation power_row(const DeviceProfile& p) {
  // The battery is left out of this test because it is enough for a recommendation by itself.
  // Without a battery, any one known fact will do; with none, the desktop text is still given but
  // not recommended.
  const bool nothing_known = !p.ram_mb && !p.cpu && !p.windows && p.gpus.empty() && p.disks.empty();
  return DeviceRecommendation{"power-variant", "power", texts::power_title,
                              p.has_battery ? texts::power_laptop : texts::power_desktop,
                              p.has_battery || !nothing_known};
}

DeviceRecommendation headroom_row(const DeviceProfile& p) {
  DeviceRecommendation row{"core-headroom", "services", texts::headroom_title, texts::headroom_unknown, false};
  if (!p.cpu) return row;
  // Logical processors are preferred and cores stand in when they are unknown. With neither, the
  // row keeps its unknown text.
  const auto threads = p.cpu->logical_processors ? p.cpu->logical_processors : p.cpu->cores;
  if (!threads) return row;
  // Four threads are still few; five are not.
  row.recommended = *threads <= 4;
  row.reason = fill_slot(row.recommended ? texts::headroom_few : texts::headroom_many, "{threads}", persian_number(*threads));
  return row;
}

}  // namespace

// Other and Undetermined share the default text, so the two cannot be told apart in the result.
const char* cpu_vendor_name(CpuVendor vendor) {
  switch (vendor) {
    case CpuVendor::Intel: return "Intel";
    case CpuVendor::Amd: return "AMD";
    default: break;
  }
  return device_texts::cpu_other;
}

// Each fact is read on its own, so one unreadable value does not lose the rest. Fallbacks run only
// when the preferred value gave nothing: a CurrentBuildNumber of "22631a" does not parse, so a
// DWORD CurrentBuild of 19045 is used.
std::optional<WindowsVersion> windows_version(Host& host) {
  WindowsVersion version;
  version.product_name = text_value(host, "ProductName");
  version.display_version = text_value(host, "DisplayVersion");
  if (!version.display_version) version.display_version = text_value(host, "ReleaseId");
  if (const auto build_text = text_value(host, "CurrentBuildNumber")) version.build = parse_build(*build_text);
  if (!version.build) version.build = dword_value(host, "CurrentBuild");
  version.ubr = dword_value(host, "UBR");
  // Equal to a default-made version means that all four facts are missing.
  if (version == WindowsVersion{}) return std::nullopt;
  return version;
}

DeviceProfile read_device_profile(Host& host) {
  DeviceProfile profile;
  profile.cpu = host.cpu_info();
  profile.ram_mb = host.total_memory_mb();
  profile.has_battery = host.has_battery();
  profile.gpus = display_adapters(host);
  profile.disks = host.physical_disks();
  profile.windows = windows_version(host);
  return profile;
}

const DeviceProfile& device_profile(Host& host) {
  // Both statics live until the process ends, so the returned reference stays valid. call_once
  // makes the finished profile visible to every caller it lets through, so reading it needs no
  // lock as long as nothing writes to it later.
  static std::once_flag read_once;
  static DeviceProfile profile;
  std::call_once(read_once, [&host] {
    // call_once treats a callable that throws as not yet run, and the next caller would read
    // again. Catching here makes a failed reading final, with an empty profile.
    try {
      profile = read_device_profile(host);
    } catch (...) {
      profile = DeviceProfile{};
    }
  });
  return profile;
}

std::optional<std::string> windows_edition(std::string_view product_name) {
  std::string_view rest = trim_white_space(product_name);
  // The longer prefixes are tried first; otherwise "Windows 10 Pro" would give the edition "10
  // Pro". Both are ten characters long, hence the single removal.
  if (starts_with(rest, "Windows 11") || starts_with(rest, "Windows 10")) {
    rest.remove_prefix(10);
  } else if (starts_with(rest, "Windows")) {
    rest.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  rest = trim_white_space(rest);
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

std::string windows_text(const WindowsVersion& v) {
  // The generation comes from the build and not from the product name, which still says Windows 10
  // on Windows 11. "Windows 10 Pro" with build 22631 becomes Windows 11 Pro.
  std::string base = !v.build ? texts::windows_plain : *v.build >= 22000 ? texts::windows_11 : texts::windows_10;
  if (v.product_name) {
    if (const auto edition = windows_edition(*v.product_name)) base.append(" ").append(*edition);
  }
  std::vector<std::string> parts{base};
  // The digits are converted first and the whole version isolated afterwards, so its Latin letter
  // cannot pull in digits that follow.
  if (v.display_version) parts.push_back(fill_slot(texts::windows_display, "{display}", bidi_isolated(persian_digits(*v.display_version))));
  if (v.build) {
    std::string build = persian_number(*v.build);
    // The revision appears only behind a build; alone it is dropped.
    if (v.ubr) build.append(".").append(persian_number(*v.ubr));
    parts.push_back(fill_slot(texts::windows_build, "{build}", build));
  }
  return join(parts, texts::comma);
}

std::string cpu_text(const CpuInfo& c) {
  std::vector<std::string> parts;
  parts.push_back(c.name ? bidi_isolated(*c.name)
                         : fill_slot(texts::cpu_of_vendor, "{vendor}", bidi_isolated(cpu_vendor_name(c.vendor))));
  if (c.cores) {
    // Equal counts show the cores alone: 4 and 4 reads as four cores, 8 and 16 as both.
    if (c.logical_processors && *c.logical_processors != *c.cores) {
      parts.push_back(fill_slot(fill_slot(texts::cpu_cores_threads, "{cores}", persian_number(*c.cores)), "{threads}",
                           persian_number(*c.logical_processors)));
    } else {
      parts.push_back(fill_slot(texts::cpu_cores, "{cores}", persian_number(*c.cores)));
    }
  } else if (c.logical_processors) {
    parts.push_back(fill_slot(texts::cpu_threads, "{threads}", persian_number(*c.logical_processors)));
  }
  return join(parts, texts::dash);
}

std::string disks_text(const std::vector<DiskInfo>& disks) {
  std::vector<std::string> parts;
  // The table fixes the order of the text whatever the order of the disks, and a kind with no
  // disks is skipped.
  const std::pair<DiskMedia, const char*> kinds[] = {
      {DiskMedia::SolidState, texts::disks_ssd},
      {DiskMedia::HardDisk, texts::disks_hdd},
      {DiskMedia::Other, texts::disks_other},
  };
  for (const auto& [media, pattern] : kinds) {
    if (const std::size_t n = count_media(disks, media); n > 0) parts.push_back(fill_slot(pattern, "{n}", persian_number(n)));
  }
  return join(parts, texts::and_word);
}

std::string gpu_text(const GpuAdapter& adapter) {
  std::string_view vendor;
  switch (adapter.vendor) {
    case GpuVendor::Nvidia: vendor = "NVIDIA"; break;
    case GpuVendor::Amd: vendor = "AMD"; break;
    case GpuVendor::Intel: vendor = "Intel"; break;
    case GpuVendor::Other: return bidi_isolated(adapter.name);
  }
  std::string text = adapter.name;
  text.append(" (").append(vendor).append(")");
  // Name and vendor are isolated together, so the brackets stay in the same run as the name.
  return bidi_isolated(text);
}

std::vector<SummaryLine> hardware_summary_lines(const DeviceProfile& p) {
  std::vector<SummaryLine> lines;
  if (p.cpu) lines.push_back({texts::label_cpu, cpu_text(*p.cpu)});
  if (p.ram_mb) lines.push_back({texts::label_ram, format_ram(*p.ram_mb)});
  if (!p.gpus.empty()) {
    std::vector<std::string> names;
    for (const GpuAdapter& adapter : p.gpus) names.push_back(gpu_text(adapter));
    lines.push_back({texts::label_gpu, join(names, texts::comma)});
  }
  if (!p.disks.empty()) lines.push_back({texts::label_disk, disks_text(p.disks)});
  if (p.windows) lines.push_back({texts::label_windows, windows_text(*p.windows)});
  // A battery adds no line, so a profile that knows only its battery also ends here.
  if (lines.empty()) lines.push_back({texts::label_hardware, texts::hardware_unread});
  return lines;
}

std::vector<DeviceRecommendation> device_recommendations(const DeviceProfile& p) {
  // The order is a contract: recommended_groups follows it, and the tests pick rows by position.
  return {islc_row(p), storage_row(p), gpu_windows_row(p), gpu_vendor_row(p), power_row(p), headroom_row(p)};
}

std::vector<std::string> recommended_groups(const DeviceProfile& p) {
  std::vector<std::string> groups;
  for (const DeviceRecommendation& row : device_recommendations(p)) {
    if (!row.recommended) continue;
    bool seen = false;
    // Two rows belong to the gpu group, so a group already listed is skipped. The first
    // recommended row decides its place.
    for (const std::string& group : groups) seen = seen || group == row.group;
    if (!seen) groups.push_back(row.group);
  }
  return groups;
}

}  // namespace tarvex::engine
