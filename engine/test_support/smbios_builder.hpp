#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarvex::testing {

// Builds SMBIOS tables of our own making, structure by structure, as the
// firmware lays them out: the formatted area, then its strings, each ended by
// a 0 byte, and one more 0 byte (or two when there are none).
class SmbiosBuilder {
 public:
  // A structure of `type` whose formatted area is `length` bytes long; the
  // bytes after the 4-byte header are zero unless `fields` sets them.
  SmbiosBuilder& structure(std::uint8_t type, std::uint8_t length, const std::vector<std::string>& strings = {},
                           const std::vector<std::pair<std::size_t, std::uint8_t>>& fields = {}) {
    std::vector<std::uint8_t> area(length, 0);
    area[0] = type;
    area[1] = length;
    area[2] = static_cast<std::uint8_t>(handle_ & 0xFF);
    area[3] = static_cast<std::uint8_t>(handle_ >> 8);
    ++handle_;
    for (const auto& [at, value] : fields) {
      if (at < area.size()) area[at] = value;
    }
    data_.insert(data_.end(), area.begin(), area.end());
    for (const std::string& s : strings) {
      data_.insert(data_.end(), s.begin(), s.end());
      data_.push_back(0);
    }
    if (strings.empty()) data_.push_back(0);
    data_.push_back(0);
    return *this;
  }

  // A memory device (type 17) of the given length; an empty text is no string.
  SmbiosBuilder& memory_device(const std::string& manufacturer, const std::string& part_number,
                               const std::string& locator, std::uint8_t length = 0x28) {
    std::vector<std::string> strings;
    const auto number = [&](const std::string& text) -> std::uint8_t {
      if (text.empty()) return 0;
      strings.push_back(text);
      return static_cast<std::uint8_t>(strings.size());
    };
    const std::uint8_t locator_n = number(locator);
    const std::uint8_t manufacturer_n = number(manufacturer);
    const std::uint8_t part_n = number(part_number);
    // 16 GB in the size field; the string numbers where the table keeps them.
    return structure(17, length, strings,
                     {{0x0C, 0x00}, {0x0D, 0x40}, {0x10, locator_n}, {0x17, manufacturer_n}, {0x1A, part_n}});
  }

  SmbiosBuilder& bios() { return structure(0, 0x18, {"Lumen Firmware", "1.20", "03/14/2025"}, {{4, 1}, {5, 2}, {8, 3}}); }
  SmbiosBuilder& end_of_table() { return structure(127, 4); }
  SmbiosBuilder& bytes(std::initializer_list<std::uint8_t> raw) {
    data_.insert(data_.end(), raw);
    return *this;
  }

  // The structures alone, as some firmware hands them out.
  std::vector<std::uint8_t> structures() const { return data_; }

  // The raw form: the 8-byte header (calling method, major 3, minor 6, DMI
  // revision, table length) before the structures.
  std::vector<std::uint8_t> raw() const {
    std::vector<std::uint8_t> out = {0, 3, 6, 0};
    const auto n = static_cast<std::uint32_t>(data_.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), data_.begin(), data_.end());
    return out;
  }

 private:
  std::vector<std::uint8_t> data_;
  std::uint16_t handle_ = 0;
};

}  // namespace tarvex::testing
