/*
 * Lists the HID interfaces present on a Windows machine, reads its raw SMBIOS table, and opens one
 * HID interface for reports that must end by a deadline. Enumeration turns each SetupAPI entry
 * into a UTF-8 path, opens it for reading and gathers what the HID library tells about it; a path
 * of that form is what opening for control takes. The opened port owns the device handle and one
 * event that its reads and writes share, so it carries one transfer at a time. Failures shrink the
 * answer: an interface is skipped, a table comes back empty, and only opening reports an error
 * text.
 */
#include "engine/lighting/windows/windows_lighting.hpp"

#include <windows.h>

#include <setupapi.h>

// Some SDKs' HID headers declare their functions without C linkage.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>

#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::engine {
namespace {

// GUID_DEVINTERFACE_HID.
constexpr GUID k_hid_interface_class = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
// 'RSMB', the raw SMBIOS provider, with R in the most significant byte.
constexpr DWORD k_raw_smbios_provider = 0x52534D42;
// Counted in bytes, as HidD_GetProductString wants it; with 2-byte wchar_t the buffer holds 128
// units.
constexpr std::size_t k_product_string_bytes = 256;

// Sole owner of a SetupAPI device list. Copying is deleted because two owners would destroy the
// same list twice.
class DeviceInfoSet {
 public:
  explicit DeviceInfoSet(HDEVINFO set) : set_(set) {}
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
  ~DeviceInfoSet() {
    if (*this) SetupDiDestroyDeviceInfoList(set_);
  }
  // SetupDiGetClassDevsW reports failure as INVALID_HANDLE_VALUE, not null, so both values count
  // as no set, here and in the destructor.
  explicit operator bool() const { return set_ != INVALID_HANDLE_VALUE && set_ != nullptr; }
  HDEVINFO get() const { return set_; }

 private:
  HDEVINFO set_;
};

// Owns the parsed report description of one device. A failed query leaves it null, which callers
// must check through get() before asking for capabilities.
class PreparsedData {
 public:
  explicit PreparsedData(HANDLE device) {
    if (!HidD_GetPreparsedData(device, &data_)) data_ = nullptr;
  }
  PreparsedData(const PreparsedData&) = delete;
  PreparsedData& operator=(const PreparsedData&) = delete;
  ~PreparsedData() {
    if (data_) HidD_FreePreparsedData(data_);
  }
  PHIDP_PREPARSED_DATA get() const { return data_; }

 private:
  PHIDP_PREPARSED_DATA data_ = nullptr;
};

// The text of UTF-16 units up to the first NUL, never past `units`.
std::string bounded_text(const wchar_t* text, std::size_t units) {
  // Without a NUL, find returns the end of the range and the whole buffer becomes the text. With
  // units = 4 and the content a, b, NUL, x, the result is "ab".
  const wchar_t* end = std::find(text, text + units, L'\0');
  return to_utf8(std::wstring_view(text, static_cast<std::size_t>(end - text)));
}

// The DevicePath of one interface; empty when its detail cannot be read.
std::string interface_path(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& interface) {
  // This first call has no buffer and is expected to fail; it is made only for the size in bytes
  // that it leaves in `required`.
  DWORD required = 0;
  SetupDiGetDeviceInterfaceDetailW(set, &interface, nullptr, 0, &required, nullptr);
  constexpr std::size_t path_at = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
  // Covers a size query that left 0, and keeps the subtraction `required - path_at` below from
  // wrapping around.
  if (required <= path_at) return {};
  // Whole wchar_t units, aligned for the structure.
  std::vector<wchar_t> buffer((required + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  // SetupAPI wants the size of the fixed structure here, not that of the buffer, which goes
  // separately as `required`.
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!SetupDiGetDeviceInterfaceDetailW(set, &interface, detail, required, nullptr, nullptr)) return {};
  // Only the bytes after the path's offset can hold text: with required = 204 and the path at 4,
  // at most 100 units are searched.
  return bounded_text(detail->DevicePath, (required - path_at) / sizeof(wchar_t));
}

// Each query stands alone. One that fails leaves its fields as a new HidDeviceInfo has them, and
// the interface is still returned with its path.
HidDeviceInfo read_interface(HANDLE device, std::string path) {
  HidDeviceInfo info;
  info.path = std::move(path);
  HIDD_ATTRIBUTES attributes{};
  // The HID library checks Size, so it has to be set before the call.
  attributes.Size = sizeof attributes;
  if (HidD_GetAttributes(device, &attributes)) {
    info.vendor_id = attributes.VendorID;
    info.product_id = attributes.ProductID;
  }
  wchar_t product[k_product_string_bytes / sizeof(wchar_t)] = {};
  if (HidD_GetProductString(device, product, sizeof product)) info.product_name = bounded_text(product, std::size(product));
  const PreparsedData preparsed(device);
  HIDP_CAPS caps{};
  // HidP_GetCaps returns an NTSTATUS whose success code is not 0, so the sign decides: negative
  // values are errors.
  if (preparsed.get() && HidP_GetCaps(preparsed.get(), &caps) >= 0) {
    info.usage = caps.Usage;
    info.usage_page = caps.UsagePage;
    info.input_report_length = caps.InputReportByteLength;
    info.output_report_length = caps.OutputReportByteLength;
  }
  return info;
}

// Rounds down to whole milliseconds, so 0.9 ms left gives 0, which makes the wait a mere poll. A
// passed deadline is clamped to 0 because -1 cast to DWORD would equal INFINITE.
DWORD milliseconds_until(IoDeadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() <= 0 ? 0 : static_cast<DWORD>(left.count());
}

// The control interface, opened for overlapped transfers. A transfer that is
// still pending at its deadline is cancelled and waited for, so the buffer
// and the handle are free again when the call returns.
class WindowsControlPort final : public HidControlPort {
 public:
  WindowsControlPort(UniqueHandle device, UniqueHandle event) : device_(std::move(device)), event_(std::move(event)) {}

  ReportIo write_report(const HidReport& frame, IoDeadline deadline) override {
    // The copy has to outlive the write. It does, because transfer returns only after the
    // operation has ended or failed to start.
    HidReport buffer = frame;
    return transfer(deadline, [&](OVERLAPPED& overlapped) {
      return WriteFile(device_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped);
    });
  }

  ReportIo read_report(HidReport& reply, IoDeadline deadline) override {
    return transfer(deadline, [&](OVERLAPPED& overlapped) {
      return ReadFile(device_.get(), reply.data(), static_cast<DWORD>(reply.size()), nullptr, &overlapped);
    });
  }

 private:
  // Runs one overlapped operation to its end. `start` issues the read or write with the given
  // OVERLAPPED and returns the Win32 result; the waiting, cancelling and mapping to ReportIo are
  // the same for both directions.
  template <class Start>
  ReportIo transfer(IoDeadline deadline, Start start) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event_.get();
    // The event is manual-reset and stays signalled after an earlier transfer, so each transfer
    // begins by clearing it.
    ResetEvent(event_.get());
    // ERROR_IO_PENDING is the normal answer of an overlapped call. An operation that finishes at
    // once also signals the event, so it takes the same path through the wait.
    if (!start(overlapped) && GetLastError() != ERROR_IO_PENDING) return ReportIo::failed;
    DWORD bytes = 0;
    if (WaitForSingleObject(event_.get(), milliseconds_until(deadline)) == WAIT_OBJECT_0) {
      return GetOverlappedResult(device_.get(), &overlapped, &bytes, FALSE) ? ReportIo::done : ReportIo::failed;
    }
    // Only requests the cancellation, and only of this transfer. The OVERLAPPED and the buffer
    // belong to the system until the blocking call below returns; leaving earlier would let it
    // write into a dead stack frame.
    CancelIoEx(device_.get(), &overlapped);
    // Completes at once after the cancellation, or with the late transfer.
    const bool finished = GetOverlappedResult(device_.get(), &overlapped, &bytes, TRUE);
    // A transfer that completed just before the cancellation took hold still counts as done, so
    // its report is not lost. Any failure at this point is told as a timeout.
    return finished ? ReportIo::done : ReportIo::timed_out;
  }

  UniqueHandle device_;
  // Shared by reads and writes, so two transfers must not overlap on one port.
  UniqueHandle event_;
};

}  // namespace

std::vector<HidDeviceInfo> WindowsLighting::enumerate_hid_interfaces() {
  std::vector<HidDeviceInfo> out;
  const DeviceInfoSet set(
      SetupDiGetClassDevsW(&k_hid_interface_class, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  // A list that cannot be obtained looks the same to the caller as a machine without HID
  // interfaces.
  if (!set) return out;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA interface{};
    interface.cbSize = sizeof interface;
    // The index runs until SetupAPI has no further entry; any other error ends the walk too and
    // keeps what was found so far.
    if (!SetupDiEnumDeviceInterfaces(set.get(), nullptr, &k_hid_interface_class, index, &interface)) break;
    std::string path = interface_path(set.get(), interface);
    if (path.empty()) continue;
    // Read access with full sharing, and no overlapped flag, since only synchronous queries
    // follow. Interfaces that refuse such an open, as keyboards and mice that Windows holds for
    // itself do, are left out of the list.
    const UniqueHandle device(CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!device) continue;
    out.push_back(read_interface(device.get(), std::move(path)));
  }
  return out;
}

std::vector<std::uint8_t> WindowsLighting::smbios_table() {
  // Asked without a buffer, the call returns the size needed; the second call fetches the bytes.
  const UINT size = GetSystemFirmwareTable(k_raw_smbios_provider, 0, nullptr, 0);
  if (size == 0) return {};
  std::vector<std::uint8_t> table(size, 0);
  const UINT read = GetSystemFirmwareTable(k_raw_smbios_provider, 0, table.data(), size);
  // Returns an empty table on failure, not the zero-filled buffer.
  if (read == 0) return {};
  // A table that grew between the calls is not read past the buffer.
  table.resize(std::min(read, size));
  return table;
}

// Opens for both directions, since the port writes queries and reads replies, and with the
// overlapped flag that its transfers depend on.
Result<std::unique_ptr<HidControlPort>> WindowsLighting::open_control_interface(std::string_view path) {
  UniqueHandle device(CreateFileW(to_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
  if (!device) return Error{open_failed_text(GetLastError())};
  // Manual-reset and unsignalled at first, as transfer expects. If it cannot be created, the
  // device handle is closed on return.
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return Error{open_failed_text(GetLastError())};
  return std::unique_ptr<HidControlPort>(std::make_unique<WindowsControlPort>(std::move(device), std::move(event)));
}

}  // namespace tarvex::engine
