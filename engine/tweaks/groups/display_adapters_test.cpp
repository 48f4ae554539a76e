/*
 * Checks the vendor matching on plain texts and the adapter listing on a simulated registry,
 * including its fallbacks, its ordering and the case where nothing can be listed.
 */
#include "engine/tweaks/groups/display_adapters.hpp"

#include <gtest/gtest.h>

#include "engine/sim/sim_host.hpp"

namespace tarvex::engine {
namespace {

TEST(GpuVendor, FromProviderOrName) {
  struct Row {
    std::string_view text;
    GpuVendor vendor;
  };
  // The second row names two vendors, to fix the order in which the words are tried. The empty
  // text must give Other.
  const Row rows[] = {
      {"NVIDIA", GpuVendor::Nvidia},
      {"nvidia geforce, made with Intel inside", GpuVendor::Nvidia},
      {"Advanced Micro Devices, Inc.", GpuVendor::Amd},
      {"ADVANCED MICRO DEVICES", GpuVendor::Amd},
      {"AMD Radeon RX 7800 XT", GpuVendor::Amd},
      {"Radeon Pro", GpuVendor::Amd},
      {"Intel Corporation", GpuVendor::Intel},
      {"Microsoft", GpuVendor::Other},
      {"", GpuVendor::Other},
  };
  for (const auto& row : rows) EXPECT_EQ(gpu_vendor_of(row.text), row.vendor) << row.text;
}

// Values for 0001 are written before those for 0000, while the expected list starts with 0000.
TEST(DisplayAdapters, ListsFourDigitSubkeysInOrder) {
  SimHost host;
  const std::string key(k_display_class_key);
  host.set_reg(Hive::Hklm, key + "\\0001", "ProviderName", RegValue::sz("Advanced Micro Devices, Inc."));
  host.set_reg(Hive::Hklm, key + "\\0001", "DriverDesc", RegValue::sz("Display"));
  host.set_reg(Hive::Hklm, key + "\\0000", "DriverDesc", RegValue::sz("NVIDIA GeForce RTX 4070"));
  host.set_reg(Hive::Hklm, key + "\\0000", "DriverVersion", RegValue::sz("32.0.15.6094"));
  // Adapter 0002 has nothing usable: an empty name, a number as its provider and an empty version.
  // Its name falls back to "0002", from which no vendor follows, so it is listed as Other.
  host.set_reg(Hive::Hklm, key + "\\0002", "DriverDesc", RegValue::sz(""));
  host.set_reg(Hive::Hklm, key + "\\0002", "ProviderName", RegValue::dword(1));
  host.set_reg(Hive::Hklm, key + "\\0002", "DriverVersion", RegValue::sz(""));
  // These three must be left out: a word, five digits, and four characters with a letter among
  // them.
  host.create_reg_key(Hive::Hklm, key + "\\Properties");
  host.create_reg_key(Hive::Hklm, key + "\\00000");
  host.create_reg_key(Hive::Hklm, key + "\\12a4");

  const std::vector<GpuAdapter> expected = {
      {"0000", "NVIDIA GeForce RTX 4070", "32.0.15.6094", GpuVendor::Nvidia},
      {"0001", "Display", std::nullopt, GpuVendor::Amd},
      {"0002", "0002", std::nullopt, GpuVendor::Other},
  };
  EXPECT_EQ(display_adapters(host), expected);
}

// Two ways to get nothing: a host where no class key was set up, and one whose subkey listing is
// made to fail.
TEST(DisplayAdapters, EmptyWhenTheClassKeyCannotBeListed) {
  SimHost host;
  EXPECT_TRUE(display_adapters(host).empty());
  SimHost desktop = SimHost::desktop();
  desktop.set_failing("reg_subkeys", true);
  EXPECT_TRUE(display_adapters(desktop).empty());
}

// Pins what the built-in machines contain; on the laptop the Intel adapter has the lower instance
// and so comes first.
TEST(DisplayAdapters, EmbeddedMachines) {
  SimHost desktop = SimHost::desktop();
  const auto on_desktop = display_adapters(desktop);
  ASSERT_EQ(on_desktop.size(), 1u);
  EXPECT_EQ(on_desktop[0].vendor, GpuVendor::Nvidia);

  SimHost laptop = SimHost::laptop();
  const auto on_laptop = display_adapters(laptop);
  ASSERT_EQ(on_laptop.size(), 2u);
  EXPECT_EQ(on_laptop[0].vendor, GpuVendor::Intel);
  EXPECT_EQ(on_laptop[1].vendor, GpuVendor::Nvidia);
}

}  // namespace
}  // namespace tarvex::engine
