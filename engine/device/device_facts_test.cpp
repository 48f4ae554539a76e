/*
 * Tests the device facts against a simulated host: the vendor from a registry value, one network
 * family per adapter subkey, the memory size and the shared process-wide reading. The first two
 * tests write values into new hosts and read afresh, so their cases stay independent. The
 * process-wide facts outlive their test, so that test compares addresses and counts readings
 * instead of checking contents.
 */
#include "engine/device/device_facts.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/sim/sim_host.hpp"
#include "engine/test_support/forwarding_host.hpp"

namespace tarvex::engine {
namespace {

constexpr const char* k_cpu_key = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// Sets the memory size and adds no registry values, so a case controls what the registry holds.
SimHost bare_machine() {
  SimHost host;
  host.set_memory_mb(16384);
  return host;
}

TEST(DeviceFacts, VendorFromTheProcessorKey) {
  struct Case {
    const char* what;
    std::optional<RegValue> identifier;
    CpuVendor vendor;
  };
  // A string that names no known maker is still a reading and gives Other, even when empty. A
  // value of the wrong type or a missing one gives Undetermined.
  const Case cases[] = {
      {"intel", RegValue::sz("GenuineIntel"), CpuVendor::Intel},
      {"amd", RegValue::sz("AuthenticAMD"), CpuVendor::Amd},
      {"empty text", RegValue::sz(""), CpuVendor::Other},
      {"another maker", RegValue::sz("CentaurHauls"), CpuVendor::Other},
      {"dword", RegValue::dword(1), CpuVendor::Undetermined},
      {"missing", std::nullopt, CpuVendor::Undetermined},
  };
  for (const Case& c : cases) {
    SimHost host = bare_machine();
    if (c.identifier) host.set_reg(Hive::Hklm, k_cpu_key, "VendorIdentifier", *c.identifier);
    EXPECT_EQ(read_device_facts(host).cpu_vendor, c.vendor) << c.what;
  }
}

// Of the eight subkeys, six have four-digit names and give one family each. A blank, non-text or
// missing provider keeps its place as Undetermined, so positions still match the subkeys.
TEST(DeviceFacts, NicFamiliesOfTheFourDigitAdapterKeysInOrder) {
  SimHost host = bare_machine();
  const std::string key = k_network_class_key;
  host.set_reg(Hive::Hklm, key + "\\0000", "ProviderName", RegValue::sz("Intel Corporation"));
  host.set_reg(Hive::Hklm, key + "\\0001", "ProviderName", RegValue::sz("Realtek"));
  host.set_reg(Hive::Hklm, key + "\\0002", "ProviderName", RegValue::sz("   "));
  host.set_reg(Hive::Hklm, key + "\\0003", "ProviderName", RegValue::sz("Microsoft"));
  host.set_reg(Hive::Hklm, key + "\\0004", "ProviderName", RegValue::dword(3));
  host.create_reg_key(Hive::Hklm, key + "\\0005");
  host.set_reg(Hive::Hklm, key + "\\Properties", "ProviderName", RegValue::sz("Intel"));
  // Five digits, so this subkey is left out although its provider would count as Intel.
  host.set_reg(Hive::Hklm, key + "\\00060", "ProviderName", RegValue::sz("Intel"));
  const DeviceFacts facts = read_device_facts(host);
  EXPECT_EQ(facts.ram_mb, 16384u);
  EXPECT_EQ(facts.nic_families,
            (std::vector<NicFamily>{NicFamily::Intel, NicFamily::Realtek, NicFamily::Undetermined, NicFamily::Other,
                                    NicFamily::Undetermined, NicFamily::Undetermined}));

  SimHost empty;
  empty.set_memory_mb(std::nullopt);
  const DeviceFacts none = read_device_facts(empty);
  EXPECT_FALSE(none.ram_mb);
  EXPECT_TRUE(none.nic_families.empty());
  EXPECT_EQ(none.cpu_vendor, CpuVendor::Undetermined);
}

// Counts how often the facts are read.
class MemoryReadCountingHost : public testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  // The pause keeps the first reading open long enough for the other threads to arrive during it.
  std::optional<std::uint64_t> total_memory_mb() override {
    ++reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return inner_.total_memory_mb();
  }
  std::atomic<int> reads{0};
};

TEST(DeviceFacts, ProcessWideFactsAreReadOnceWhileOthersWait) {
  SimHost machine = bare_machine();
  MemoryReadCountingHost host(machine);
  // Sized up front, so each thread writes its own element and the vector never reallocates.
  std::vector<const DeviceFacts*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] { seen[i] = &device_facts(host); });
  }
  for (std::thread& thread : threads) thread.join();
  // At most one, because an earlier caller in the same process may already have caused the
  // reading.
  EXPECT_LE(host.reads.load(), 1);
  for (const DeviceFacts* facts : seen) EXPECT_EQ(facts, seen.front());
  EXPECT_EQ(&device_facts(host), seen.front());
}

TEST(DeviceFacts, AdapterSubkeys) {
  for (const char* name : {"0000", "0001", "9999"}) EXPECT_TRUE(is_adapter_subkey(name)) << name;
  // The last name is four full-width digits, which look right but are not ASCII.
  for (const char* name : {"", "000", "00000", "12a4", "Properties", "０００１"}) {
    EXPECT_FALSE(is_adapter_subkey(name)) << name;
  }
}

}  // namespace
}  // namespace tarvex::engine
