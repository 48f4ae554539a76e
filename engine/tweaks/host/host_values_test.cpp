/*
 * Pins down, byte by byte, how raw registry data, WMI values, task XML and power data turn into
 * the host's value types, along with GUID text and CPU vendor detection. Most tests hold a local
 * table that pairs an input with its expected result, then run one conversion over the rows in a
 * loop and stream a label that helps to find a failing row. An empty optional in a table means the
 * conversion must refuse the input. UTF-16 input comes from a small local helper and not from the
 * encoder under test, so an encoder mistake cannot hide in the decoding tables. The tests share no
 * state and can run in any order.
 */
#include "engine/tweaks/host/host_values.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarvex::engine {
namespace {

using namespace std::string_literals;

// Lays out each code unit low byte first, so u"a" gives 61 00. It adds no terminator, which lets a
// row choose how many NULs follow, and it does not check surrogates, so a lone one reaches the
// decoder unchanged. A plain literal becomes a view that ends at its first NUL, so a NUL in the
// data has to be appended to a string.
std::string utf16(std::u16string_view units) {
  std::string bytes;
  for (const char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

TEST(DecodeRegData, ByTypeAndBytes) {
  struct Row {
    std::uint32_t type;
    std::string bytes;
    // Nothing and an empty string are different results: zero bytes of REG_SZ must give an empty
    // Sz, while zero bytes of REG_DWORD must give nothing.
    std::optional<RegValue> expected;
  };
  // A DWORD needs exactly 4 bytes, so 3 and 5 are refused. Big-endian 00 00 01 00 reads as 256.
  // The s suffix keeps NUL bytes that a plain literal would cut off. An inner NUL stays in REG_SZ
  // but becomes a line feed in REG_MULTI_SZ, where an empty middle entry leaves two in a row. The
  // expected U+FFFD bytes are split from "b" because b is a hex digit and would otherwise join the
  // escape.
  const Row rows[] = {
      {k_reg_dword, "\x01\x02\x00\x00"s, RegValue::dword(0x0201)},
      {k_reg_dword, "\xff\xff\xff\xff"s, RegValue::dword(0xFFFFFFFFu)},
      {k_reg_dword, "\x01\x02\x00"s, std::nullopt},
      {k_reg_dword, "\x01\x02\x00\x00\x00"s, std::nullopt},
      {k_reg_dword, ""s, std::nullopt},
      {k_reg_dword_big_endian, "\x00\x00\x01\x00"s, RegValue::dword(256)},
      {k_reg_dword_big_endian, "\x00\x01\x00"s, std::nullopt},
      {k_reg_qword, "\x01\x00\x00\x00\x00\x00\x00\x00"s, std::nullopt},
      {k_reg_binary, "\x01\x00\x00\x00"s, std::nullopt},
      {k_reg_none, ""s, std::nullopt},
      {k_reg_link, utf16(u"x"), std::nullopt},
      {k_reg_sz, utf16(u"abc"s + u'\0'), RegValue::sz("abc")},
      {k_reg_sz, utf16(u"abc"), RegValue::sz("abc")},
      {k_reg_sz, utf16(u"abc"s + u'\0' + u'\0' + u'\0'), RegValue::sz("abc")},
      {k_reg_sz, ""s, RegValue::sz("")},
      {k_reg_sz, utf16(u"\u0641\u0627\u0631\u0633\u06cc"s + u'\0'), RegValue::sz("فارسی")},
      {k_reg_sz, utf16(u"a"s + u'\xD800' + u'b'), RegValue::sz("a\xEF\xBF\xBD" "b")},
      {k_reg_sz, utf16(u"ab") + "\x41"s, RegValue::sz("ab")},
      {k_reg_sz, utf16(u"a"s + u'\0' + u'b' + u'\0'), RegValue::sz("a\0b"s)},
      {k_reg_expand_sz, utf16(u"%SystemRoot%\\x"s + u'\0'), RegValue::sz("%SystemRoot%\\x")},
      {k_reg_multi_sz, utf16(u"a"s + u'\0' + u'b' + u'\0' + u'\0'), RegValue::sz("a\nb")},
      {k_reg_multi_sz, utf16(u"a"s + u'\0' + u'\0' + u'b' + u'\0' + u'\0'), RegValue::sz("a\n\nb")},
      {k_reg_multi_sz, utf16(u"\0\0"), RegValue::sz("")},
  };
  for (const Row& row : rows) {
    // The label gives type and size instead of the bytes, which may hold NULs or unprintable data.
    EXPECT_EQ(decode_reg_data(row.type, row.bytes), row.expected) << "type " << row.type << " size " << row.bytes.size();
  }
}

TEST(DecodeRegData, EncodedValuesDecodeBack) {
  // The last value is one character outside the basic plane: 4 UTF-8 bytes that must become the
  // surrogate pair D83C DFAE and then join again into the same character.
  for (const RegValue& value : {RegValue::dword(0), RegValue::dword(0xDEADBEEF), RegValue::sz(""),
                                RegValue::sz("تنظیمات بازی"), RegValue::sz("a\\b c"), RegValue::sz("\xF0\x9F\x8E\xAE")}) {
    const RegData data = encode_reg_value(value);
    EXPECT_EQ(decode_reg_data(data.type, data.bytes), value);
  }
  // A round trip alone would still pass if encoder and decoder shared a wrong byte order, so these
  // lines fix the stored bytes. "ab" takes 2 x (2 + 1) = 6 bytes. The parentheses around RegData
  // keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(encode_reg_value(RegValue::dword(0x01020304)), (RegData{k_reg_dword, "\x04\x03\x02\x01"s}));
  EXPECT_EQ(encode_reg_value(RegValue::sz("ab")), (RegData{k_reg_sz, "a\0b\0\0\0"s}));
  EXPECT_EQ(utf16le_with_nul(""), "\0\0"s);
}

TEST(Guid, ParsesAndWrites) {
  struct Row {
    const char* text;
    std::optional<std::string> expected;
  };
  // The first three groups are read as numbers: short forms, a leading plus and extra zeros pass,
  // and the output is padded to full width. The limit is the value, not the digit count, so
  // 0000000001 fits while 100000000 exceeds 32 bits and 10000 exceeds 16. The last 8 bytes may
  // split as 2 + 6 or 4 + 4, but one or three groups are refused. Outer white space is ignored,
  // braces are not.
  const Row rows[] = {
      {"381b4222-f694-41f0-9685-ff5bb260df2e", "381b4222-f694-41f0-9685-ff5bb260df2e"},
      {" 381B4222-F694-41F0-9685-FF5BB260DF2E ", "381b4222-f694-41f0-9685-ff5bb260df2e"},
      {"\t381b4222-f694-41f0-9685-ff5bb260df2e\n", "381b4222-f694-41f0-9685-ff5bb260df2e"},
      {"{381b4222-f694-41f0-9685-ff5bb260df2e}", std::nullopt},
      {"1-2-3-0405-060708090a0b", "00000001-0002-0003-0405-060708090a0b"},
      {"+1-+2-+3-0405-060708090a0b", "00000001-0002-0003-0405-060708090a0b"},
      {"0000000001-2-3-0405-060708090a0b", "00000001-0002-0003-0405-060708090a0b"},
      {"04050607-0809-0a0b-0c0d0e0f-10111213", "04050607-0809-0a0b-0c0d-0e0f10111213"},
      {"100000000-2-3-0405-060708090a0b", std::nullopt},
      {"1-10000-3-0405-060708090a0b", std::nullopt},
      {"-1-2-3-0405-060708090a0b", std::nullopt},
      {"+-2-3-4-0405060708090a0b", std::nullopt},
      {"1--3-0405-060708090a0b", std::nullopt},
      {"1-2-3-0405-060708090a0", std::nullopt},
      {"1-2-3-0405-060708090a0b0c", std::nullopt},
      {"1-2-3-0405-06070809-0a0b", std::nullopt},
      {"1-2-3-0405060708090a0b", std::nullopt},
      {"1-2-3-04+5-060708090a0b", std::nullopt},
      {"1-2-3-0405-06070809 a0b", std::nullopt},
      {"g-2-3-0405-060708090a0b", std::nullopt},
      {"", std::nullopt},
      {"----", std::nullopt},
  };
  for (const Row& row : rows) {
    const std::optional<Guid> guid = parse_guid(row.text);
    // ASSERT ends the test on a mismatch. With EXPECT, a GUID parsed from text that should be
    // refused would go on to dereference an empty expected value below.
    ASSERT_EQ(guid.has_value(), row.expected.has_value()) << row.text;
    if (guid) {
      EXPECT_EQ(guid_text(*guid), *row.expected) << row.text;
    }
  }
  // Checks the fields directly, since a parser and writer that mixed them up in the same way would
  // still agree on the text. data4 runs across the last two groups, from 96 at index 0 to 2e at
  // index 7.
  const Guid balanced = *parse_guid("381b4222-f694-41f0-9685-ff5bb260df2e");
  EXPECT_EQ(balanced.data1, 0x381b4222u);
  EXPECT_EQ(balanced.data2, 0xf694u);
  EXPECT_EQ(balanced.data3, 0x41f0u);
  EXPECT_EQ(balanced.data4[0], 0x96);
  EXPECT_EQ(balanced.data4[7], 0x2e);
}

TEST(CpuVendorOf, Keywords) {
  // Matching ignores case and finds the keyword anywhere in the text. Intel wins when both vendors
  // appear, and the spelled-out AMD name has to match although it does not contain "amd".
  const std::pair<const char*, CpuVendor> rows[] = {
      {"GenuineIntel", CpuVendor::Intel},
      {"Intel(R) Core(TM) i7", CpuVendor::Intel},
      {"AuthenticAMD", CpuVendor::Amd},
      {"AMD Ryzen 7 7800X3D", CpuVendor::Amd},
      {"Ryzen something", CpuVendor::Amd},
      {"Advanced Micro Devices, Inc.", CpuVendor::Amd},
      {"INTEL and amd", CpuVendor::Intel},
      {"Qualcomm", CpuVendor::Other},
      {"", CpuVendor::Other},
  };
  for (const auto& [text, vendor] : rows) EXPECT_EQ(cpu_vendor_of(text), vendor) << text;
}

TEST(TrimWhiteSpace, AsciiAndUnicode) {
  EXPECT_EQ(trim_white_space("  a b \t\r\n"), "a b");
  // C2 A0 is the no-break space and E3 80 80 the ideographic space. Each must go as a whole
  // sequence, since removing single bytes would leave broken UTF-8.
  EXPECT_EQ(trim_white_space("\xC2\xA0x\xE3\x80\x80"), "x");
  EXPECT_EQ(trim_white_space(" \xC2\xA0 "), "");
  EXPECT_EQ(trim_white_space("فارسی "), "فارسی");
  EXPECT_EQ(trim_white_space(""), "");
}

TEST(WmiConversions, TextAndNumber) {
  struct Row {
    WmiValue value;
    std::optional<std::string> text;
    std::optional<std::uint64_t> number;
  };
  // Text is trimmed but numbers are not, so " 16" gives the text "16" and no number. "+16" keeps
  // its plus as text and reads as 16. 18446744073709551615 is the largest 64-bit value; one more
  // must be refused and not wrap to 0. Booleans and doubles give neither result.
  const Row rows[] = {
      {WmiAbsent{}, std::nullopt, std::nullopt},
      {WmiNull{}, std::nullopt, std::nullopt},
      {WmiOther{}, std::nullopt, std::nullopt},
      {true, std::nullopt, std::nullopt},
      {1.5, std::nullopt, std::nullopt},
      {std::int64_t{-1}, std::nullopt, std::nullopt},
      {std::int64_t{0}, "0", 0},
      {std::int64_t{42}, "42", 42},
      {std::uint64_t{18446744073709551615u}, "18446744073709551615", 18446744073709551615u},
      {std::string("  Samsung SSD  "), "Samsung SSD", std::nullopt},
      {std::string("   "), std::nullopt, std::nullopt},
      {std::string(""), std::nullopt, std::nullopt},
      {std::string("16"), "16", 16},
      {std::string("+16"), "+16", 16},
      {std::string("++16"), "++16", std::nullopt},
      {std::string("-16"), "-16", std::nullopt},
      {std::string(" 16"), "16", std::nullopt},
      {std::string("18446744073709551615"), "18446744073709551615", 18446744073709551615u},
      {std::string("18446744073709551616"), "18446744073709551616", std::nullopt},
      {std::string("1e3"), "1e3", std::nullopt},
      {std::string("+"), "+", std::nullopt},
  };
  for (const Row& row : rows) {
    // The index is the position of the alternative inside WmiValue, 6 for strings, so the string
    // rows share one label.
    EXPECT_EQ(wmi_text(row.value), row.text) << "index " << row.value.index();
    EXPECT_EQ(wmi_number(row.value), row.number) << "index " << row.value.index();
  }
}

TEST(Disks, RowsBecomeDiskInfo) {
  struct Row {
    WmiRow row;
    std::optional<DiskInfo> expected;
  };
  // The third row combines several rules: lower-case property names match, a blank FriendlyName
  // counts as missing, the numeric DeviceId 2 gives "Disk 2", and the MediaType text "3" still
  // means a hard disk. 65536 + 4 guards against narrowing, as cutting it to 16 bits would leave 4
  // and report a solid state disk.
  const Row rows[] = {
      {{{"DeviceId", std::string("0")}, {"FriendlyName", std::string("Samsung 990")}, {"MediaType", std::uint64_t{4}}},
       DiskInfo{"Samsung 990", DiskMedia::SolidState}},
      {{{"DeviceId", std::string("1")}, {"MediaType", std::int64_t{3}}}, DiskInfo{"Disk 1", DiskMedia::HardDisk}},
      {{{"deviceid", std::uint64_t{2}}, {"friendlyname", std::string("  ")}, {"mediatype", std::string("3")}},
       DiskInfo{"Disk 2", DiskMedia::HardDisk}},
      {{{"FriendlyName", std::string("X")}, {"MediaType", std::uint64_t{0}}}, DiskInfo{"X", DiskMedia::Other}},
      {{{"FriendlyName", std::string("X")}, {"MediaType", std::uint64_t{5}}}, DiskInfo{"X", DiskMedia::Other}},
      {{{"FriendlyName", std::string("X")}}, DiskInfo{"X", DiskMedia::Other}},
      {{{"FriendlyName", std::string("X")}, {"MediaType", std::uint64_t{65536 + 4}}}, DiskInfo{"X", DiskMedia::Other}},
      {{{"FriendlyName", std::string("X")}, {"MediaType", WmiNull{}}}, DiskInfo{"X", DiskMedia::Other}},
      {{{"MediaType", std::uint64_t{4}}}, std::nullopt},
      {{{"DeviceId", WmiNull{}}, {"FriendlyName", WmiNull{}}}, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(disk_from_row(rows[i].row), rows[i].expected) << i;
}

TEST(Disks, SortIsStableByteOrder) {
  // Byte order puts B (42) before D (44), a (61) and b (62), so capitals come first. The two "b"
  // entries differ only in media, which shows whether equal names keep their input order.
  std::vector<DiskInfo> disks = {{"b", DiskMedia::HardDisk},
                                 {"B", DiskMedia::Other},
                                 {"a", DiskMedia::SolidState},
                                 {"b", DiskMedia::SolidState},
                                 {"Disk 1", DiskMedia::Other}};
  sort_disks(disks);
  const std::vector<DiskInfo> expected = {{"B", DiskMedia::Other},
                                          {"Disk 1", DiskMedia::Other},
                                          {"a", DiskMedia::SolidState},
                                          {"b", DiskMedia::HardDisk},
                                          {"b", DiskMedia::SolidState}};
  EXPECT_EQ(disks, expected);
}

TEST(TaskEnabledFromXml, SettingsEnabledElement) {
  struct Row {
    std::string output;
    bool enabled;
  };
  // Without a Settings section, or when a closing tag comes before the opening one, a false
  // Enabled element anywhere in the output counts. With a proper section, one under Triggers is
  // ignored. Empty output means enabled, and so does "false" with a stray byte inside it, so bad
  // bytes must not be skipped to complete the word.
  const Row rows[] = {
      {"<Task><Settings><Enabled>false</Enabled></Settings></Task>", false},
      {"<Task><Settings><Enabled>true</Enabled></Settings></Task>", true},
      {"<Task><Settings><Priority>7</Priority></Settings></Task>", true},
      {"<Task><Settings>\r\n  <Enabled>\n FALSE \t</Enabled>\r\n</Settings></Task>", false},
      {"<TASK><SETTINGS>< Enabled >False</ enabled ></SETTINGS></TASK>", false},
      {"<Task><Settings><Enabled>\xC2\xA0" "false</Enabled></Settings></Task>", false},
      {"<Task><Triggers><Enabled>false</Enabled></Triggers><Settings></Settings></Task>", true},
      {"<Task><Triggers><Enabled>false</Enabled></Triggers></Task>", false},
      {"<Task></Settings><Enabled>false</Enabled><Settings></Task>", false},
      {"<Task></Settings><Settings><Enabled>true</Enabled></Settings><Enabled>false</Enabled></Task>", false},
      {"\xff\xfe<Task><Settings><Enabled>false</Enabled></Settings></Task>", false},
      {"", true},
      {"\xff<enabled>fa\xfflse</enabled>", true},
  };
  for (const Row& row : rows) EXPECT_EQ(task_enabled_from_xml(row.output), row.enabled) << row.output;
}

TEST(DecodeFriendlyName, SizesAndNuls) {
  const std::string balanced = utf16(u"Balanced"s + u'\0');
  struct Row {
    std::string buffer;
    std::uint64_t reported;
    std::string expected;
  };
  // The buffer is 9 units, 18 bytes. A reported 1000 is cut to 18, and 7 rounds down to 6, which
  // gives "Bal".
  const Row rows[] = {
      {balanced, balanced.size(), "Balanced"},
      {balanced, 1000, "Balanced"},
      {balanced, 7, "Bal"},
      {balanced, 0, ""},
      {balanced + "\0\0\0\0"s, balanced.size() + 4, "Balanced"},
      {utf16(u"\u0645\u062a\u0639\u0627\u062f\u0644"s + u'\0'), 14, "متعادل"},
      {std::string(8, '\0'), 8, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(decode_friendly_name(row.buffer, row.reported), row.expected) << row.reported;
}

TEST(CpuInfoDecision, FromWmiRow) {
  struct Row {
    WmiRow row;
    std::optional<CpuInfo> expected;
  };
  // The vendor comes from Manufacturer, and from Name when that names neither vendor, as with
  // "Some OEM". Core counts must fit 32 bits: 4294967295 is kept and 4294967296 becomes missing.
  // Manufacturer alone does not make a row usable, so GenuineIntel with an oversized core count
  // gives nothing.
  const Row rows[] = {
      {{{"Name", std::string(" AMD Ryzen 7 7800X3D 8-Core Processor ")},
        {"Manufacturer", std::string("AuthenticAMD")},
        {"NumberOfCores", std::uint64_t{8}},
        {"NumberOfLogicalProcessors", std::uint64_t{16}}},
       CpuInfo{"AMD Ryzen 7 7800X3D 8-Core Processor", 8, 16, CpuVendor::Amd}},
      {{{"Name", std::string("Intel(R) Core(TM) i5")}, {"Manufacturer", std::string("Some OEM")}},
       CpuInfo{"Intel(R) Core(TM) i5", std::nullopt, std::nullopt, CpuVendor::Intel}},
      {{{"Manufacturer", std::string("GenuineIntel")}, {"NumberOfCores", std::int64_t{4}}},
       CpuInfo{std::nullopt, 4, std::nullopt, CpuVendor::Intel}},
      {{{"Name", std::string("Qualcomm Snapdragon")}, {"Manufacturer", std::string("Qualcomm")}},
       CpuInfo{"Qualcomm Snapdragon", std::nullopt, std::nullopt, CpuVendor::Other}},
      {{{"NumberOfCores", std::uint64_t{4294967296u}}, {"NumberOfLogicalProcessors", std::uint64_t{4294967295u}}},
       CpuInfo{std::nullopt, std::nullopt, 4294967295u, CpuVendor::Other}},
      {{{"Manufacturer", std::string("GenuineIntel")}, {"NumberOfCores", std::uint64_t{4294967296u}}}, std::nullopt},
      {{{"Name", std::string("  ")}, {"NumberOfCores", WmiNull{}}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(cpu_info_from_wmi(rows[i].row), rows[i].expected) << i;
}

TEST(CpuInfoDecision, FromRegistry) {
  struct Row {
    std::optional<RegValue> name;
    std::optional<RegValue> vendor;
    std::vector<std::string> subkeys;
    std::optional<CpuInfo> expected;
  };
  // Logical processors are the subkeys made wholly of ASCII digits, so only "0" and "1" count in
  // the second row, and no match leaves the count missing instead of 0. A DWORD where text is
  // expected counts as absent. Unlike the WMI way, a recognised vendor alone is enough for a
  // result.
  const Row rows[] = {
      {RegValue::sz("Intel(R) Core(TM) i9 "), RegValue::sz("GenuineIntel"), {"0", "1", "2", "3"},
       CpuInfo{"Intel(R) Core(TM) i9", std::nullopt, 4, CpuVendor::Intel}},
      {RegValue::sz("Some CPU"), RegValue::sz("AuthenticAMD"), {"0", "1", "x", "", "1a", "٣"},
       CpuInfo{"Some CPU", std::nullopt, 2, CpuVendor::Amd}},
      {RegValue::sz("AMD Ryzen 5"), RegValue::sz("Unknown"), {}, CpuInfo{"AMD Ryzen 5", std::nullopt, std::nullopt, CpuVendor::Amd}},
      {RegValue::dword(5), RegValue::sz(" GenuineIntel "), {},
       CpuInfo{std::nullopt, std::nullopt, std::nullopt, CpuVendor::Intel}},
      {std::nullopt, std::nullopt, {"0"}, CpuInfo{std::nullopt, std::nullopt, 1, CpuVendor::Other}},
      {RegValue::sz("  "), RegValue::dword(1), {"Properties"}, std::nullopt},
      {std::nullopt, std::nullopt, {}, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(cpu_info_from_registry(rows[i].name, rows[i].vendor, rows[i].subkeys), rows[i].expected) << i;
  }
}

TEST(SmallConversions, PriorityBatteryMemory) {
  const std::pair<PriorityClass, std::uint32_t> classes[] = {
      {PriorityClass::Idle, 0x40},    {PriorityClass::BelowNormal, 0x4000}, {PriorityClass::Normal, 0x20},
      {PriorityClass::AboveNormal, 0x8000}, {PriorityClass::High, 0x80},   {PriorityClass::Realtime, 0x100},
  };
  for (const auto& [priority, value] : classes) {
    EXPECT_EQ(priority_class_value(priority), value);
    EXPECT_EQ(priority_class_from_value(value), priority);
  }
  // Values must match exactly and are not treated as bit masks: 0x21 contains the Normal bit 0x20
  // and is still refused.
  EXPECT_EQ(priority_class_from_value(0), std::nullopt);
  EXPECT_EQ(priority_class_from_value(0x21), std::nullopt);

  EXPECT_FALSE(battery_present_from_flag(128));
  EXPECT_FALSE(battery_present_from_flag(255));
  // A flag of 0 has no status bit set but still means that a battery is there.
  EXPECT_TRUE(battery_present_from_flag(0));
  EXPECT_TRUE(battery_present_from_flag(8));

  EXPECT_EQ(memory_mb_from_bytes(0), std::nullopt);
  // 16 GiB is 16384 MiB, and one byte less rounds down to 16383. The ull suffix is needed because
  // 16 << 30 does not fit a 32-bit int.
  EXPECT_EQ(memory_mb_from_bytes(16ull << 30), 16384u);
  EXPECT_EQ(memory_mb_from_bytes((16ull << 30) - 1), 16383u);
}

}  // namespace
}  // namespace tarvex::engine
