/*
 * Tests the path from host to profile to Persian text, and the shared reading of the profile. Two
 * complete simulated machines check the whole output, while the smaller tests fill a DeviceProfile
 * by hand and look at one row or text at its limits. Rows are picked by position, so a change in
 * the order of device_recommendations breaks many of them. Expected strings carry the invisible
 * isolate characters and are compared exactly, so any change of wording or isolation has to be
 * made here too.
 */
#include "engine/device/device_profile.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/sim/sim_host.hpp"
#include "engine/test_support/forwarding_host.hpp"

namespace tarvex::engine {
namespace {

constexpr const char* k_version_key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A name between a first-strong isolate and its pop, in a string literal.
#define FSI "\u2068"
// Both macros are string literals, so the compiler joins them with the literals beside them;
// expected texts need no operator in between.
#define PDI "\u2069"

// True when a Persian digit follows a Latin letter outside any isolate with
// nothing strong between them: the bidi algorithm then draws the digit in
// the Latin left-to-right run ("… Processor — ۸ هسته" shows ۸ at the far end).
bool persian_digit_joins_latin_run(std::string_view text) {
  // Walks the text one code point at a time and keeps two facts: how many isolates are open, and
  // whether the last strong letter outside them was Latin. The text must be complete, valid UTF-8,
  // since the continuation bytes are taken on trust from the lead byte.
  int depth = 0;
  bool after_latin = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: five for two bytes, four for three, three
    // for four. The digit ۸ is DB B8: DB leaves 1B, and shifting by six and adding 38 gives 06F8.
    char32_t c = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    // All three kinds of isolate open a level. A pop with nothing open is ignored, so the depth
    // never falls below zero.
    if (c == 0x2066 || c == 0x2067 || c == 0x2068) ++depth;
    if (c == 0x2069 && depth > 0) --depth;
    // What stands inside an isolate neither starts nor ends a run outside it.
    if (depth > 0) continue;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) after_latin = true;
    // Persian and Arabic letters end the Latin run. The digits 0660 to 0669 lie within this range
    // but are not strong, so they are left out. Spaces, dashes and other signs change nothing,
    // which is how a digit after " — " still joins the name before it.
    if (c >= 0x0620 && c <= 0x06D3 && !(c >= 0x0660 && c <= 0x0669)) after_latin = false;
    if (c >= 0x06F0 && c <= 0x06F9 && after_latin) return true;
  }
  return false;
}

// Reduces the rows to one column, so that a single comparison covers all of them and a failure
// prints the full list.
std::vector<std::string> reasons(const std::vector<DeviceRecommendation>& rows) {
  std::vector<std::string> out;
  for (const DeviceRecommendation& row : rows) out.push_back(row.reason);
  return out;
}

std::vector<bool> flags(const std::vector<DeviceRecommendation>& rows) {
  std::vector<bool> out;
  for (const DeviceRecommendation& row : rows) out.push_back(row.recommended);
  return out;
}

// Checks every line and row for a desktop with all facts known. Its 16 threads are above the limit
// of four, so only the last row is not recommended.
TEST(DeviceProfile, DesktopMachine) {
  SimHost host = SimHost::desktop();
  const DeviceProfile profile = read_device_profile(host);
  EXPECT_EQ(hardware_summary_lines(profile),
            (std::vector<SummaryLine>{
                {"پردازنده", FSI "AMD Ryzen 7 7800X3D 8-Core Processor" PDI " — ۸ هسته / ۱۶ رشته"},
                {"رم", "۳۱۹۰۱ مگابایت"},
                {"کارت گرافیک", FSI "NVIDIA GeForce RTX 4070 (NVIDIA)" PDI},
                {"دیسک", "۱ عدد SSD و ۱ عدد HDD"},
                {"ویندوز", "ویندوز ۱۱ Pro، نسخهٔ " FSI "۲۳H۲" PDI "، ساخت ۲۲۶۳۱.۴۶۰۲"},
            }));
  const auto rows = device_recommendations(profile);
  // ASSERT ends the test here if the count is wrong; the code below indexes rows and ids up to
  // six.
  ASSERT_EQ(rows.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> ids = {
      {"islc-thresholds", "islc"}, {"storage-media", "storage"}, {"gpu-windows", "gpu"},
      {"gpu-vendor", "gpu"},       {"power-variant", "power"},   {"core-headroom", "services"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, ids[i].first);
    EXPECT_EQ(rows[i].group, ids[i].second);
    EXPECT_FALSE(rows[i].title.empty());
  }
  EXPECT_EQ(rows[0].title, "آزادسازی حافظه بر اساس رم این دستگاه");
  // 31901 MB of memory leads to a threshold of 2 GB, which the sentence names twice, once for free
  // memory and once for the system cache.
  EXPECT_EQ(reasons(rows),
            (std::vector<std::string>{
                "رم این دستگاه ۳۱۹۰۱ مگابایت است؛ آزادسازی وقتی RAM آزاد به ۲ گیگابایت برسد یا کش سیستم به ۲ گیگابایت برسد انجام می‌شود.",
                "۱ دیسک SSD و ۱ دیسک مکانیکی روی این دستگاه است؛ TRIM فقط برای SSD و پیش‌واکشی فقط برای دیسک مکانیکی نوشته می‌شود.",
                "ویندوز ۱۱ Pro، نسخهٔ " FSI "۲۳H۲" PDI "، ساخت ۲۲۶۳۱.۴۶۰۲ از زمان‌بندی سخت‌افزاری GPU پشتیبانی می‌کند (ساخت ۱۹۰۴۱ به بعد)؛ این تنظیم روشن می‌شود.",
                "کارت این دستگاه NVIDIA است (" FSI "NVIDIA GeForce RTX 4070" PDI ")؛ کلید DisableDynamicPstate روی همین درایور وجود دارد و نوشته می‌شود.",
                "باتری روی این دستگاه گزارش نشد؛ طرح «Tarvex Desktop» از طرح High performance ساخته می‌شود تا پردازنده دیرتر کلاک را پایین بیاورد.",
                "پردازندهٔ این دستگاه ۱۶ رشته دارد؛ فضای پردازشی کافی است، پس خاموش‌کردن سرویس‌ها برای این دستگاه اولویت نیست و به خودتان واگذار می‌شود.",
            }));
  EXPECT_EQ(flags(rows), (std::vector<bool>{true, true, true, true, true, false}));
  // Five rows are recommended but only four groups come out, because gpu-windows and gpu-vendor
  // share one group.
  EXPECT_EQ(recommended_groups(profile), (std::vector<std::string>{"islc", "storage", "gpu", "power"}));
}

// Every summary line and recommendation reads in order in any renderer: the
// Latin names (processor, adapters, version) are isolated.
TEST(DeviceProfile, PersianDigitsNeverJoinTheRunOfALatinName) {
  // These two lines test the checker itself: the same text is caught without isolates and passes
  // with them. Without the first, a checker that never found anything would let the loop below
  // pass.
  EXPECT_TRUE(persian_digit_joins_latin_run("AMD Ryzen 7 7800X3D 8-Core Processor — ۸ هسته / ۱۶ رشته"));
  EXPECT_FALSE(persian_digit_joins_latin_run(FSI "AMD Ryzen 7 7800X3D 8-Core Processor" PDI " — ۸ هسته / ۱۶ رشته"));
  for (const SimHost& host : {SimHost::desktop(), SimHost::laptop()}) {
    // The elements of the list are const, and reading a profile takes a host that can be changed,
    // so each machine is copied.
    SimHost machine = host;
    const DeviceProfile profile = read_device_profile(machine);
    for (const SummaryLine& line : hardware_summary_lines(profile)) {
      EXPECT_FALSE(persian_digit_joins_latin_run(line.value)) << line.value;
    }
    for (const DeviceRecommendation& row : device_recommendations(profile)) {
      EXPECT_FALSE(persian_digit_joins_latin_run(row.reason)) << row.reason;
    }
  }
}

// The Intel adapter comes first and has a known vendor, so the vendor row describes it and not the
// NVIDIA card, although the summary lists both. That row is then not recommended, yet gpu stays
// among the groups through the Windows row.
TEST(DeviceProfile, LaptopDescribesTheFirstKnownAdapterAndItsBattery) {
  SimHost host = SimHost::laptop();
  const DeviceProfile profile = read_device_profile(host);
  EXPECT_TRUE(profile.has_battery);
  EXPECT_EQ(hardware_summary_lines(profile),
            (std::vector<SummaryLine>{
                {"پردازنده", FSI "12th Gen Intel(R) Core(TM) i7-12700H" PDI " — ۱۴ هسته / ۲۰ رشته"},
                {"رم", "۱۶۰۶۹ مگابایت"},
                {"کارت گرافیک", FSI "Intel(R) Iris(R) Xe Graphics (Intel)" PDI "، " FSI "NVIDIA GeForce RTX 3060 Laptop GPU (NVIDIA)" PDI},
                {"دیسک", "۱ عدد SSD"},
                {"ویندوز", "ویندوز ۱۱ Home، نسخهٔ " FSI "۲۲H۲" PDI "، ساخت ۲۲۶۲۱.۳۰۰۷"},
            }));
  const auto rows = device_recommendations(profile);
  ASSERT_EQ(rows.size(), 6u);
  // Half the desktop's memory gives half the threshold: 16069 MB leads to 1 GB.
  EXPECT_EQ(rows[0].reason,
            "رم این دستگاه ۱۶۰۶۹ مگابایت است؛ آزادسازی وقتی RAM آزاد به ۱ گیگابایت برسد یا کش سیستم به ۱ گیگابایت برسد انجام می‌شود.");
  EXPECT_EQ(rows[1].reason,
            "۱ دیسک این دستگاه SSD است؛ TRIM روشن می‌شود و پیش‌واکشی هارد (که روی SSD سودی ندارد) نوشته نمی‌شود.");
  EXPECT_EQ(rows[3].reason,
            "کارت این دستگاه Intel است (" FSI "Intel(R) Iris(R) Xe Graphics" PDI ")؛ برای اینتل کلید اختصاصی سازنده‌ای شناخته نشده، پس فقط تنظیم‌های ویندوزی اعمال می‌شود.");
  EXPECT_EQ(rows[4].reason,
            "باتری روی این دستگاه هست؛ طرح «Tarvex Laptop» از طرح متعادل ساخته می‌شود تا مصرف و گرمای دستگاه پایین بماند.");
  EXPECT_EQ(flags(rows), (std::vector<bool>{true, true, true, false, true, false}));
  EXPECT_EQ(recommended_groups(profile), (std::vector<std::string>{"islc", "storage", "gpu", "power"}));
}

TEST(DeviceProfile, NothingReadableGivesOneLineAndSixRows) {
  // The battery is the one fact that differs between the two rounds. It changes the power row and
  // the groups, but adds no summary line.
  for (const bool battery : {false, true}) {
    DeviceProfile profile;
    profile.has_battery = battery;
    EXPECT_EQ(hardware_summary_lines(profile),
              (std::vector<SummaryLine>{{"سخت‌افزار", "سخت‌افزار این دستگاه خوانده نشد؛ تنظیم‌ها با مقادیر پیش‌فرض خودشان اعمال می‌شوند."}}));
    const auto rows = device_recommendations(profile);
    // With nothing known, only the power row can be recommended, and only through the battery.
    EXPECT_EQ(flags(rows), (std::vector<bool>{false, false, false, false, battery, false}));
    EXPECT_EQ(reasons(rows)[0],
              "اندازهٔ رم این دستگاه خوانده نشد؛ حد پیش‌فرض ۱ گیگابایت برای RAM آزاد و ۱ گیگابایت برای کش سیستم می‌ماند.");
    EXPECT_EQ(reasons(rows)[1], "نوع دیسک این دستگاه مشخص نشد؛ هیچ تنظیم وابسته به نوع دیسک اعمال نمی‌شود.");
    EXPECT_EQ(reasons(rows)[2],
              "نسخهٔ ویندوز خوانده نشد؛ تنظیم‌های گرافیکی ویندوز اعمال می‌شود و زمان‌بندی سخت‌افزاری فقط اگر خود ویندوز پشتیبانی کند.");
    EXPECT_EQ(reasons(rows)[3], "کارت گرافیکی روی این دستگاه پیدا نشد؛ هیچ کلید سازندهٔ کارت نوشته نمی‌شود.");
    EXPECT_EQ(reasons(rows)[5],
              "تعداد هسته‌های این دستگاه خوانده نشد؛ تصمیم دربارهٔ سرویس‌های پس‌زمینه به خودتان واگذار می‌شود.");
    EXPECT_EQ(recommended_groups(profile), battery ? std::vector<std::string>{"power"} : std::vector<std::string>{});
  }
  SimHost empty;
  // The same result through a real reading: a host with nothing set up still gives the single
  // line.
  EXPECT_EQ(hardware_summary_lines(read_device_profile(empty)).size(), 1u);
}

// A disk of unknown media is a known fact for the power row, but counts as neither SSD nor hard
// disk for the storage row.
TEST(DeviceProfile, OneKnownFactMakesThePowerPlanRecommended) {
  DeviceProfile profile;
  profile.disks = {{"x", DiskMedia::Other}};
  EXPECT_TRUE(device_recommendations(profile)[4].recommended);
  EXPECT_FALSE(device_recommendations(profile)[1].recommended);
}

// Each row writes its values into a new host, so no value carries over from one row to the next.
TEST(DeviceProfile, WindowsVersionFromTheRegistry) {
  struct Row {
    const char* what;
    std::vector<std::pair<const char*, RegValue>> values;
    std::optional<WindowsVersion> expected;
  };
  const auto sz = [](const char* text) { return RegValue::sz(text); };
  // The rows cover the rules for accepting a value and for falling back. 4294967296 is one more
  // than 32 bits hold, while 4294967295 still fits. In the row with text CurrentBuild and UBR,
  // both have the wrong type and "+" has no digits, so nothing at all is left.
  const Row rows[] = {
      {"nothing", {}, std::nullopt},
      {"blank texts count as missing", {{"ProductName", sz("  ")}, {"DisplayVersion", sz("")}}, std::nullopt},
      {"trimmed texts",
       {{"ProductName", sz(" Windows 10 Pro\t")}, {"DisplayVersion", sz(" 23H2 ")}},
       WindowsVersion{"Windows 10 Pro", "23H2", std::nullopt, std::nullopt}},
      {"release id when no display version",
       {{"ReleaseId", sz("2009")}},
       WindowsVersion{std::nullopt, "2009", std::nullopt, std::nullopt}},
      {"build text with plus and ubr",
       {{"CurrentBuildNumber", sz("+22631")}, {"UBR", RegValue::dword(4169)}},
       WindowsVersion{std::nullopt, std::nullopt, 22631u, 4169u}},
      {"unreadable build text falls back to a DWORD build",
       {{"CurrentBuildNumber", sz("22631a")}, {"CurrentBuild", RegValue::dword(19045)}},
       WindowsVersion{std::nullopt, std::nullopt, 19045u, std::nullopt}},
      {"too large for 32 bits", {{"CurrentBuildNumber", sz("4294967296")}}, std::nullopt},
      {"largest 32-bit build",
       {{"CurrentBuildNumber", sz("4294967295")}},
       WindowsVersion{std::nullopt, std::nullopt, 4294967295u, std::nullopt}},
      {"a text CurrentBuild and a text UBR are not used",
       {{"CurrentBuild", sz("22631")}, {"UBR", sz("4169")}, {"CurrentBuildNumber", sz("+")}},
       std::nullopt},
      {"DWORD ProductName is not text", {{"ProductName", RegValue::dword(1)}}, std::nullopt},
  };
  for (const Row& row : rows) {
    SimHost host;
    // The key is created even for a row without values, so "nothing" tests an existing empty key
    // and not a missing one.
    host.create_reg_key(Hive::Hklm, k_version_key);
    for (const auto& [name, value] : row.values) host.set_reg(Hive::Hklm, k_version_key, name, value);
    EXPECT_EQ(windows_version(host), row.expected) << row.what;
  }
}

TEST(DeviceProfile, WindowsTexts) {
  struct Row {
    WindowsVersion version;
    const char* expected;
  };
  // Build 22631 turns the name "Windows 10 Pro" into Windows 11, and 21999 and 22000 stand on
  // either side of that limit. "Tiny11" does not begin with Windows and so gives no edition, and
  // its revision 12 is dropped because there is no build to attach it to.
  const Row rows[] = {
      {{"Windows 10 Pro", "23H2", 22631u, 4169u}, "ویندوز ۱۱ Pro، نسخهٔ " FSI "۲۳H۲" PDI "، ساخت ۲۲۶۳۱.۴۱۶۹"},
      {{"Windows 10 Home", std::nullopt, 19045u, std::nullopt}, "ویندوز ۱۰ Home، ساخت ۱۹۰۴۵"},
      {{"Windows 10", "22H2", 21999u, std::nullopt}, "ویندوز ۱۰، نسخهٔ " FSI "۲۲H۲" PDI "، ساخت ۲۱۹۹۹"},
      {{"Windows Server 2022", std::nullopt, std::nullopt, std::nullopt}, "ویندوز Server 2022"},
      {{"Tiny11", "2009", std::nullopt, 12u}, "ویندوز، نسخهٔ " FSI "۲۰۰۹" PDI},
      {{std::nullopt, std::nullopt, 22000u, 1u}, "ویندوز ۱۱، ساخت ۲۲۰۰۰.۱"},
  };
  for (const Row& row : rows) EXPECT_EQ(windows_text(row.version), row.expected);

  // A name that is only the product, with or without its number, has no edition. No space is
  // needed after "Windows", so "WindowsXP" gives "XP".
  const std::pair<const char*, std::optional<std::string>> editions[] = {
      {"Windows 11 Pro", "Pro"},  {" Windows 10 Enterprise LTSC ", "Enterprise LTSC"},
      {"Windows 10", std::nullopt}, {"WindowsXP", "XP"},
      {"Windows", std::nullopt},  {"ReactOS", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, edition] : editions) EXPECT_EQ(windows_edition(name), edition) << name;
}

// 19041 is the first build with the supported text and 19040 the last with the older one.
TEST(DeviceProfile, GpuSchedulingBuildBoundary) {
  DeviceProfile profile;
  profile.windows = WindowsVersion{std::nullopt, std::nullopt, 19041u, std::nullopt};
  EXPECT_EQ(device_recommendations(profile)[2].reason,
            "ویندوز ۱۰، ساخت ۱۹۰۴۱ از زمان‌بندی سخت‌افزاری GPU پشتیبانی می‌کند (ساخت ۱۹۰۴۱ به بعد)؛ این تنظیم روشن می‌شود.");
  profile.windows->build = 19040u;
  EXPECT_EQ(device_recommendations(profile)[2].reason,
            "ویندوز ۱۰، ساخت ۱۹۰۴۰ قدیمی‌تر از ساخت ۱۹۰۴۱ است؛ زمان‌بندی سخت‌افزاری GPU روی آن بی‌اثر است و بقیهٔ تنظیم‌های گرافیکی اعمال می‌شود.");
  // The older build changes the sentence only; the row stays recommended.
  EXPECT_TRUE(device_recommendations(profile)[2].recommended);
  // Windows is known but its build is not, so the older text is used and the name carries no
  // generation.
  profile.windows = WindowsVersion{"Windows 10 Pro", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(device_recommendations(profile)[2].reason,
            "ویندوز Pro قدیمی‌تر از ساخت ۱۹۰۴۱ است؛ زمان‌بندی سخت‌افزاری GPU روی آن بی‌اثر است و بقیهٔ تنظیم‌های گرافیکی اعمال می‌شود.");
}

TEST(DeviceProfile, ProcessorTextsAndCoreHeadroom) {
  struct Row {
    CpuInfo cpu;
    const char* text;
    std::optional<bool> headroom;  // nothing: the counts are unknown
  };
  // Twelve threads over six cores shows both counts, while four over four shows the cores alone.
  // The Celeron has no thread count, so its two cores decide the headroom. Five threads is the
  // first number above the limit. Without a name the vendor stands in, and Undetermined reads as
  // an unknown maker.
  const Row rows[] = {
      {{"Ryzen 5 5600X", 6u, 12u, CpuVendor::Amd}, FSI "Ryzen 5 5600X" PDI " — ۶ هسته / ۱۲ رشته", false},
      {{"Core i5-7400", 4u, 4u, CpuVendor::Intel}, FSI "Core i5-7400" PDI " — ۴ هسته", true},
      {{"Celeron", 2u, std::nullopt, CpuVendor::Intel}, FSI "Celeron" PDI " — ۲ هسته", true},
      {{std::nullopt, std::nullopt, 5u, CpuVendor::Intel}, "پردازندهٔ " FSI "Intel" PDI " — ۵ رشته", false},
      {{std::nullopt, std::nullopt, std::nullopt, CpuVendor::Amd}, "پردازندهٔ " FSI "AMD" PDI, std::nullopt},
      {{std::nullopt, std::nullopt, std::nullopt, CpuVendor::Undetermined}, "پردازندهٔ " FSI "ناشناخته" PDI, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cpu_text(row.cpu), row.text);
    DeviceProfile profile;
    profile.cpu = row.cpu;
    const DeviceRecommendation headroom = device_recommendations(profile)[5];
    EXPECT_EQ(headroom.recommended, row.headroom.value_or(false)) << row.text;
    // With no counts at all, the sentence must be the one given when the processor itself is
    // unknown.
    if (!row.headroom) {
      EXPECT_EQ(headroom.reason, device_recommendations(DeviceProfile{})[5].reason) << row.text;
    }
  }
  // Exactly four threads is still recommended.
  DeviceProfile four;
  four.cpu = CpuInfo{std::nullopt, 4u, 4u, CpuVendor::Intel};
  EXPECT_EQ(device_recommendations(four)[5].reason,
            "پردازندهٔ این دستگاه ۴ رشته دارد؛ روی چنین دستگاهی خاموش‌کردن سرویس‌های پس‌زمینه هنگام بازی فضای بیشتری آزاد می‌کند.");
}

// Covers the rows whose result depends on which kinds of disk or adapter are present.
TEST(DeviceProfile, DisksAndAdapters) {
  const std::vector<DiskInfo> disks = {
      {"a", DiskMedia::SolidState}, {"b", DiskMedia::Other}, {"c", DiskMedia::SolidState}};
  // The kinds are grouped, so the two SSDs are counted together although another disk stands
  // between them. The unknown disk appears in this text but not in the storage reason below.
  EXPECT_EQ(disks_text(disks), "۲ عدد SSD و ۱ دیسک با نوع نامشخص");
  DeviceProfile profile;
  profile.disks = disks;
  EXPECT_EQ(device_recommendations(profile)[1].reason,
            "۲ دیسک این دستگاه SSD است؛ TRIM روشن می‌شود و پیش‌واکشی هارد (که روی SSD سودی ندارد) نوشته نمی‌شود.");
  EXPECT_TRUE(device_recommendations(profile)[1].recommended);
  // The sentence for hard disks alone carries no count.
  profile.disks = {{"d", DiskMedia::HardDisk}};
  EXPECT_EQ(device_recommendations(profile)[1].reason,
            "دیسک این دستگاه مکانیکی است؛ پیش‌واکشی روشن می‌شود و TRIM روی آن معنایی ندارد.");

  struct Row {
    std::vector<GpuAdapter> gpus;
    const char* reason;
    bool recommended;
  };
  // Other is the vendor that gets passed over when a later adapter has a known one.
  const GpuAdapter basic{"0000", "Microsoft Basic Display Adapter", std::nullopt, GpuVendor::Other};
  const GpuAdapter radeon{"0001", "Radeon RX 7800 XT", std::nullopt, GpuVendor::Amd};
  // In the first row the basic adapter comes first, yet the Radeon is described. In the second
  // there is nothing better, so the basic adapter is named and the row is not recommended.
  const Row rows[] = {
      {{basic, radeon},
       "کارت این دستگاه AMD است (" FSI "Radeon RX 7800 XT" PDI ")؛ کلید EnableUlps روی همین درایور وجود دارد و خاموش می‌شود.",
       true},
      {{basic},
       "سازندهٔ کارت این دستگاه شناخته نشد (" FSI "Microsoft Basic Display Adapter" PDI ")؛ هیچ کلید سازنده‌ای حدسی نوشته نمی‌شود.",
       false},
  };
  for (const Row& row : rows) {
    DeviceProfile with_gpus;
    with_gpus.gpus = row.gpus;
    EXPECT_EQ(device_recommendations(with_gpus)[3].reason, row.reason);
    EXPECT_EQ(device_recommendations(with_gpus)[3].recommended, row.recommended);
  }
  // An unknown vendor adds no brackets after the name.
  EXPECT_EQ(gpu_text(basic), FSI "Microsoft Basic Display Adapter" PDI);
  EXPECT_EQ(gpu_text(radeon), FSI "Radeon RX 7800 XT (AMD)" PDI);
}

// Counts the processor queries, of which each reading of a profile makes one. The pause holds the
// first reading open so that the other threads arrive while it runs.
class CpuReadCountingHost : public testing::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  std::optional<CpuInfo> cpu_info() override {
    ++reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ForwardingHost::cpu_info();
  }
  // Atomic, because several threads could raise it at once if the reading were not limited to one.
  std::atomic<int> reads{0};
};

TEST(DeviceProfile, ProcessWideProfileIsReadOnceWhileOthersWait) {
  SimHost machine = SimHost::desktop();
  CpuReadCountingHost host(machine);
  std::vector<const DeviceProfile*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // Each thread captures its own copy of the index and writes only its own element, so the vector
  // needs no lock.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] { seen[i] = &device_profile(host); });
  }
  for (std::thread& thread : threads) thread.join();
  // Not exactly one: if something in the process asked for the profile earlier, this host is never
  // queried.
  EXPECT_LE(host.reads.load(), 1);
  // Equal addresses show that every caller got the same object and not an equal copy.
  for (const DeviceProfile* profile : seen) EXPECT_EQ(profile, seen.front());
  // A call made after the reading has finished gets that same object too.
  EXPECT_EQ(&device_profile(host), seen.front());
}

}  // namespace
}  // namespace tarvex::engine
