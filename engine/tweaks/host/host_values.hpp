#pragma once

// The platform-free halves of the host operations: how raw registry data,
// WMI properties, schtasks output and power-scheme names become the host's
// value types. WindowsHost and SimHost both decode through these, so the two
// agree byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// Windows error codes that both hosts answer.
inline constexpr std::uint32_t k_error_file_not_found = 2;
inline constexpr std::uint32_t k_error_access_denied = 5;
inline constexpr std::uint32_t k_error_service_disabled = 1058;

// Registry value type codes, with the numbers Windows gives them.
inline constexpr std::uint32_t k_reg_none = 0;
inline constexpr std::uint32_t k_reg_sz = 1;
inline constexpr std::uint32_t k_reg_expand_sz = 2;
inline constexpr std::uint32_t k_reg_binary = 3;
inline constexpr std::uint32_t k_reg_dword = 4;
inline constexpr std::uint32_t k_reg_dword_big_endian = 5;
inline constexpr std::uint32_t k_reg_link = 6;
inline constexpr std::uint32_t k_reg_multi_sz = 7;
inline constexpr std::uint32_t k_reg_qword = 11;

// A registry value as stored: its type code and raw data bytes.
struct RegData {
  std::uint32_t type = k_reg_none;
  std::string bytes;
  bool operator==(const RegData&) const = default;
};

// REG_DWORD and REG_DWORD_BIG_ENDIAN of exactly 4 bytes give a Dword; REG_SZ,
// REG_EXPAND_SZ and REG_MULTI_SZ give Sz of the UTF-16LE data with trailing
// NULs removed (a MULTI_SZ's inner NULs become line feeds, environment
// references stay unexpanded); anything else is nothing.
std::optional<RegValue> decode_reg_data(std::uint32_t type, std::string_view bytes);

// How reg_write stores a value: REG_DWORD as 4 little-endian bytes, REG_SZ as
// UTF-16LE with one terminating NUL.
RegData encode_reg_value(const RegValue& value);

// UTF-16LE bytes of the text followed by one NUL unit (2 x (units + 1) bytes).
std::string utf16le_with_nul(std::string_view text);

// Decodes little-endian UTF-16 (an odd last byte is ignored; unpaired
// surrogates become U+FFFD) and drops every trailing NUL character.
std::string decode_utf16le(std::string_view bytes);

// Surrounding Unicode white space removed.
std::string_view trim_white_space(std::string_view text);

// WMI property values, reduced to what the conversions distinguish. `Other`
// covers arrays, objects, dates and every other variant kind.
struct WmiAbsent {
  bool operator==(const WmiAbsent&) const = default;
};
struct WmiNull {
  bool operator==(const WmiNull&) const = default;
};
struct WmiOther {
  bool operator==(const WmiOther&) const = default;
};
using WmiValue = std::variant<WmiAbsent, WmiNull, bool, std::int64_t, std::uint64_t, double, std::string, WmiOther>;

// One result row: property name and value. Names match ignoring ASCII case,
// as WMI's do; a name not in the row reads as WmiAbsent.
using WmiRow = std::vector<std::pair<std::string, WmiValue>>;
const WmiValue& wmi_property(const WmiRow& row, std::string_view name);

// A trimmed non-empty string, or a non-negative integer as decimal text.
std::optional<std::string> wmi_text(const WmiValue& value);

// An unsigned integer, a non-negative signed one, or a string that is wholly
// a decimal integer fitting 64 bits (one leading "+" allowed).
std::optional<std::uint64_t> wmi_number(const WmiValue& value);

// MediaType of MSFT_PhysicalDisk: 4 solid state, 3 hard disk, else Other.
DiskMedia disk_media_of(std::optional<std::uint64_t> media_type);

// A row of "SELECT DeviceId, FriendlyName, MediaType FROM MSFT_PhysicalDisk":
// FriendlyName, else "Disk " + DeviceId; nothing without either.
std::optional<DiskInfo> disk_from_row(const WmiRow& row);

// Stable sort by name in byte order.
void sort_disks(std::vector<DiskInfo>& disks);

// Evaluates the output of "schtasks /Query /TN path /XML" that exited with 0:
// false exactly when the task's settings hold <Enabled>false</Enabled>,
// ignoring white space and ASCII case.
bool task_enabled_from_xml(std::string_view output);

// The friendly name from PowerReadFriendlyName's buffer: the smaller of the
// reported size and the buffer, rounded down to even, as UTF-16LE without
// trailing NULs.
std::string decode_friendly_name(std::string_view buffer, std::uint64_t reported_size);

// cpu_info from the first Win32_Processor row (Name, Manufacturer,
// NumberOfCores, NumberOfLogicalProcessors); nothing when the row holds none
// of name, cores and logical processors, so the caller turns to the registry.
std::optional<CpuInfo> cpu_info_from_wmi(const WmiRow& row);

// cpu_info's registry way: ProcessorNameString and VendorIdentifier under
// HKLM "HARDWARE\DESCRIPTION\System\CentralProcessor\0" as reg_read answered
// them, and the subkey names of "...\CentralProcessor". Cores stay missing.
std::optional<CpuInfo> cpu_info_from_registry(const std::optional<RegValue>& name,
                                              const std::optional<RegValue>& vendor_identifier,
                                              const std::vector<std::string>& processor_subkeys);

inline constexpr std::string_view k_cpu_registry_path = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor";
inline constexpr std::string_view k_cpu0_registry_path = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// Windows priority class values (IDLE_PRIORITY_CLASS, ...) and back.
std::uint32_t priority_class_value(PriorityClass priority);
std::optional<PriorityClass> priority_class_from_value(std::uint32_t value);

// GetSystemPowerStatus's BatteryFlag: 128 (no battery) and 255 (unknown) are false.
bool battery_present_from_flag(std::uint8_t battery_flag);

// GlobalMemoryStatusEx's ullTotalPhys in whole MiB; 0 bytes is nothing.
std::optional<std::uint64_t> memory_mb_from_bytes(std::uint64_t total_bytes);

}  // namespace tarvex::engine
