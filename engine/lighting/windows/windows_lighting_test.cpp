/*
 * Runs the Windows lighting code against the real system and against named pipes that play the
 * controller. The first tests accept whatever hardware the machine has and check only what must
 * hold anywhere. The pipe tests open a pipe by name just as a device path would be opened, then
 * check that reads and writes end by their deadlines and that repeated unanswered queries leave no
 * thread running. A pipe instance must be listening before the port or the probe opens its name.
 */
#include "engine/lighting/windows/windows_lighting.hpp"

#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/common/windows/unique_handle.hpp"
#include "engine/lighting/controller_probe.hpp"
#include "engine/lighting/rgb_status.hpp"
#include "engine/lighting/smbios_memory.hpp"
#include "engine/test_support/windows/under_wine.hpp"

namespace tarvex::engine {
namespace {

using namespace std::chrono_literals;

// Hardware differs between machines, so the findings are printed, not compared. The fixed demands
// are that no listed interface lacks a path and that, under Wine, any device found is memory.
TEST(WindowsLighting, EnumerationAndFirmwareTableAnswer) {
  WindowsLighting lighting;
  const std::vector<HidDeviceInfo> interfaces = lighting.enumerate_hid_interfaces();
  for (const HidDeviceInfo& i : interfaces) {
    EXPECT_FALSE(i.path.empty());
    std::printf("HID %04X:%04X usage %04X:%04X %s\n", i.vendor_id, i.product_id, i.usage_page, i.usage, i.path.c_str());
  }
  const std::vector<std::uint8_t> table = lighting.smbios_table();
  std::printf("SMBIOS table of %zu bytes, %zu memory modules\n", table.size(), memory_modules_from_smbios(table).size());
  // The whole detection, without asking anything. Wine's own HID devices (its
  // virtual mouse and keyboard) are no lighting device.
  ControllerProbe probe(lighting);
  const RgbStatus status = detect_rgb_devices({lighting, probe, false}, false);
  if (testing::under_wine()) {
    for (const RgbDevice& d : status.devices) EXPECT_EQ(d.kind, RgbKind::ram) << d.id;
  }
}

TEST(WindowsLighting, MissingInterfaceCannotBeOpened) {
  WindowsLighting lighting;
  // A well-formed interface path that names no device, so the open itself fails and its error text
  // can be checked.
  const auto port = lighting.open_control_interface("\\\\?\\hid#vid_0b05&pid_19af#no-such-device#{4d1e55b2-f16f-11cf-88cb-001111000030}");
  ASSERT_FALSE(port);
  EXPECT_TRUE(port.error().starts_with("CreateFileW failed (")) << port.error();
  EXPECT_TRUE(port.error().ends_with(")")) << port.error();
}

// A named pipe stands in for a controller: it takes every report written to
// it and, unless the test writes a reply, never delivers one.
class PipeController {
 public:
  // The process id keeps test processes that run at the same time from sharing a pipe.
  PipeController() : name_("\\\\.\\pipe\\tarvex-lighting-" + std::to_string(GetCurrentProcessId())) {}

  // A new pipe instance for the next client to open.
  HANDLE listen() {
    // One instance serves one client, so each open needs a listen() before it. Message mode keeps
    // every report a unit of its own, and the instances stay open as long as the controller
    // object.
    instances_.emplace_back(CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                             PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
    return instances_.back().get();
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::vector<UniqueHandle> instances_;
};

// The thread snapshot covers the whole system whatever process id is given, hence the filter by
// owner.
std::size_t own_thread_count() {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  std::size_t n = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++n;
    // Toolhelp reads dwSize on each call, so it is set again before the next step.
    entry.dwSize = sizeof entry;
  }
  return n;
}

TEST(WindowsLighting, TransfersEndAtTheirDeadline) {
  PipeController controller;
  const HANDLE server = controller.listen();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  WindowsLighting lighting;
  auto port = lighting.open_control_interface(controller.name());
  ASSERT_TRUE(port) << port.error();

  HidReport reply{};
  // Nothing has been written yet, so this read must be cancelled. The write and read that follow
  // show that the port still works afterwards and that the cancelled read does not swallow the
  // later answer.
  EXPECT_EQ((*port)->read_report(reply, std::chrono::steady_clock::now() + 50ms), ReportIo::timed_out);
  EXPECT_EQ((*port)->write_report(firmware_query_frame(), std::chrono::steady_clock::now() + 1s), ReportIo::done);

  HidReport written{};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(server, written.data(), static_cast<DWORD>(written.size()), &n, nullptr));
  // The whole report arrives as one message of 65 bytes.
  EXPECT_EQ(n, 65u);
  EXPECT_EQ(written, firmware_query_frame());

  HidReport answer{};
  answer[0] = 0xEC;
  answer[1] = 0x02;
  answer[2] = 'A';
  ASSERT_TRUE(WriteFile(server, answer.data(), static_cast<DWORD>(answer.size()), &n, nullptr));
  EXPECT_EQ((*port)->read_report(reply, std::chrono::steady_clock::now() + 1s), ReportIo::done);
  EXPECT_EQ(reply, answer);
}

TEST(WindowsLighting, SilentControllerLeavesNoThreadBehind) {
  PipeController controller;
  WindowsLighting lighting;
  ControllerProbe probe(lighting, 50ms);
  const ProbeOutcome in_time{"", "the controller did not answer in time", 0, 0, true};
  // One query runs before the threads are counted, so that threads started once on first use do
  // not look like a leak.
  controller.listen();
  EXPECT_EQ(probe.run_controller_probe(controller.name()), in_time);
  const std::size_t threads = own_thread_count();
  for (int ask = 0; ask < 20; ++ask) {
    // The previous instance was taken by the previous query, so each round needs a new one.
    controller.listen();
    EXPECT_EQ(probe.run_controller_probe(controller.name()), in_time) << ask;
  }
  // Equality after 20 timeouts shows that no query left a waiting thread behind.
  EXPECT_EQ(own_thread_count(), threads);
}

}  // namespace
}  // namespace tarvex::engine
