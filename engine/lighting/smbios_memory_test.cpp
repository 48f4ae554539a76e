#include "engine/lighting/smbios_memory.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/test_support/smbios_builder.hpp"

namespace tarvex::engine {
namespace {

using testing::SmbiosBuilder;
using Bytes = std::vector<std::uint8_t>;

const MemoryModule k_first{"Kestrel", "KS5-6000C30-16G", "DIMM_A2"};
const MemoryModule k_second{"Orrin Memory", "OM-32G-D5", "DIMM_B2"};

SmbiosBuilder two_modules() {
  SmbiosBuilder b;
  b.bios()
      .memory_device(k_first.manufacturer, k_first.part_number, k_first.locator)
      .memory_device(k_second.manufacturer, k_second.part_number, k_second.locator)
      .end_of_table();
  return b;
}

Bytes with_trailing(Bytes data, std::initializer_list<std::uint8_t> extra) {
  data.insert(data.end(), extra);
  return data;
}

struct SmbiosCase {
  const char* name;
  Bytes data;
  std::vector<MemoryModule> expected;
};

TEST(SmbiosMemory, TablesOfOurOwnMaking) {
  SmbiosBuilder end_first;
  end_first.bios().end_of_table().memory_device("Kestrel", "KS5", "DIMM_A1");
  SmbiosBuilder short_device;
  short_device.memory_device("Kestrel", "KS5", "DIMM_A1", 26).memory_device("Orrin", "OM", "DIMM_B1", 27);
  SmbiosBuilder blanks;
  blanks.memory_device("", "", "")
      .memory_device("  ", " \t", " ")
      .memory_device("", "", "DIMM_A1")
      .memory_device("Kestrel", "    ", "");
  // A string number past the strings present reads as empty.
  SmbiosBuilder beyond;
  beyond.structure(17, 0x28, {"DIMM_A1"}, {{0x10, 1}, {0x17, 4}, {0x1A, 9}});
  SmbiosBuilder bad_utf8;
  bad_utf8.structure(17, 0x28, {std::string("K\xff") + "x", "P"}, {{0x17, 1}, {0x1A, 2}});
  // The second device's formatted area cut short: 35 of its 40 bytes.
  SmbiosBuilder first_only;
  first_only.bios().memory_device(k_first.manufacturer, k_first.part_number, k_first.locator);
  const Bytes whole = two_modules().structures();
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(first_only.structures().size() + 35));

  const SmbiosCase cases[] = {
      {"raw form with its header", two_modules().raw(), {k_first, k_second}},
      {"structures without the header", two_modules().structures(), {k_first, k_second}},
      // The header's Length disagrees with the data, but revision 3.x says raw.
      {"header and trailing bytes", with_trailing(two_modules().raw(), {0, 0, 0, 0, 0}), {k_first, k_second}},
      {"end of table before more data", end_first.raw(), {}},
      {"memory device of length 26 gives none, 27 one", short_device.raw(), {{"Orrin", "OM", "DIMM_B1"}}},
      {"blank texts give no module, a locator alone one",
       blanks.raw(),
       {{"", "", "DIMM_A1"}, {"Kestrel", "    ", ""}}},
      {"string numbers beyond the set", beyond.raw(), {{"", "", "DIMM_A1"}}},
      {"invalid UTF-8 replaced", bad_utf8.raw(), {{"K\xef\xbf\xbdx", "P", ""}}},
      {"empty", {}, {}},
      {"three bytes", {17, 27, 0}, {}},
      {"formatted area past the data ends the walk", cut, {k_first}},
      {"a length below 4 ends the walk", with_trailing(SmbiosBuilder().bytes({0, 2, 0, 0}).structures(), {}), {}},
  };
  for (const SmbiosCase& c : cases) {
    EXPECT_EQ(memory_modules_from_smbios(c.data), c.expected) << c.name;
  }
}

TEST(SmbiosMemory, StringSetAtTheEndOfTheData) {
  // The last string runs to the end of the data with no 0 after it.
  Bytes data = SmbiosBuilder().structure(17, 0x28, {}, {{0x17, 1}}).structures();
  data.resize(0x28);
  const std::string name = "Kestrel";
  data.insert(data.end(), name.begin(), name.end());
  EXPECT_EQ(memory_modules_from_smbios(data), (std::vector<MemoryModule>{{"Kestrel", "", ""}}));
}

TEST(SmbiosMemory, TwelveModulesInTableOrder) {
  SmbiosBuilder b;
  b.bios();
  std::vector<MemoryModule> expected;
  for (int i = 0; i < 12; ++i) {
    MemoryModule m{"Kestrel", "KS5-" + std::to_string(i), "DIMM_" + std::to_string(i)};
    b.memory_device(m.manufacturer, m.part_number, m.locator);
    expected.push_back(m);
  }
  b.end_of_table();
  EXPECT_EQ(memory_modules_from_smbios(b.raw()), expected);
}

// Every prefix of a good table, random tables and a good table with bytes
// changed at random: the walk never reads past the data (the sanitizer build
// of this test says so) and finds at most one module per four bytes.
TEST(SmbiosMemory, TruncatedAndRandomTablesNeverCrash) {
  const Bytes good = two_modules().raw();
  const auto check = [](const Bytes& data) {
    const Bytes copy(data.begin(), data.end());  // exactly sized, so an over-read is caught
    const auto modules = memory_modules_from_smbios(copy);
    EXPECT_LE(modules.size() * 4, copy.size() + 4);
  };
  for (std::size_t n = 0; n <= good.size(); ++n) check(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));

  std::mt19937 random(20251216);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 3000; ++round) {
    Bytes data(static_cast<std::size_t>(random() % 300), 0);
    for (auto& b : data) b = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : byte(random));
    if (data.size() > 1 && random() % 2 == 0) data[0] = 17;
    check(data);

    Bytes mutated = good;
    for (int k = 0; k < 4; ++k) mutated[random() % mutated.size()] = static_cast<std::uint8_t>(byte(random));
    mutated.resize(random() % (mutated.size() + 1));
    check(mutated);
  }
}

}  // namespace
}  // namespace tarvex::engine
