/*
 * Walks a raw SMBIOS table and collects the memory devices in it. Each step reads a structure's
 * type and length, gathers the strings that follow its formatted area, and moves on to where that
 * string set ends. The formatted area stores only string numbers, so the set must be read before a
 * module can be filled in.
 */
#include "engine/lighting/smbios_memory.hpp"

#include <algorithm>
#include <string_view>

#include "engine/common/utf8.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

constexpr std::uint8_t k_memory_device = 17;
constexpr std::uint8_t k_end_of_table = 127;
// The last field read is the byte at 0x1A, which is 26, so 27 bytes is the shortest structure that
// contains it.
constexpr std::size_t k_memory_device_min_length = 27;
constexpr std::size_t k_locator_at = 0x10;
constexpr std::size_t k_manufacturer_at = 0x17;
constexpr std::size_t k_part_number_at = 0x1A;
constexpr std::size_t k_raw_header_bytes = 8;

// Little-endian. The caller makes sure that four bytes exist at `at`; the 64-bit result lets the
// header size be added without wrapping.
std::uint64_t le32_at(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint64_t>(data[at]) | static_cast<std::uint64_t>(data[at + 1]) << 8 |
         static_cast<std::uint64_t>(data[at + 2]) << 16 | static_cast<std::uint64_t>(data[at + 3]) << 24;
}

// Where the first structure starts: after the raw form's header (used version,
// revisions, table length) when the bytes read as one, else at 0.
std::size_t first_structure(std::span<const std::uint8_t> data) {
  const std::uint64_t n = data.size();
  if (n < 9) return 0;
  const std::uint64_t table_length = le32_at(data, 4);
  // With 108 bytes and a stored length of 100, the sum fits exactly and the walk starts at 8.
  if (table_length + k_raw_header_bytes == n) return k_raw_header_bytes;
  if (data[0] > 1) return 0;
  // A structure is at least 4 bytes long, so a second byte below 4 cannot be a structure's length.
  // Extra bytes after the table are accepted in that case.
  if (data[1] < 4 && table_length + k_raw_header_bytes < n) return k_raw_header_bytes;
  return 0;
}

std::string text_of(std::span<const std::uint8_t> bytes) {
  return sanitize_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct StringSet {
  std::vector<std::string> strings;  // number 1 at index 0
  std::size_t next = 0;              // the offset of the structure after it

  // String number `n` of the structure; 0 and numbers beyond the set are empty.
  std::string operator[](std::uint8_t n) const { return n == 0 || n > strings.size() ? std::string() : strings[n - 1]; }
};

// The strings that follow a structure's formatted area, which ends at `end`.
StringSet read_string_set(std::span<const std::uint8_t> data, std::size_t end) {
  const std::size_t n = data.size();
  StringSet set;
  // Two zeros directly after the formatted area mean a structure without strings.
  if (end + 1 < n && data[end] == 0 && data[end + 1] == 0) {
    set.next = end + 2;
    return set;
  }
  std::size_t at = end;
  while (true) {
    if (at >= n) {
      set.next = at;
      return set;
    }
    // For "Ab", 0, "C", 0, 0 the loop stores "Ab" and "C", and the fifth byte ends the set.
    const auto zero = std::find(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(), std::uint8_t{0});
    const auto stop = static_cast<std::size_t>(zero - data.begin());
    set.strings.push_back(text_of(data.subspan(at, stop - at)));
    // A text cut off by the end of the data is kept as far as it goes.
    if (stop >= n) {
      set.next = n;
      return set;
    }
    at = stop + 1;
    if (at < n && data[at] == 0) {
      set.next = at + 1;
      return set;
    }
  }
}

bool blank(const std::string& text) { return trim_white_space(text).empty(); }

}  // namespace

std::vector<MemoryModule> memory_modules_from_smbios(std::span<const std::uint8_t> data) {
  std::vector<MemoryModule> modules;
  const std::size_t n = data.size();
  std::size_t offset = first_structure(data);
  while (offset + 4 <= n) {
    const std::uint8_t type = data[offset];
    const std::size_t length = data[offset + 1];
    // A length below 4 would not even cover the structure's own header.
    if (length < 4 || offset + length > n) break;
    const std::size_t end = offset + length;
    const StringSet strings = read_string_set(data, end);
    if (type == k_memory_device && length >= k_memory_device_min_length) {
      MemoryModule module{strings[data[offset + k_manufacturer_at]], strings[data[offset + k_part_number_at]],
                          strings[data[offset + k_locator_at]]};
      // An entry whose three texts are all blank is dropped, so it takes up no index in the list.
      if (!blank(module.manufacturer) || !blank(module.part_number) || !blank(module.locator)) {
        modules.push_back(std::move(module));
      }
    }
    // Bytes after the end marker are not read as structures.
    if (type == k_end_of_table) break;
    offset = std::max(strings.next, end);
  }
  return modules;
}

std::vector<MemoryModule> read_memory_modules(LightingPlatform& platform) {
  const std::vector<std::uint8_t> table = platform.smbios_table();
  return memory_modules_from_smbios(table);
}

}  // namespace tarvex::engine
