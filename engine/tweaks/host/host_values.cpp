/*
 * Turns raw Windows answers, such as registry bytes, WMI rows, task XML and numeric flags, into
 * the engine's value types and back. The functions call no system interface and keep no changing
 * state, so they can be tested on any platform. WMI rows pass through wmi_property, then wmi_text
 * or wmi_number, before a disk or processor is built from them. Input that cannot be understood
 * mostly becomes nothing, while vendor, media and task state fall back to a default.
 */
#include "engine/tweaks/host/host_values.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/common/utf8.hpp"

namespace tarvex::engine {
namespace {

// The code points with Unicode's White_Space property. The zero-width space U+200B is not among
// them.
bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Length of the white-space character starting at `i` of valid UTF-8, or 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  if (lead < 0x80) return is_white_space(lead) ? 1 : 0;
  // Two bytes: C2 A0 gives (2 << 6) | 0x20 = 0xA0, the no-break space, so the answer is 2.
  if ((lead & 0xE0) == 0xC0 && i + 1 < s.size()) {
    const char32_t cp = (char32_t(lead & 0x1F) << 6) | (b(i + 1) & 0x3F);
    return is_white_space(cp) ? 2 : 0;
  }
  if ((lead & 0xF0) == 0xE0 && i + 2 < s.size()) {
    const char32_t cp = (char32_t(lead & 0x0F) << 12) | (char32_t(b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    return is_white_space(cp) ? 3 : 0;
  }
  // Reached by four-byte characters, stray continuation bytes and cut-off sequences. No white
  // space lies above U+3000, so longer forms need no decoding.
  return 0;
}

// Start of the UTF-8 character that ends at `end` (exclusive).
std::size_t char_start_before(std::string_view s, std::size_t end) {
  // Needs `end` of at least 1; the loop steps back over continuation bytes, which have the form
  // 10xxxxxx.
  std::size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Accepts one leading '+' and any number of leading zeros; the limit is on the value, not the
// length. `max` must be at least 15, or max - digit would wrap.
std::optional<std::uint64_t> parse_hex(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Tests before multiplying, so nothing overflows. With max 0xFFFF, 0xFFF followed by F passes,
    // as (0xFFFF - 15) / 16 is 0xFFF; one more digit is refused.
    if (value > (max - digit) / 16) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

std::optional<std::uint64_t> parse_decimal_u64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Same test in base 10: 18446744073709551615 is accepted, the same number ending in 6 is not.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A missing value, a number and blank text all count as no text.
std::optional<std::string> registry_text(const std::optional<RegValue>& value) {
  if (!value || !value->is_sz()) return std::nullopt;
  const std::string_view trimmed = trim_white_space(value->as_sz());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The first text decides if it names a known vendor; an unknown one lets the second have its say.
// With neither text the answer is Other, not Undetermined.
CpuVendor decide_vendor(const std::optional<std::string>& first, const std::optional<std::string>& second) {
  if (first) {
    const CpuVendor vendor = cpu_vendor_of(*first);
    if (vendor != CpuVendor::Other) return vendor;
  }
  if (second) return cpu_vendor_of(*second);
  return CpuVendor::Other;
}

// Too large a number is dropped rather than cut: 4294967295 passes, 4294967296 gives nothing.
std::optional<std::uint32_t> below_2_32(std::optional<std::uint64_t> n) {
  if (!n || *n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

}  // namespace

// An odd last byte is ignored. All trailing NULs go, whether or not the data was terminated, but
// inner ones stay, which decode_reg_data needs to separate the strings of a multi-string value.
std::string decode_utf16le(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  return utf16_to_utf8(units);
}

std::optional<RegValue> decode_reg_data(std::uint32_t type, std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  // Bytes are joined by shifts, so the result does not depend on the machine's byte order. A DWORD
  // of any other length ends up as nothing.
  if (type == k_reg_dword && bytes.size() == 4) {
    return RegValue::dword(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
  }
  if (type == k_reg_dword_big_endian && bytes.size() == 4) {
    return RegValue::dword((byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3));
  }
  if (type == k_reg_sz || type == k_reg_expand_sz || type == k_reg_multi_sz) {
    std::string text = decode_utf16le(bytes);
    // The closing NULs are already stripped, so only separators turn into line breaks: "a", NUL,
    // "b", NUL, NUL becomes "a\nb".
    if (type == k_reg_multi_sz) std::replace(text.begin(), text.end(), '\0', '\n');
    return RegValue::sz(std::move(text));
  }
  return std::nullopt;
}

std::string utf16le_with_nul(std::string_view text) {
  std::u16string units = utf8_to_utf16(text);
  // Registry strings are stored with their terminator, so empty text still yields two bytes.
  units.push_back(u'\0');
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Writes only REG_DWORD or REG_SZ. An expandable or multi-string value that came in through
// decode_reg_data goes back out as plain REG_SZ.
RegData encode_reg_value(const RegValue& value) {
  if (value.is_dword()) {
    const std::uint32_t v = value.as_dword();
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    return RegData{k_reg_dword, std::move(bytes)};
  }
  return RegData{k_reg_sz, utf16le_with_nul(value.as_sz())};
}

// The result points into `text`, which must outlive it. Text made up of white space alone gives an
// empty view.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = white_space_at(text, begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = char_start_before(text, end);
    // The length must match exactly, so stray continuation bytes after a space are not trimmed
    // with it; the first test keeps the scan from crossing `begin`.
    if (start < begin || white_space_at(text, start) != end - start) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// Takes five groups parted by dashes, with outer white space but no braces. The first three are
// judged by value, so "1" reads as 00000001.
std::optional<Guid> parse_guid(std::string_view text) {
  text = trim_white_space(text);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = text.find('-', start);
    parts.push_back(text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  if (parts.size() != 5) return std::nullopt;
  const auto d1 = parse_hex(parts[0], 0xFFFFFFFFu);
  const auto d2 = parse_hex(parts[1], 0xFFFFu);
  const auto d3 = parse_hex(parts[2], 0xFFFFu);
  if (!d1 || !d2 || !d3) return std::nullopt;
  // The last two groups are joined and only their total of 16 characters is checked, normally 4 +
  // 12; each pair then gives one byte.
  const std::string tail = std::string(parts[3]) + std::string(parts[4]);
  if (tail.size() != 16) return std::nullopt;
  Guid guid;
  guid.data1 = static_cast<std::uint32_t>(*d1);
  guid.data2 = static_cast<std::uint16_t>(*d2);
  guid.data3 = static_cast<std::uint16_t>(*d3);
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string_view pair = std::string_view(tail).substr(i * 2, 2);
    // parse_hex would skip the sign and read "+5" as 5, so it is refused here.
    if (pair.front() == '+') return std::nullopt;
    const auto b = parse_hex(pair, 0xFF);
    if (!b) return std::nullopt;
    guid.data4[i] = static_cast<std::uint8_t>(*b);
  }
  return guid;
}

std::string guid_text(const Guid& guid) {
  // The text takes 36 characters and a NUL.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(guid.data1), static_cast<unsigned>(guid.data2),
                static_cast<unsigned>(guid.data3), guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
                guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
  return buffer;
}

// Looks for the names anywhere in the text, ignoring ASCII case. Intel is tried first and wins if
// both occur.
CpuVendor cpu_vendor_of(std::string_view text) {
  const std::string lower = ascii_lower(text);
  if (lower.find("intel") != std::string::npos) return CpuVendor::Intel;
  for (const char* amd : {"amd", "ryzen", "advanced micro"}) {
    if (lower.find(amd) != std::string::npos) return CpuVendor::Amd;
  }
  return CpuVendor::Other;
}

// The first matching key wins. The reference points into `row`, so it must not outlive it; a
// missing property gives one shared absent value instead.
const WmiValue& wmi_property(const WmiRow& row, std::string_view name) {
  static const WmiValue absent = WmiAbsent{};
  for (const auto& [key, value] : row) {
    if (iequals_ascii(key, name)) return value;
  }
  return absent;
}

std::optional<std::string> wmi_text(const WmiValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) {
    const std::string_view trimmed = trim_white_space(*s);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  }
  if (const auto* u = std::get_if<std::uint64_t>(&value)) return std::to_string(*u);
  // A negative number gives no text, just as wmi_number gives no number for it.
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    if (*i >= 0) return std::to_string(*i);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> wmi_number(const WmiValue& value) {
  if (const auto* u = std::get_if<std::uint64_t>(&value)) return *u;
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    if (*i >= 0) return static_cast<std::uint64_t>(*i);
  }
  // WMI delivers 64-bit integers as strings, so digits are accepted too. They are not trimmed: "
  // 5" gives nothing.
  if (const auto* s = std::get_if<std::string>(&value)) return parse_decimal_u64(*s);
  return std::nullopt;
}

DiskMedia disk_media_of(std::optional<std::uint64_t> media_type) {
  // An empty optional equals no number, so an unread media type falls through to Other.
  if (media_type == 4u) return DiskMedia::SolidState;
  if (media_type == 3u) return DiskMedia::HardDisk;
  return DiskMedia::Other;
}

std::optional<DiskInfo> disk_from_row(const WmiRow& row) {
  std::optional<std::string> name = wmi_text(wmi_property(row, "FriendlyName"));
  // Without a usable friendly name the id makes one, such as "Disk 0"; a row with neither is
  // dropped.
  if (!name) {
    const std::optional<std::string> id = wmi_text(wmi_property(row, "DeviceId"));
    if (!id) return std::nullopt;
    name = "Disk " + *id;
  }
  std::optional<std::uint64_t> media = wmi_number(wmi_property(row, "MediaType"));
  // The property is 16 bits wide, so anything larger is treated as unread.
  if (media && *media >= 65536) media.reset();
  return DiskInfo{std::move(*name), disk_media_of(media)};
}

void sort_disks(std::vector<DiskInfo>& disks) {
  // Names compare byte by byte, so "Disk 10" comes before "Disk 2"; disks of equal name keep their
  // order.
  std::stable_sort(disks.begin(), disks.end(), [](const DiskInfo& a, const DiskInfo& b) { return a.name < b.name; });
}

// Removes all white space and lower-cases ASCII letters, so "<Enabled> False </Enabled>" still
// matches the search at the end. Only an explicit false disables: output without the element, even
// empty output, counts as enabled.
bool task_enabled_from_xml(std::string_view output) {
  const std::string clean = sanitize_utf8(output);
  std::string text;
  text.reserve(clean.size());
  for (std::size_t i = 0; i < clean.size();) {
    const std::size_t n = white_space_at(clean, i);
    if (n > 0) {
      i += n;
      continue;
    }
    char c = clean[i++];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    text.push_back(c);
  }
  std::string_view searched = text;
  const std::size_t open = text.find("<settings>");
  const std::size_t close = text.find("</settings>");
  // Triggers carry Enabled elements of their own, so the search is narrowed to the settings
  // section when there is one; otherwise it covers the whole text.
  if (open != std::string::npos && close != std::string::npos && open < close) {
    searched = std::string_view(text).substr(open, close - open);
  }
  return searched.find("<enabled>false</enabled>") == std::string_view::npos;
}

std::string decode_friendly_name(std::string_view buffer, std::uint64_t reported_size) {
  // The reported size is in bytes and may exceed the buffer, so it is capped, then made even to
  // keep whole UTF-16 units: 7 becomes 6.
  std::uint64_t size = std::min<std::uint64_t>(reported_size, buffer.size());
  size &= ~std::uint64_t{1};
  return decode_utf16le(buffer.substr(0, static_cast<std::size_t>(size)));
}

std::optional<CpuInfo> cpu_info_from_wmi(const WmiRow& row) {
  CpuInfo info;
  info.name = wmi_text(wmi_property(row, "Name"));
  const std::optional<std::string> manufacturer = wmi_text(wmi_property(row, "Manufacturer"));
  info.cores = below_2_32(wmi_number(wmi_property(row, "NumberOfCores")));
  info.logical_processors = below_2_32(wmi_number(wmi_property(row, "NumberOfLogicalProcessors")));
  // A manufacturer alone is not enough for an answer here, unlike the vendor text in the registry
  // variant.
  if (!info.name && !info.cores && !info.logical_processors) return std::nullopt;
  info.vendor = decide_vendor(manufacturer, info.name);
  return info;
}

std::optional<CpuInfo> cpu_info_from_registry(const std::optional<RegValue>& name,
                                              const std::optional<RegValue>& vendor_identifier,
                                              const std::vector<std::string>& processor_subkeys) {
  CpuInfo info;
  info.name = registry_text(name);
  const std::optional<std::string> vendor_text = registry_text(vendor_identifier);
  std::uint32_t numbered = 0;
  for (const std::string& subkey : processor_subkeys) {
    // Each key named in digits alone is one logical processor: "0" to "3" count as 4. The number
    // of cores is left empty.
    if (!subkey.empty() && std::all_of(subkey.begin(), subkey.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      ++numbered;
    }
  }
  // No numbered key means unknown, not zero processors.
  if (numbered >= 1) info.logical_processors = numbered;
  if (!info.name && !info.logical_processors && !vendor_text) return std::nullopt;
  info.vendor = decide_vendor(vendor_text, info.name);
  return info;
}

// The Win32 priority class constants. They do not rise with priority (Normal is 0x20, Idle 0x40),
// so they must not be compared by size. A value outside the enum is treated as Normal.
std::uint32_t priority_class_value(PriorityClass priority) {
  switch (priority) {
    case PriorityClass::Idle: return 0x40;
    case PriorityClass::BelowNormal: return 0x4000;
    case PriorityClass::Normal: return 0x20;
    case PriorityClass::AboveNormal: return 0x8000;
    case PriorityClass::High: return 0x80;
    case PriorityClass::Realtime: return 0x100;
  }
  return 0x20;
}

// Searches through priority_class_value, so both directions share one table; an unknown number
// gives nothing.
std::optional<PriorityClass> priority_class_from_value(std::uint32_t value) {
  for (const PriorityClass p : {PriorityClass::Idle, PriorityClass::BelowNormal, PriorityClass::Normal,
                                PriorityClass::AboveNormal, PriorityClass::High, PriorityClass::Realtime}) {
    if (priority_class_value(p) == value) return p;
  }
  return std::nullopt;
}

// In Windows' battery flag 128 means no system battery and 255 an unknown state; both count as
// none.
bool battery_present_from_flag(std::uint8_t battery_flag) { return battery_flag != 128 && battery_flag != 255; }

std::optional<std::uint64_t> memory_mb_from_bytes(std::uint64_t total_bytes) {
  if (total_bytes == 0) return std::nullopt;
  // Rounds down to whole units of 1048576 bytes: 17179869184 bytes give 16384. Zero bytes counts
  // as a failed reading.
  return total_bytes / 1048576;
}

}  // namespace tarvex::engine
