// start_service and stop_service against services of our own: this test
// executable registered as a service that takes its time to start or stop,
// or that gives up while starting. Creating services needs the elevation
// that Wine always grants.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "engine/common/windows/win_text.hpp"
#include "engine/tweaks/host/windows/win32_handles.hpp"
#include "engine/tweaks/host/windows/windows_host.hpp"

namespace tarvex::engine {
namespace {

constexpr wchar_t k_mode_flag[] = L"--tarvex-test-service=";

// The helper's mode from its command line: "slow" starts and stops in
// steps, "gives-up" stops again while still starting.
std::wstring service_mode() {
  const std::wstring_view line = GetCommandLineW();
  const std::size_t at = line.find(k_mode_flag);
  if (at == std::wstring_view::npos) return {};
  const std::wstring_view rest = line.substr(at + std::size(k_mode_flag) - 1);
  return std::wstring(rest.substr(0, rest.find_first_of(L" \"")));
}

SERVICE_STATUS_HANDLE g_status_handle = nullptr;
HANDLE g_stop_requested = nullptr;

void report(DWORD state, DWORD exit_code = NO_ERROR) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWin32ExitCode = exit_code;
  status.dwWaitHint = 5000;
  SetServiceStatus(g_status_handle, &status);
}

DWORD WINAPI control_handler(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP) {
    report(SERVICE_STOP_PENDING);
    SetEvent(g_stop_requested);
  }
  return NO_ERROR;
}

void WINAPI service_main(DWORD, LPWSTR*) {
  g_status_handle = RegisterServiceCtrlHandlerExW(L"", control_handler, nullptr);
  if (!g_status_handle) return;
  report(SERVICE_START_PENDING);
  Sleep(700);
  if (service_mode() == L"gives-up") {
    report(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR);
    return;
  }
  report(SERVICE_RUNNING);
  WaitForSingleObject(g_stop_requested, 60000);
  Sleep(700);
  report(SERVICE_STOPPED);
}

// Runs only when the service manager starts this executable as a service.
TEST(WindowsHostServiceChild, RunsAsService) {
  if (service_mode().empty()) GTEST_SKIP() << "helper process of the service tests";
  g_stop_requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  wchar_t name[] = L"";
  const SERVICE_TABLE_ENTRYW table[] = {{name, service_main}, {nullptr, nullptr}};
  StartServiceCtrlDispatcherW(table);
}

// One service of ours for one test, deleted afterwards.
class TestService {
 public:
  explicit TestService(const std::wstring& mode)
      : name_("TarvexTestService" + to_utf8(mode) + std::to_string(GetCurrentProcessId())) {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) return;
    wchar_t self[MAX_PATH * 4];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH * 4) == 0) return;
    const std::wstring command = L"\"" + std::wstring(self) +
                                 L"\" --gtest_filter=WindowsHostServiceChild.RunsAsService " + k_mode_flag + mode;
    service_.reset(CreateServiceW(manager.get(), to_wide(name_).c_str(), to_wide(name_).c_str(), SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                  command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  }
  ~TestService() {
    if (!service_) return;
    SERVICE_STATUS status{};
    ControlService(service_.get(), SERVICE_CONTROL_STOP, &status);
    DeleteService(service_.get());
  }
  explicit operator bool() const { return static_cast<bool>(service_); }
  const std::string& name() const { return name_; }
  // Asks the service to stop without waiting for it.
  bool begin_stop() const {
    SERVICE_STATUS status{};
    return ControlService(service_.get(), SERVICE_CONTROL_STOP, &status);
  }

 private:
  std::string name_;
  ServiceHandle service_;
};

TEST(WindowsHostServices, WaitsForASlowServiceToStartAndStop) {
  const TestService service(L"slow");
  ASSERT_TRUE(service);
  WindowsHost host;
  EXPECT_EQ(host.service_running(service.name()), false);
  EXPECT_TRUE(host.start_service(service.name()));
  EXPECT_EQ(host.service_running(service.name()), true);
  EXPECT_TRUE(host.stop_service(service.name()));
  EXPECT_EQ(host.service_running(service.name()), false);

  // A start while the service is still stopping waits out the stop first.
  ASSERT_TRUE(host.start_service(service.name()));
  ASSERT_TRUE(service.begin_stop());
  EXPECT_TRUE(host.start_service(service.name()));
  EXPECT_EQ(host.service_running(service.name()), true);
  EXPECT_TRUE(host.stop_service(service.name()));
}

TEST(WindowsHostServices, ServiceThatStopsWhileStartingIsNotRunning) {
  const TestService service(L"gives-up");
  ASSERT_TRUE(service);
  WindowsHost host;
  EXPECT_FALSE(host.start_service(service.name()));
  EXPECT_EQ(host.service_running(service.name()), false);
}

}  // namespace
}  // namespace tarvex::engine
