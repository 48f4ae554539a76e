/*
 * Runs WindowsHost against the live system and checks its answers by reading back, by asking Win32
 * directly or by comparing with known values. Registry tests work under a key named after this
 * process, and process tests start this executable again as an idle child, told apart by an
 * environment variable. Both helpers clean up in their destructors, so a failed assertion leaves
 * nothing running or stored. Tests that depend on Wine's own answers skip themselves elsewhere.
 * Several tests pass text with an embedded NUL or a malformed GUID, where the host has to refuse
 * before Windows sees a shortened or different target.
 */
#include "engine/tweaks/host/windows/windows_host.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/common/environment.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

// Well formed, so when a call given this text fails, the GUID parser is not the reason.
constexpr std::string_view k_balanced = "381b4222-f694-41f0-9685-ff5bb260df2e";

// Wine's ntdll.dll exports wine_get_version and the one in Windows does not, so finding the export
// is the test.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A key of its own under HKCU for one test, removed with everything in it.
class TestKey {
 public:
  // The process id keeps test runs going on at the same time apart. Pids are reused, so whatever
  // an aborted run left under the same path is deleted first. The key itself is not created here;
  // the first write does that.
  TestKey() : path_("Software\\TarvexHostTest\\" + std::to_string(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(path_).c_str());
  }
  ~TestKey() { RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(path_).c_str()); }
  const std::string& path() const { return path_; }
  std::string sub(std::string_view name) const { return path_ + "\\" + std::string(name); }

  // Stores raw data of any type, as another program could have left it.
  void set_raw(const std::string& name, DWORD type, std::string_view bytes) const {
    HKEY key = nullptr;
    // A failed ASSERT returns from set_raw only, not from the calling test, and it needs a void
    // function.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(path_).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, to_wide(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

 private:
  std::string path_;
};

// Copies the units as they lie in memory, which is little-endian on Windows, two bytes each. No
// terminator is added. A bare literal ends at its first NUL, so text with NULs inside must come as
// a view with an explicit length.
std::string utf16le(std::u16string_view units) {
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

TEST(WindowsHostRegistry, RawTypesReadAsTheProgramKnowsThem) {
  const TestKey key;
  struct Row {
    const char* name;
    DWORD type;
    std::string bytes;
    std::optional<RegValue> expected;
  };
  // The byte strings carry explicit lengths because many hold NULs. Bytes 04 03 02 01 read
  // little-endian give 0x01020304, while 00 00 01 00 read big-endian give 256. A dword of three
  // bytes is refused rather than padded. In the multi row the five units a, NUL, b, NUL, NUL
  // become "a\nb": separators turn into newlines and the end marks vanish. The long row takes
  // 40000 bytes, more than a small fixed buffer would hold.
  const Row rows[] = {
      {"dword", REG_DWORD, std::string("\x04\x03\x02\x01", 4), RegValue::dword(0x01020304)},
      {"big endian", REG_DWORD_BIG_ENDIAN, std::string("\x00\x00\x01\x00", 4), RegValue::dword(256)},
      {"short dword", REG_DWORD, std::string("\x01\x02\x03", 3), std::nullopt},
      {"qword", REG_QWORD, std::string(8, '\x01'), std::nullopt},
      {"binary", REG_BINARY, std::string("\x01\x02", 2), std::nullopt},
      {"expand", REG_EXPAND_SZ, utf16le(u"%SystemRoot%\\x\0"), RegValue::sz("%SystemRoot%\\x")},
      {"multi", REG_MULTI_SZ, utf16le(std::u16string_view(u"a\0b\0\0", 5)), RegValue::sz("a\nb")},
      {"unterminated", REG_SZ, utf16le(u"abc"), RegValue::sz("abc")},
      {"long", REG_SZ, utf16le(std::u16string(20000, u'x')), RegValue::sz(std::string(20000, 'x'))},
  };
  WindowsHost host;
  for (const Row& row : rows) {
    key.set_raw(row.name, row.type, row.bytes);
    EXPECT_EQ(host.reg_read(Hive::Hkcu, key.path(), row.name), row.expected) << row.name;
  }
  // A missing value and a missing key give the same empty answer.
  EXPECT_EQ(host.reg_read(Hive::Hkcu, key.path(), "missing"), std::nullopt);
  EXPECT_EQ(host.reg_read(Hive::Hkcu, key.sub("missing key"), "dword"), std::nullopt);
}

TEST(WindowsHostRegistry, WritesReadBackAndDeletes) {
  const TestKey key;
  WindowsHost host;
  // Two levels that do not exist yet, so the first write has to create both. Listing the test key
  // later shows only "a", since subkeys are direct children.
  const std::string path = key.sub("a\\b");
  ASSERT_TRUE(host.reg_write(Hive::Hkcu, path, "Number", RegValue::dword(0xFFFFFFFF)));
  ASSERT_TRUE(host.reg_write(Hive::Hkcu, path, "Text", RegValue::sz("بازی روان")));
  // Written as "Number" and read as "number": value names ignore case.
  EXPECT_EQ(host.reg_read(Hive::Hkcu, path, "number"), RegValue::dword(0xFFFFFFFF));
  EXPECT_EQ(host.reg_read(Hive::Hkcu, path, "Text"), RegValue::sz("بازی روان"));
  EXPECT_EQ(host.reg_subkeys(Hive::Hkcu, key.path()), std::vector<std::string>{"a"});

  EXPECT_TRUE(host.reg_delete_value(Hive::Hkcu, path, "Number"));
  EXPECT_FALSE(host.reg_delete_value(Hive::Hkcu, path, "Number"));
  EXPECT_EQ(host.reg_read(Hive::Hkcu, path, "Number"), std::nullopt);

  // Deleting under a missing key leaves that key behind, empty.
  EXPECT_FALSE(host.reg_delete_value(Hive::Hkcu, key.sub("created"), "x"));
  std::vector<std::string> subkeys = host.reg_subkeys(Hive::Hkcu, key.path());
  // Sorted so that the comparison does not depend on the order of enumeration.
  std::sort(subkeys.begin(), subkeys.end());
  EXPECT_EQ(subkeys, (std::vector<std::string>{"a", "created"}));
  EXPECT_TRUE(host.reg_subkeys(Hive::Hkcu, key.sub("missing")).empty());
}

// Win32 would end the text at a NUL and touch another value than asked.
TEST(WindowsHostRegistry, TextWithANulIsRefused) {
  const TestKey key;
  WindowsHost host;
  // Five letters, the NUL and six more letters make 12. Without the length the string would end at
  // "Value" and test nothing.
  const std::string name("Value\0Hidden", 12);
  EXPECT_FALSE(host.reg_write(Hive::Hkcu, key.path(), name, RegValue::dword(1)));
  EXPECT_EQ(host.reg_read(Hive::Hkcu, key.path(), "Value"), std::nullopt);
  // Cut at the NUL, this path would be the test key itself and the write would succeed there.
  EXPECT_FALSE(host.reg_write(Hive::Hkcu, key.path() + std::string("\0x", 2), "Value", RegValue::dword(1)));
  EXPECT_TRUE(host.reg_subkeys(Hive::Hkcu, key.path()).empty());
  // From here on "Value" exists, so a read or delete that stopped at the NUL would hit it. The
  // last read shows that it survived.
  ASSERT_TRUE(host.reg_write(Hive::Hkcu, key.path(), "Value", RegValue::dword(1)));
  EXPECT_EQ(host.reg_read(Hive::Hkcu, key.path(), name), std::nullopt);
  EXPECT_FALSE(host.reg_delete_value(Hive::Hkcu, key.path(), name));
  EXPECT_EQ(host.reg_read(Hive::Hkcu, key.path(), "Value"), RegValue::dword(1));
}

constexpr const char* k_sleeper_env = "TARVEX_HOST_TEST_SLEEPER";

// Runs only as the child of the process tests.
TEST(WindowsHostChild, SleepsUntilKilled) {
  if (!environment_variable(k_sleeper_env)) GTEST_SKIP() << "helper process of the process tests";
  // Bounds the child's life: if the parent dies without killing it, it ends by itself after two
  // minutes.
  Sleep(120000);
}

// This test executable again, idle until killed: a process of our own.
class SleepingChild {
 public:
  SleepingChild() {
    // The child gets its copy of the environment in CreateProcessW, so the variable must be set by
    // then and is not needed after the constructor.
    testing::ScopedEnv env(k_sleeper_env, "1");
    wchar_t self[MAX_PATH * 4];
    // A failure here or below leaves the object empty, which tests detect through operator bool.
    if (GetModuleFileNameW(nullptr, self, MAX_PATH * 4) == 0) return;
    // The quotes keep a path with spaces in one argument. CreateProcessW may write into the
    // command line, so it gets a mutable buffer.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WindowsHostChild.SleepsUntilKilled";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return;
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    pid_ = info.dwProcessId;
  }
  ~SleepingChild() { kill(); }
  std::uint32_t pid() const { return pid_; }
  explicit operator bool() const { return static_cast<bool>(process_); }
  // Returns only once the process has ended, so a check right after it cannot race with the
  // termination. The handle stays open, which keeps the pid from being reused, and a second call
  // does no harm.
  void kill() {
    if (!process_) return;
    TerminateProcess(process_.get(), 137);
    WaitForSingleObject(process_.get(), INFINITE);
  }
  void close() { process_.reset(); }

 private:
  UniqueHandle process_;
  std::uint32_t pid_ = 0;
};

std::string own_exe_name() {
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring_view path(self, length);
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // taken.
  return to_utf8(path.substr(path.find_last_of(L"\\/") + 1));
}

TEST(WindowsHostProcesses, IdsAndNamesOfRunningProcesses) {
  SleepingChild child;
  ASSERT_TRUE(child);
  WindowsHost host;
  const std::string name = own_exe_name();
  std::string upper = name;
  // Changes ASCII letters only, to show that the lookup ignores their case.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; });

  const std::vector<std::uint32_t> ids = host.process_ids(upper);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_NE(std::find(ids.begin(), ids.end(), child.pid()), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), GetCurrentProcessId()), ids.end());
  // A name short of its first letter and one with a letter too many both find nothing: the whole
  // name must match.
  EXPECT_TRUE(host.process_ids(name.substr(1)).empty());
  EXPECT_TRUE(host.process_ids(name + "x").empty());

  // Both of us appear: the list keeps duplicates.
  const std::vector<std::string> names = host.running_process_names();
  EXPECT_GE(std::count_if(names.begin(), names.end(), [&](const std::string& n) { return iequals_ascii(n, name); }),
            2);
}

TEST(WindowsHostProcesses, IdentityOfAChild) {
  WindowsHost host;
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  const std::string own_image = to_utf8(std::wstring_view(self, length));

  SleepingChild first;
  ASSERT_TRUE(first);
  const std::optional<ProcessIdentity> identity = host.process_identity(first.pid());
  ASSERT_TRUE(identity);
  EXPECT_TRUE(iequals_ascii(identity->image, own_image)) << identity->image << " / " << own_image;
  EXPECT_NE(identity->created, 0u);
  EXPECT_EQ(host.process_identity(first.pid()), identity) << "the same process reads the same";

  // The system clock may advance in steps of about 16 ms, so without the pause both children could
  // carry the same creation time.
  Sleep(20);
  SleepingChild second;
  ASSERT_TRUE(second);
  const std::optional<ProcessIdentity> later = host.process_identity(second.pid());
  ASSERT_TRUE(later);
  EXPECT_GT(later->created, identity->created);

  EXPECT_EQ(host.process_identity(0xFFFFFFF0u), std::nullopt);

  const std::optional<std::string> folder = host.windows_folder();
  ASSERT_TRUE(folder);
  // Skips the drive letter, which differs between machines: "C:\Windows" is compared as
  // ":\Windows".
  EXPECT_TRUE(iequals_ascii(folder->substr(1), ":\\windows")) << *folder;
}

TEST(WindowsHostProcesses, PriorityAndAffinityOfAChild) {
  SleepingChild child;
  ASSERT_TRUE(child);
  WindowsHost host;
  EXPECT_TRUE(host.process_alive(child.pid()));
  // Creation flags of 0 give normal priority unless the parent itself runs at idle or below
  // normal, so this relies on how the tests were started.
  EXPECT_EQ(host.process_priority(child.pid()), PriorityClass::Normal);
  // Normal comes last, so it is also tested as a change, from High back to the starting class.
  for (const PriorityClass priority : {PriorityClass::Idle, PriorityClass::BelowNormal, PriorityClass::AboveNormal,
                                       PriorityClass::High, PriorityClass::Normal}) {
    EXPECT_TRUE(host.set_process_priority(child.pid(), priority)) << static_cast<int>(priority);
    EXPECT_EQ(host.process_priority(child.pid()), priority) << static_cast<int>(priority);
  }

  const std::optional<std::uint64_t> mask = host.process_affinity(child.pid());
  ASSERT_TRUE(mask);
  ASSERT_NE(*mask, 0u);
  // Isolates the lowest set bit. For a mask of 1100 the complement plus one ends in 0100, and the
  // AND leaves 0100. The result is a single processor the child may already use, so setting it is
  // valid.
  const std::uint64_t lowest = *mask & (~*mask + 1);
  EXPECT_TRUE(host.set_process_affinity(child.pid(), lowest));
  EXPECT_EQ(host.process_affinity(child.pid()), lowest);
  EXPECT_FALSE(host.set_process_affinity(child.pid(), 0));
  EXPECT_TRUE(host.set_process_affinity(child.pid(), *mask));
  EXPECT_EQ(host.process_affinity(child.pid()), *mask);

  child.kill();
  // The child's handle is still open, so its process object still exists. The host has to notice
  // that the process has exited, not merely that its pid can be opened.
  EXPECT_FALSE(host.process_alive(child.pid()));
}

TEST(WindowsHostProcesses, ProcessesThatCannotBeOpened) {
  WindowsHost host;
  // Pid 0 is the idle process, which Windows does not let anyone open; the other is a number no
  // process is expected to have.
  for (const std::uint32_t pid : {0u, 0xFFFFFFF0u}) {
    EXPECT_FALSE(host.process_alive(pid));
    EXPECT_EQ(host.process_priority(pid), std::nullopt);
    EXPECT_EQ(host.process_affinity(pid), std::nullopt);
    EXPECT_FALSE(host.set_process_priority(pid, PriorityClass::High));
    EXPECT_FALSE(host.set_process_affinity(pid, 1));
  }
}

// Wine's own print spooler: a real service that starts and stops. Stopping
// needs the elevation that Wine always grants; the service is left as found.
TEST(WindowsHostServices, SpoolerStartsAndStops) {
  WindowsHost host;
  const std::optional<bool> was_running = host.service_running("Spooler");
  // Must hold before going on, because the value is dereferenced below to restore the service.
  ASSERT_TRUE(was_running);
  EXPECT_TRUE(host.start_service("Spooler"));
  EXPECT_EQ(host.service_running("spooler"), true);
  // Starting a running service and stopping a stopped one both succeed, since the wanted state
  // already holds.
  EXPECT_TRUE(host.start_service("Spooler"));
  EXPECT_TRUE(host.stop_service("Spooler"));
  EXPECT_EQ(host.service_running("Spooler"), false);
  EXPECT_TRUE(host.stop_service("Spooler"));
  if (*was_running) {
    EXPECT_TRUE(host.start_service("Spooler"));
  }
  EXPECT_EQ(host.service_running("Spooler"), was_running);
}

TEST(WindowsHostServices, MissingServices) {
  WindowsHost host;
  // The second name is "Spooler", a NUL and "x", nine characters. Cut at the NUL it would name a
  // real service, and stop_service would stop it.
  for (const std::string_view name : {std::string_view("TarvexNoSuchService"), std::string_view("Spooler\0x", 9)}) {
    EXPECT_EQ(host.service_running(name), std::nullopt);
    EXPECT_FALSE(host.stop_service(name));
    EXPECT_FALSE(host.start_service(name));
  }
}

// Wine's schtasks.exe exits with 0 and prints nothing for /Query, which
// reads as a task without an Enabled element: enabled. /Change fails.
TEST(WindowsHostTasks, WineSchtasksAnswers) {
  if (!under_wine()) GTEST_SKIP() << "checks Wine's schtasks.exe";
  WindowsHost host;
  EXPECT_EQ(host.task_enabled("\\Microsoft\\Windows\\Tarvex No Such Task"), true);
  EXPECT_FALSE(host.set_task_enabled("\\Microsoft\\Windows\\Tarvex No Such Task", false));
  // Wine's schtasks.exe reads as enabled even for a task that does not exist, so an empty answer
  // shows that the host refused the text itself.
  EXPECT_EQ(host.task_enabled(std::string("\\Task\0 /Change", 14)), std::nullopt);
  EXPECT_FALSE(host.set_task_enabled(std::string("\\Task\0x", 7), true));
}

// Wine answers ERROR_CALL_NOT_IMPLEMENTED to the power-scheme calls and does
// not export the duplicate, rename and delete calls at all.
TEST(WindowsHostPower, WineLacksPowerSchemes) {
  if (!under_wine()) GTEST_SKIP() << "checks Wine's missing power schemes";
  WindowsHost host;
  EXPECT_EQ(host.active_power_scheme(), std::nullopt);
  EXPECT_TRUE(host.power_schemes().empty());
  EXPECT_EQ(host.duplicate_power_scheme(k_balanced), std::nullopt);
  EXPECT_FALSE(host.rename_power_scheme(k_balanced, "Tarvex"));
  EXPECT_FALSE(host.delete_power_scheme(k_balanced));
}

// Wine's PowerSetActiveScheme accepts every scheme, so what reaches it
// answers true and what the GUID parser refuses answers false.
TEST(WindowsHostPower, SetActiveSchemeParsesTheGuidFirst) {
  if (!under_wine()) GTEST_SKIP() << "relies on Wine's accepting PowerSetActiveScheme";
  WindowsHost host;
  // Surrounding spaces and capital letters are accepted, braces are not.
  EXPECT_TRUE(host.set_active_power_scheme(" 381B4222-F694-41F0-9685-FF5BB260DF2E "));
  EXPECT_FALSE(host.set_active_power_scheme("{381b4222-f694-41f0-9685-ff5bb260df2e}"));
}

TEST(WindowsHostPower, TextThatIsNoGuidNeverReachesWindows) {
  WindowsHost host;
  // Needs no check for Wine, since these calls must fail before they reach the system. The braced
  // text holds a real scheme's GUID, so on Windows a more lenient parser would act on that scheme.
  for (const std::string_view text : {std::string_view("{381b4222-f694-41f0-9685-ff5bb260df2e}"),
                                      std::string_view("381b4222-f694-41f0-9685"), std::string_view("")}) {
    EXPECT_FALSE(host.set_active_power_scheme(text)) << text;
    EXPECT_EQ(host.duplicate_power_scheme(text), std::nullopt) << text;
    EXPECT_FALSE(host.rename_power_scheme(text, "x")) << text;
    EXPECT_FALSE(host.delete_power_scheme(text)) << text;
  }
}

TEST(WindowsHostMachine, ProcessorFromWmi) {
  const std::optional<CpuInfo> info = WindowsHost().cpu_info();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->name);
  EXPECT_TRUE(info->cores);
  // Asserted rather than expected, because the next line dereferences it.
  ASSERT_TRUE(info->logical_processors);
  EXPECT_GE(*info->logical_processors, 1u);
  EXPECT_NE(info->vendor, CpuVendor::Undetermined);
}

TEST(WindowsHostMachine, PhysicalDisksNeedTheStorageNamespace) {
  if (!under_wine()) GTEST_SKIP() << "Wine has no MSFT_PhysicalDisk";
  EXPECT_TRUE(WindowsHost().physical_disks().empty());
}

TEST(WindowsHostMachine, MemoryAndElevation) {
  WindowsHost host;
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  // Whole mebibytes, rounded down: 8589934592 bytes give 8192. Installed memory does not change
  // between the two calls, so the comparison can be exact.
  EXPECT_EQ(host.total_memory_mb(), status.ullTotalPhys / 1048576);
  EXPECT_GT(host.total_memory_mb().value_or(0), 0u);

  EXPECT_EQ(host.is_elevated(), is_elevated());
  if (under_wine()) {
    EXPECT_TRUE(is_elevated());
  }
}

// One stateless host serves every thread at once: each call brings its own
// COM apartment, keys and handles. Concurrent WMI queries once crashed
// Wine's provider.
TEST(WindowsHostMachine, OneHostServesManyThreads) {
  WindowsHost host;
  // These answers, taken before any other thread runs, are what the threads compare theirs with.
  const std::optional<CpuInfo> processor = host.cpu_info();
  const std::optional<RegValue> name = host.reg_read(Hive::Hklm, k_cpu0_registry_path, "ProcessorNameString");
  const std::uint32_t self = GetCurrentProcessId();
  const std::string exe_name = own_exe_name();
  std::vector<std::thread> threads;
  // The threads only count mismatches, and the expectations run on the main thread after the
  // joins. The lambdas capture these locals by reference, so the joins must come before the
  // function ends.
  std::atomic<int> processor_mismatches{0};
  std::atomic<int> registry_mismatches{0};
  std::atomic<int> process_mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        if (host.cpu_info() != processor) ++processor_mismatches;
        if (host.reg_read(Hive::Hklm, k_cpu0_registry_path, "ProcessorNameString") != name) ++registry_mismatches;
        const std::vector<std::uint32_t> ids = host.process_ids(exe_name);
        // This process runs throughout the test, so a list without its pid is wrong, whatever else
        // starts or ends meanwhile.
        if (std::find(ids.begin(), ids.end(), self) == ids.end()) ++process_mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(processor_mismatches.load(), 0);
  EXPECT_EQ(registry_mismatches.load(), 0);
  EXPECT_EQ(process_mismatches.load(), 0);
}

}  // namespace
}  // namespace tarvex::engine
