/*
 * Runs check_requirement and nic_family_of over tables of cases. The reasons are compared as whole
 * sentences, so the tests cover the choice of checker, the filled slots and the wording together.
 * A missing reason stands for a requirement that is met.
 */
#include "engine/device/requirement.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

// Builds the facts in member order; cases about one fact pass neutral values for the others.
DeviceFacts facts_with(std::optional<std::uint64_t> ram, CpuVendor vendor, std::vector<NicFamily> nics) {
  return DeviceFacts{ram, vendor, std::move(nics)};
}

TEST(Requirement, ReasonsInPersian) {
  struct Case {
    // Printed when the case fails, to tell the rows apart.
    const char* what;
    Requirement requirement;
    DeviceFacts facts;
    std::optional<std::string> reason;
  };
  // In this table "none" is the unread CPU vendor, not the absence of a requirement.
  const auto none = CpuVendor::Undetermined;
  const Case cases[] = {
      {"ram equal", MinRamMb{16384}, facts_with(16384, none, {}), std::nullopt},
      {"ram in megabytes", MinRamMb{16384}, facts_with(16236, none, {}),
       "این تغییر به رم بیشتری نیاز دارد؛ این دستگاه ۱۶۲۳۶ مگابایت رم دارد."},
      {"ram in gigabytes", MinRamMb{16384}, facts_with(8192, none, {}),
       "این تغییر به رم بیشتری نیاز دارد؛ این دستگاه ۸ گیگابایت رم دارد."},
      {"ram unread", MinRamMb{1}, facts_with(std::nullopt, none, {}),
       "مقدار رم این دستگاه خوانده نشد، پس این تغییر فعلاً اعمال نمی\u200cشود."},
      {"nic met", NicFamilies{{NicFamily::Intel, NicFamily::Realtek}},
       facts_with(1, none, {NicFamily::Other, NicFamily::Intel}), std::nullopt},
      {"nic listed with duplicates", NicFamilies{{NicFamily::Intel, NicFamily::Realtek}},
       facts_with(1, none, {NicFamily::Other, NicFamily::Other}),
       "این تغییر فقط روی خانوادهٔ درایور تأییدشده اعمال می\u200cشود و درایور کارت شبکه: سازندهٔ دیگر، سازندهٔ "
       "دیگر."},
      {"no nic", NicFamilies{{NicFamily::Intel}}, facts_with(1, none, {}),
       "این تغییر فقط روی خانوادهٔ درایور تأییدشده اعمال می\u200cشود و کارت شبکه\u200cای برای بررسی نبود."},
      {"cpu met", CpuVendors{{CpuVendor::Intel, CpuVendor::Amd}}, facts_with(1, CpuVendor::Amd, {}), std::nullopt},
      {"cpu other vendor", CpuVendors{{CpuVendor::Intel}}, facts_with(1, CpuVendor::Amd, {}),
       "این تغییر برای پردازندهٔ AMD نوشته نشده است."},
      {"cpu unknown maker", CpuVendors{{CpuVendor::Intel}}, facts_with(1, CpuVendor::Other, {}),
       "این تغییر برای پردازندهٔ ناشناخته نوشته نشده است."},
      {"cpu unread", CpuVendors{{CpuVendor::Intel}}, facts_with(1, none, {}),
       "سازندهٔ پردازنده خوانده نشد، پس این تغییر اعمال نمی\u200cشود."},
      {"none", NoRequirement{}, facts_with(std::nullopt, none, {}), std::nullopt},
  };
  // Comparing optionals checks both whether a reason exists and what it says.
  for (const Case& c : cases) EXPECT_EQ(check_requirement(c.requirement, c.facts), c.reason) << c.what;
}

// Covers mixed case, a name matching neither word, and blank names, including a tab followed by a
// no-break space.
TEST(Requirement, NicFamilyOfProviderName) {
  const std::pair<const char*, NicFamily> cases[] = {
      {"Intel Corporation", NicFamily::Intel}, {"Realtek", NicFamily::Realtek},
      {"REALTEK Semiconductor", NicFamily::Realtek}, {"   ", NicFamily::Undetermined},
      {"", NicFamily::Undetermined}, {"\t\u00a0", NicFamily::Undetermined},
      {"Microsoft", NicFamily::Other},
  };
  for (const auto& [text, family] : cases) EXPECT_EQ(nic_family_of(text), family) << text;
}

}  // namespace
}  // namespace tarvex::engine
