/*
 * Reads and changes registry values, power schemes, services, scheduled tasks and processes, and
 * reads hardware facts, through Win32, WMI and schtasks.exe. The methods keep no state between
 * calls: they open the handles or libraries they need and release them on return. Names that go to
 * the registry, services or tasks first pass through win32_text, and power scheme GUIDs through
 * windows_guid, so bad text is refused before the system is asked. Failures come back as an empty
 * optional, false or an empty list, without a reason. Service changes are asynchronous in Windows,
 * so those methods poll for the final state.
 */
#include "engine/tweaks/host/windows/windows_host.hpp"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/common/utf8.hpp"
#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"
#include "engine/tweaks/host/host_values.hpp"
#include "engine/tweaks/host/windows/power_api.hpp"
#include "engine/tweaks/host/windows/system_folder.hpp"
#include "engine/tweaks/host/windows/system_program.hpp"
#include "engine/tweaks/host/windows/win32_handles.hpp"
#include "engine/tweaks/host/windows/wmi_client.hpp"

namespace tarvex::engine {
namespace {

using Clock = std::chrono::steady_clock;
// The limit for one wait; with the poll interval below it allows roughly 100 queries. Starting a
// service that is still stopping can use two such waits.
constexpr auto k_service_wait = std::chrono::seconds(10);
constexpr auto k_service_poll = std::chrono::milliseconds(100);

// Text as Win32 takes it. Win32 reads a NUL as the end of the text, so a
// text holding one would name another key, value, service or task than the
// caller's: such text is refused rather than cut short.
std::optional<std::wstring> win32_text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  return to_wide(text);
}

// Every hive other than Hkcu maps to the machine hive. These are predefined handles, so they are
// never put into a RegKey, which would close them.
HKEY root_key(Hive hive) { return hive == Hive::Hkcu ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Opens the key, creating it and every missing key above it.
// The key is taken only on success: what a failed call leaves in its
// out-parameter is not documented.
RegKey create_key(Hive hive, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root_key(hive), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return RegKey();
  }
  return RegKey(key);
}

// Unlike create_key, this leaves a missing key missing and asks only for read access. The result
// is empty on failure, so callers test it before use.
RegKey open_key_for_reading(Hive hive, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root_key(hive), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return RegKey();
  return RegKey(key);
}

GUID to_windows_guid(const Guid& guid) {
  GUID out{};
  out.Data1 = guid.data1;
  out.Data2 = guid.data2;
  out.Data3 = guid.data3;
  // Data4 is a plain array of eight bytes, so it has no byte order to convert; the first three
  // fields are integers and are assigned by value.
  std::memcpy(out.Data4, guid.data4, sizeof(out.Data4));
  return out;
}

Guid from_windows_guid(const GUID& guid) {
  Guid out;
  out.data1 = guid.Data1;
  out.data2 = guid.Data2;
  out.data3 = guid.Data3;
  std::memcpy(out.data4, guid.Data4, sizeof(out.data4));
  return out;
}

// Lets the power methods reject malformed GUID text before they load the library.
std::optional<GUID> windows_guid(std::string_view text) {
  const std::optional<Guid> guid = parse_guid(text);
  if (!guid) return std::nullopt;
  return to_windows_guid(*guid);
}

SystemLibrary power_library() { return SystemLibrary::load(L"powrprof.dll"); }

// The scheme's friendly name; empty when it cannot be read.
std::string scheme_name(power_api::PowerReadFriendlyNameFn read_name, const GUID& scheme) {
  // The export may be missing; the scheme is then still listed, only without a name.
  if (!read_name) return {};
  DWORD size = 0;
  // With no buffer the call only reports the size in bytes. Its status is ignored because the size
  // check below decides.
  read_name(nullptr, &scheme, nullptr, nullptr, nullptr, &size);
  if (size == 0 || size > 4096) return {};
  std::vector<UCHAR> buffer(size, 0);
  // The name may change between the two calls, so the second reports its own size. The decoder
  // gets both the whole buffer and that reported size.
  DWORD reported = size;
  if (read_name(nullptr, &scheme, nullptr, nullptr, buffer.data(), &reported) != ERROR_SUCCESS) return {};
  return decode_friendly_name(std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()), reported);
}

class ServiceManager {
 public:
  // Connecting is all this handle is for; the rights to query, start or stop are asked for on the
  // service itself. Callers test the manager before they call `open`.
  ServiceManager() : manager_(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {}
  explicit operator bool() const { return static_cast<bool>(manager_); }
  ServiceHandle open(const std::wstring& name, DWORD access) const {
    return ServiceHandle(OpenServiceW(manager_.get(), name.c_str(), access));
  }

 private:
  ServiceHandle manager_;
};

// The service's current state (SERVICE_STOPPED, SERVICE_RUNNING, ...).
std::optional<DWORD> service_state(const std::wstring& name) {
  const ServiceManager manager;
  if (!manager) return std::nullopt;
  const ServiceHandle service = manager.open(name, SERVICE_QUERY_STATUS);
  if (!service) return std::nullopt;
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.get(), &status)) return std::nullopt;
  return status.dwCurrentState;
}

// Polls until `done` says the state is final (true or false) or the wait
// runs out (false). A failed query answers nothing to `done`.
template <class Done>
bool wait_for_service(const std::wstring& name, Done done) {
  const auto deadline = Clock::now() + k_service_wait;
  for (;;) {
    // The state is asked before the deadline is checked, so there is at least one query, and one
    // more after the last sleep. `done` returns an empty optional to keep waiting.
    if (const std::optional<bool> outcome = done(service_state(name))) return *outcome;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(k_service_poll);
  }
}

// Visits every entry of one process snapshot; none when it cannot be taken.
template <class Visit>
void walk_processes(Visit visit) {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof(entry);
  if (!Process32FirstW(snapshot.get(), &entry)) return;
  do {
    // The search stops at MAX_PATH, so a name that fills the array without a NUL is still bounded.
    const std::size_t length = std::find(entry.szExeFile, entry.szExeFile + MAX_PATH, L'\0') - entry.szExeFile;
    visit(entry.th32ProcessID, to_utf8(std::wstring_view(entry.szExeFile, length)));
  } while (Process32NextW(snapshot.get(), &entry));
}

UniqueHandle open_process(std::uint32_t pid, DWORD access) {
  // FALSE keeps the handle from being inherited by child processes.
  return UniqueHandle(OpenProcess(access, FALSE, pid));
}

// Has three outcomes: empty when the program could not be run, false for a nonzero exit code, true
// for zero. `output` is filled for both exit cases and left untouched when the run itself failed.
std::optional<bool> run_schtasks(const std::vector<std::wstring>& arguments, bool capture, std::string* output) {
  const std::optional<ProgramRun> run = run_system_program(L"schtasks.exe", arguments, capture);
  if (!run) return std::nullopt;
  if (output) *output = run->output;
  return run->exit_code == 0;
}

}  // namespace

// A failure to open or query the token counts as not elevated. The handle from GetCurrentProcess
// is a pseudo handle and needs no closing; the token does.
bool is_elevated() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  const UniqueHandle token(raw);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size)) return false;
  return elevation.TokenIsElevated != 0;
}

// The qualifier matters: without it the name would resolve to this member and call itself forever.
bool WindowsHost::is_elevated() { return engine::is_elevated(); }

std::optional<RegValue> WindowsHost::reg_read(Hive hive, std::string_view path, std::string_view name) {
  const std::optional<std::wstring> key_path = win32_text(path);
  const std::optional<std::wstring> value_name = win32_text(name);
  if (!key_path || !value_name) return std::nullopt;
  const RegKey key = open_key_for_reading(hive, *key_path);
  if (!key) return std::nullopt;
  // A first guess that spares small values a second call; the loop grows it when needed.
  std::vector<std::uint8_t> data(256);
  DWORD type = 0;
  for (;;) {
    // In and out parameter: the buffer's size goes in, the value's size comes out, so it is set
    // again on each pass.
    DWORD size = static_cast<DWORD>(data.size());
    const LSTATUS status = RegQueryValueExW(key.get(), value_name->c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_SUCCESS) {
      // Cuts the buffer to the bytes really stored, so the decoder does not see the unused rest.
      data.resize(size);
      break;
    }
    if (status != ERROR_MORE_DATA) return std::nullopt;
    // Takes the larger of the reported size and twice the old one, so the buffer grows on each
    // pass even if the value changes meanwhile. From 256 bytes, a value of 300 leads to 512 and
    // one of 700 to 700.
    data.resize(std::max<std::size_t>(size, data.size() * 2));
  }
  return decode_reg_data(type, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool WindowsHost::reg_write(Hive hive, std::string_view path, std::string_view name, const RegValue& value) {
  const std::optional<std::wstring> key_path = win32_text(path);
  const std::optional<std::wstring> value_name = win32_text(name);
  if (!key_path || !value_name) return false;
  const RegKey key = create_key(hive, *key_path);
  if (!key) return false;
  // The encoder supplies the registry type together with the bytes, so the two always belong to
  // the same value.
  const RegData data = encode_reg_value(value);
  // The call takes a 32-bit length; a larger size would be cut by the cast below.
  if (data.bytes.size() > MAXDWORD) return false;
  return RegSetValueExW(key.get(), value_name->c_str(), 0, data.type, reinterpret_cast<const BYTE*>(data.bytes.data()),
                        static_cast<DWORD>(data.bytes.size())) == ERROR_SUCCESS;
}

bool WindowsHost::reg_delete_value(Hive hive, std::string_view path, std::string_view name) {
  const std::optional<std::wstring> key_path = win32_text(path);
  const std::optional<std::wstring> value_name = win32_text(name);
  if (!key_path || !value_name) return false;
  const RegKey key = create_key(hive, *key_path);
  if (!key) return false;
  return RegDeleteValueW(key.get(), value_name->c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> WindowsHost::reg_subkeys(Hive hive, std::string_view path) {
  std::vector<std::string> names;
  const std::optional<std::wstring> key_path = win32_text(path);
  if (!key_path) return names;
  const RegKey key = open_key_for_reading(hive, *key_path);
  if (!key) return names;
  // A key name has at most 255 units.
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    // Goes in as the room including the NUL and comes out as the length without it. The call
    // overwrites it, so it is reset for each index.
    DWORD length = static_cast<DWORD>(std::size(name));
    const LSTATUS status = RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS) {
      // Only ERROR_MORE_DATA passes both branches: that one name is skipped and the loop goes on
      // with the next index.
      names.push_back(to_utf8(std::wstring_view(name, length)));
    } else if (status != ERROR_MORE_DATA) {
      // No more items, or the key went away meanwhile.
      break;
    }
  }
  return names;
}

std::vector<DiskInfo> WindowsHost::physical_disks() {
  const auto rows = wmi_query(L"root\\Microsoft\\Windows\\Storage",
                              L"SELECT DeviceId, FriendlyName, MediaType FROM MSFT_PhysicalDisk",
                              {L"DeviceId", L"FriendlyName", L"MediaType"});
  // A failed query looks the same to the caller as a machine without disks.
  if (!rows) return {};
  std::vector<DiskInfo> disks;
  for (const WmiRow& row : *rows) {
    // Rows that cannot be turned into a disk are left out, and the rest are still returned.
    if (std::optional<DiskInfo> disk = disk_from_row(row)) disks.push_back(std::move(*disk));
  }
  sort_disks(disks);
  return disks;
}

std::optional<std::string> WindowsHost::active_power_scheme() {
  // The library must outlive the function pointer taken from it, so it stays a local variable for
  // the whole call. If it did not load, `function` gives null, and one check covers both cases.
  const SystemLibrary library = power_library();
  const auto get_active = library.function<power_api::PowerGetActiveSchemeFn>(power_api::k_get_active_scheme);
  if (!get_active) return std::nullopt;
  // The call allocates the GUID itself and the caller has to release it with LocalFree, which the
  // buffer's destructor does on each return path.
  LocalBuffer<GUID> active;
  if (get_active(nullptr, active.put()) != ERROR_SUCCESS || !active.get()) return std::nullopt;
  return guid_text(from_windows_guid(*active.get()));
}

bool WindowsHost::set_active_power_scheme(std::string_view guid) {
  const std::optional<GUID> scheme = windows_guid(guid);
  if (!scheme) return false;
  const SystemLibrary library = power_library();
  const auto set_active = library.function<power_api::PowerSetActiveSchemeFn>(power_api::k_set_active_scheme);
  // The null check comes first, so a missing export gives false instead of a call through null.
  return set_active && set_active(nullptr, &*scheme) == ERROR_SUCCESS;
}

std::vector<PowerScheme> WindowsHost::power_schemes() {
  std::vector<PowerScheme> schemes;
  const SystemLibrary library = power_library();
  const auto enumerate = library.function<power_api::PowerEnumerateFn>(power_api::k_enumerate);
  if (!enumerate) return schemes;
  const auto read_name = library.function<power_api::PowerReadFriendlyNameFn>(power_api::k_read_friendly_name);
  // Schemes are asked for by index until the call stops succeeding; there is no count to ask for
  // first. The running out of items and an error both end the list, keeping what was found so far.
  for (ULONG index = 0;; ++index) {
    GUID scheme{};
    DWORD size = sizeof(scheme);
    if (enumerate(nullptr, nullptr, nullptr, power_api::k_access_scheme, index, reinterpret_cast<UCHAR*>(&scheme),
                  &size) != ERROR_SUCCESS ||
        size < sizeof(scheme)) {
      break;
    }
    schemes.push_back(PowerScheme{guid_text(from_windows_guid(scheme)), scheme_name(read_name, scheme)});
  }
  return schemes;
}

std::optional<std::string> WindowsHost::duplicate_power_scheme(std::string_view source_guid) {
  const std::optional<GUID> source = windows_guid(source_guid);
  if (!source) return std::nullopt;
  const SystemLibrary library = power_library();
  const auto duplicate = library.function<power_api::PowerDuplicateSchemeFn>(power_api::k_duplicate_scheme);
  if (!duplicate) return std::nullopt;
  // Starts as a null pointer, which tells the call to allocate room for the new scheme's GUID; the
  // buffer frees it afterwards.
  LocalBuffer<GUID> copy;
  if (duplicate(nullptr, &*source, copy.put()) != ERROR_SUCCESS || !copy.get()) return std::nullopt;
  return guid_text(from_windows_guid(*copy.get()));
}

bool WindowsHost::rename_power_scheme(std::string_view guid, std::string_view name) {
  const std::optional<GUID> scheme = windows_guid(guid);
  if (!scheme) return false;
  const SystemLibrary library = power_library();
  const auto write_name = library.function<power_api::PowerWriteFriendlyNameFn>(power_api::k_write_friendly_name);
  if (!write_name) return false;
  // The call wants the size in bytes, not characters: in UTF-16, `ab` with its NUL counts as 6.
  // The string is not const because the parameter is a mutable pointer.
  std::string bytes = utf16le_with_nul(name);
  if (bytes.size() > MAXDWORD) return false;
  return write_name(nullptr, &*scheme, nullptr, nullptr, reinterpret_cast<UCHAR*>(bytes.data()),
                    static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool WindowsHost::delete_power_scheme(std::string_view guid) {
  const std::optional<GUID> scheme = windows_guid(guid);
  if (!scheme) return false;
  const SystemLibrary library = power_library();
  const auto remove = library.function<power_api::PowerDeleteSchemeFn>(power_api::k_delete_scheme);
  return remove && remove(nullptr, &*scheme) == ERROR_SUCCESS;
}

bool WindowsHost::has_battery() {
  SYSTEM_POWER_STATUS status{};
  // If the power status cannot be read, the answer is that there is no battery.
  if (!GetSystemPowerStatus(&status)) return false;
  return battery_present_from_flag(status.BatteryFlag);
}

std::optional<bool> WindowsHost::service_running(std::string_view name) {
  const std::optional<std::wstring> service = win32_text(name);
  if (!service) return std::nullopt;
  const std::optional<DWORD> state = service_state(*service);
  if (!state) return std::nullopt;
  // Paused and pending states count as not running; only an unreadable state gives an empty
  // result.
  return *state == SERVICE_RUNNING;
}

// Returns true only once the service is seen stopped, not merely when the request was accepted.
bool WindowsHost::stop_service(std::string_view name) {
  const std::optional<std::wstring> service_name = win32_text(name);
  if (!service_name) return false;
  bool asked = false;
  {
    // The inner scope closes both handles before the wait, which opens its own for each query.
    const ServiceManager manager;
    if (!manager) return false;
    const ServiceHandle service = manager.open(*service_name, SERVICE_STOP);
    if (!service) return false;
    SERVICE_STATUS status{};
    asked = ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
  }
  // The request also fails for a service that is already stopped, and that is the result the
  // caller wanted, so the state decides.
  if (!asked) return service_state(*service_name) == std::optional<DWORD>(SERVICE_STOPPED);
  return wait_for_service(*service_name, [](std::optional<DWORD> state) -> std::optional<bool> {
    // Other states, and a failed query, keep the wait going until the deadline.
    if (state == std::optional<DWORD>(SERVICE_STOPPED)) return true;
    return std::nullopt;
  });
}

bool WindowsHost::start_service(std::string_view name) {
  const std::optional<std::wstring> service_name = win32_text(name);
  if (!service_name) return false;
  // A service that is still stopping cannot be started, so its stop is awaited first. If that
  // takes longer than the limit, no start is tried.
  if (service_state(*service_name) == std::optional<DWORD>(SERVICE_STOP_PENDING)) {
    const bool stopped = wait_for_service(*service_name, [](std::optional<DWORD> state) -> std::optional<bool> {
      if (state == std::optional<DWORD>(SERVICE_STOPPED)) return true;
      return std::nullopt;
    });
    if (!stopped) return false;
  }
  bool started = false;
  {
    const ServiceManager manager;
    if (!manager) return false;
    const ServiceHandle service = manager.open(*service_name, SERVICE_START);
    if (!service) return false;
    started = StartServiceW(service.get(), 0, nullptr);
  }
  // Starting fails for a service that already runs; this still counts as success.
  if (!started) return service_state(*service_name) == std::optional<DWORD>(SERVICE_RUNNING);
  return wait_for_service(*service_name, [](std::optional<DWORD> state) -> std::optional<bool> {
    if (state == std::optional<DWORD>(SERVICE_RUNNING)) return true;
    // Stopped after an accepted start means that the service ended again, so the wait gives up at
    // once instead of using its full time.
    if (state == std::optional<DWORD>(SERVICE_STOPPED)) return false;
    return std::nullopt;
  });
}

std::optional<bool> WindowsHost::task_enabled(std::string_view path) {
  const std::optional<std::wstring> task = win32_text(path);
  if (!task) return std::nullopt;
  std::string output;
  // Compared with an optional holding true, because a bare test would also accept false, a
  // finished run with a nonzero exit code. The XML form is used since its element names do not
  // follow the display language.
  if (run_schtasks({L"/Query", L"/TN", *task, L"/XML"}, true, &output) != std::optional<bool>(true)) {
    return std::nullopt;
  }
  return task_enabled_from_xml(output);
}

bool WindowsHost::set_task_enabled(std::string_view path, bool enabled) {
  const std::optional<std::wstring> task = win32_text(path);
  if (!task) return false;
  // Nothing reads the output of a change, so it goes to the null device and the exit code alone
  // decides.
  return run_schtasks({L"/Change", L"/TN", *task, enabled ? L"/ENABLE" : L"/DISABLE"}, false, nullptr) ==
         std::optional<bool>(true);
}

std::vector<std::uint32_t> WindowsHost::process_ids(std::string_view exe_name) {
  std::vector<std::uint32_t> ids;
  walk_processes([&](DWORD pid, const std::string& name) {
    // Several processes can share one image name, so all matches are collected; the comparison
    // ignores ASCII case.
    if (iequals_ascii(name, exe_name)) ids.push_back(pid);
  });
  // The snapshot promises no order by id; sorting gives the caller a stable one.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<std::string> WindowsHost::running_process_names() {
  std::vector<std::string> names;
  // One entry per process, so a name that runs three times appears three times.
  walk_processes([&](DWORD, std::string name) { names.push_back(std::move(name)); });
  return names;
}

bool WindowsHost::process_alive(std::uint32_t pid) {
  const UniqueHandle process = open_process(pid, PROCESS_QUERY_LIMITED_INFORMATION);
  if (!process) return false;
  DWORD code = 0;
  // A process object can outlast its process while someone holds a handle to it, so opening it is
  // not enough: the exit code must still be STILL_ACTIVE.
  return GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE;
}

std::optional<std::uint64_t> WindowsHost::process_affinity(std::uint32_t pid) {
  const UniqueHandle process = open_process(pid, PROCESS_QUERY_INFORMATION);
  if (!process) return std::nullopt;
  DWORD_PTR process_mask = 0;
  // The call requires this second mask, the processors the system has, but only the process's own
  // is returned. Each bit is one logical processor: 0x5 means processors 0 and 2.
  DWORD_PTR system_mask = 0;
  if (!GetProcessAffinityMask(process.get(), &process_mask, &system_mask)) return std::nullopt;
  return static_cast<std::uint64_t>(process_mask);
}

bool WindowsHost::set_process_affinity(std::uint32_t pid, std::uint64_t mask) {
  const UniqueHandle process = open_process(pid, PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION);
  // Windows refuses a mask that names processors the system does not have, and that shows up here
  // as false.
  return process && SetProcessAffinityMask(process.get(), static_cast<DWORD_PTR>(mask));
}

std::optional<PriorityClass> WindowsHost::process_priority(std::uint32_t pid) {
  const UniqueHandle process = open_process(pid, PROCESS_QUERY_INFORMATION);
  if (!process) return std::nullopt;
  // GetPriorityClass returns 0 on failure, and that value goes through the same conversion as a
  // real class.
  return priority_class_from_value(GetPriorityClass(process.get()));
}

bool WindowsHost::set_process_priority(std::uint32_t pid, PriorityClass priority) {
  const UniqueHandle process = open_process(pid, PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION);
  return process && SetPriorityClass(process.get(), priority_class_value(priority));
}

// Windows reuses process ids, so the id alone does not name a process for long. The image path
// together with the creation time tells a later process with the same id apart.
std::optional<ProcessIdentity> WindowsHost::process_identity(std::uint32_t pid) {
  const UniqueHandle process = open_process(pid, PROCESS_QUERY_LIMITED_INFORMATION);
  if (!process) return std::nullopt;
  // Long paths reach 32767 units; the size goes in as the buffer's and comes back as the text's.
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  if (!QueryFullProcessImageNameW(process.get(), 0, image.data(), &size)) return std::nullopt;
  image.resize(size);
  // GetProcessTimes requires all four out-parameters, though only the creation time is used.
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return std::nullopt;
  return ProcessIdentity{to_utf8(image),
                         (std::uint64_t{created.dwHighDateTime} << 32) | std::uint64_t{created.dwLowDateTime}};
}

std::optional<std::string> WindowsHost::windows_folder() {
  wchar_t folder[MAX_PATH + 1];
  // Gives the shared Windows folder even in a Terminal Services session, where
  // GetWindowsDirectoryW may give a folder private to the user.
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
  // On success the length excludes the NUL; when the buffer is too small it is the size needed,
  // which is above MAX_PATH and therefore refused.
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  return to_utf8(std::wstring_view(folder, length));
}

std::optional<CpuInfo> WindowsHost::cpu_info() {
  const auto rows =
      wmi_query(L"ROOT\\CIMV2", L"SELECT Name, Manufacturer, NumberOfCores, NumberOfLogicalProcessors FROM Win32_Processor",
                {L"Name", L"Manufacturer", L"NumberOfCores", L"NumberOfLogicalProcessors"});
  if (rows && !rows->empty()) {
    // Only the first processor row is used. If the query fails, has no rows or gives a row that
    // cannot be read, the registry below answers instead.
    if (std::optional<CpuInfo> info = cpu_info_from_wmi(rows->front())) return info;
  }
  return cpu_info_from_registry(reg_read(Hive::Hklm, k_cpu0_registry_path, "ProcessorNameString"),
                                reg_read(Hive::Hklm, k_cpu0_registry_path, "VendorIdentifier"),
                                reg_subkeys(Hive::Hklm, k_cpu_registry_path));
}

std::optional<std::uint64_t> WindowsHost::total_memory_mb() {
  MEMORYSTATUSEX status{};
  // The call fails unless the structure's size is filled in first.
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
  return memory_mb_from_bytes(status.ullTotalPhys);
}

}  // namespace tarvex::engine
