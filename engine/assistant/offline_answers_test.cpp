/*
 * Pins the offline answers against a device state built in memory. One table-driven test sends
 * many questions and checks how each answer begins, which shows the topic that was picked; the
 * next tests compare longer texts and the lists built from the groups, and the last one checks the
 * counts. Most of them share one sample context and its expected status line, so a change to the
 * sample's flags has to be carried over to that constant.
 */
#include "engine/assistant/offline_answers.hpp"

#include <gtest/gtest.h>

#include <tarvex/product_settings.hpp>

namespace tarvex::engine {
namespace {

// Thirteen groups: timer, islc and game_mode on; power and gpu locked.
AssistantContext sample_context() {
  AssistantContext context;
  // The members are given in the order id, on, locked, reason, so each group starts off and free.
  for (const GroupId id : k_all_groups) context.groups.push_back({id, false, false, std::nullopt});
  // The indexes below follow the order of k_all_groups: 0, 1 and 2 are timer, islc and game_mode,
  // 3 is power and 6 is gpu. Reordering that list would change which groups the expected texts
  // must name.
  for (const std::size_t i : {0u, 1u, 2u}) context.groups[i].on = true;
  context.groups[3].locked = true;
  context.groups[3].reason = "نیاز به اجرای با دسترسی مدیر";
  // Gets no reason, which is what makes the list of locked groups reach its fallback text.
  context.groups[6].locked = true;
  return context;
}

// 13 groups minus 2 locked give 11 available, and 3 are on, so the line reads 3 of 11 with
// administrator access "no".
const std::string k_summary = "۳ از ۱۱ گروه در دسترس روشن است؛ دسترسی مدیر: خیر.";

// Cuts by length without comparing, and substr throws when the answer is shorter than the summary,
// so callers check the beginning first.
std::string second_part(const std::string& answer) { return answer.substr(k_summary.size()); }

struct TopicCase {
  const char* question;
  const char* begins;  // how the text after the summary and its line feed begins
};

TEST(OfflineAnswer, EachTopicByItsKeywordsWithOrWithoutTheJoiner) {
  // The rows go through the topics in table order and end with questions that no topic takes. When
  // a keyword is added to an early topic, a later row can fail because its question is now caught
  // sooner.
  const TopicCase cases[] = {
      {"تایمر رزولوشن چیست؟", "تایمر رزولوشن، رزولوشن ویندوز"},
      {"Timer RESOLUTION?", "تایمر رزولوشن، رزولوشن ویندوز"},
      {"تایمر را روشن کن", "تایمر رزولوشن، رزولوشن ویندوز"},  // the timer topic comes before "on"
      {"پاک‌سازی حافظه یعنی چه", "پاک‌سازی حافظه، حافظهٔ استندبای"},
      {"پاک‌سازی حافظه یعنی چه", "پاک‌سازی حافظه، حافظهٔ استندبای"},
      {"حافظه چیست", "پاک‌سازی حافظه، حافظهٔ استندبای"},
      {"standby list", "پاک‌سازی حافظه، حافظهٔ استندبای"},
      {"BIOS", "اگر مادربرد یا ویندوز اجازه ندهد"},
      {"RGB چه کاری می‌کند؟", "صفحهٔ نورپردازی (RGB)"},
      {"why is it disabled", "صفحهٔ نورپردازی (RGB)"},  // "led" anywhere
      {"نور پردازی", "صفحهٔ نورپردازی (RGB)"},
      {"چطور تغییرات را بازگردانی کنم؟", "قبل از هر تغییر، مقدار قبلی"},
      {"اسنپ‌شات", "قبل از هر تغییر، مقدار قبلی"},
      {"اسنپ‌شات", "قبل از هر تغییر، مقدار قبلی"},
      {"نقطهٔ بازگردانی", "قبل از هر تغییر، مقدار قبلی"},
      {"با ویندوز بالا بیاید؟", "اجرای خودکار با ویندوز از تنظیمات"},
      {"چه داده‌ای می‌فرستی", "اگر کلید مدل را تنظیم نکنی"},
      {"uninstall", "قبل از حذف، در صفحهٔ پاک‌سازی"},
      {"کار نمی‌کند", "دلیل هر قفل روی همان ردیف گروه"},
      {"کار نمی‌کنه", "دلیل هر قفل روی همان ردیف گروه"},
      {"یک Error دیدم", "دلیل هر قفل روی همان ردیف گروه"},
      {"پریست بازی", "برای هر بازی نصب‌شده"},
      {"چرا شبکه قفل است؟", "دلیل قفل بودن این گروه‌ها:"},
      {"روشن‌ها", "گروه‌های روشن:"},
      {"روشن‌ها", "گروه‌های روشن:"},
      {"چه پیشنهادی داری", "پیشنهاد: این گروه‌ها را روشن کن — "},
      {"ادمین", "\nبعضی گروه‌ها برای اعمال شدن"},
      {"رجیستری", "هر گروه چند تغییر مشخص در ویندوز است"},
      {"تله‌متری", "هر گروه چند تغییر مشخص در ویندوز است"},
      {"سلام", "این را نمی‌دانم."},
      {"حافظه", "این را نمی‌دانم."},  // alone it picks no topic
      {"   ", "این را نمی‌دانم."},
  };
  const AssistantContext context = sample_context();
  for (const TopicCase& c : cases) {
    const std::string answer = offline_answer(context, c.question);
    // An assertion and not an expectation: it ends the test before the cut below works on an
    // answer that has no summary. The check at the end of the loop lets the remaining rows run.
    ASSERT_TRUE(answer.starts_with(k_summary)) << c.question;
    const std::string rest = second_part(answer);
    const std::string begins = c.begins;
    // Mirrors topic_answer: a line feed comes between summary and text unless the text already
    // starts with one, as the administrator row does.
    const std::string expected = begins.starts_with('\n') ? begins : "\n" + begins;
    EXPECT_TRUE(rest.starts_with(expected)) << c.question << "\n" << answer;
  }
}

// The handle stands isolated in both answers that name it: left to itself,
// its "@" would take the right-to-left paragraph's side and end the handle.
TEST(OfflineAnswer, WholeTextsWithTheIsolatedSupportHandle) {
  const AssistantContext context = sample_context();
  ASSERT_TRUE(k_support_chat_handle.starts_with("@"));
  // U+2068 opens a first-strong isolate and U+2069 closes it; both are invisible but are part of
  // the compared bytes.
  const std::string handle = "\u2068" + std::string(k_support_chat_handle) + "\u2069";
  EXPECT_EQ(offline_answer(context, "تایمر"),
            k_summary + "\nتایمر رزولوشن، رزولوشن ویندوز را برای مدتی که خودت انتخاب می‌کنی پایین می‌آورد تا بازی "
                        "روان‌تر اجرا شود، و وقتی تایمر تمام شد خودش رزولوشن قبلی را برمی‌گرداند.");
  // Here the handle stands in the middle of the sentence, so the parts before and after it are
  // checked together with the joining.
  EXPECT_EQ(offline_answer(context, "مشکل"),
            k_summary + "\nدلیل هر قفل روی همان ردیف گروه نوشته شده؛ اول همان را بخوان. اگر جوابش نبود، در تلگرام " +
                handle + " بپرس و اگر خطایی دیدی متنش را همان‌جا بفرست.");
  // An empty question never enters the topic loop. Only the start and the end of the default text
  // are compared, so its middle may change without failing here.
  const std::string fallback = offline_answer(context, "");
  EXPECT_TRUE(fallback.starts_with(k_summary + "\nاین را نمی‌دانم. من فقط دربارهٔ تاروکس")) << fallback;
  EXPECT_TRUE(fallback.ends_with("حریم داده و نورپردازی RGB. اگر جوابت اینجا هم نبود، در تلگرام " + handle + " بپرس."))
      << fallback;
}

TEST(OfflineAnswer, ListsFromTheGroupState) {
  AssistantContext context = sample_context();
  // Shows both forms of a row: power with its own reason, gpu with the fallback text.
  EXPECT_EQ(offline_answer(context, "چرا"),
            k_summary + "\nدلیل قفل بودن این گروه‌ها:\n- پاور: نیاز به اجرای با دسترسی مدیر\n- گرافیک: دلیل نامشخص");
  EXPECT_EQ(offline_answer(context, "فعال"),
            k_summary + "\nگروه‌های روشن:\n- تایمر\n- پاک‌سازی حافظه\n- حالت بازی");
  // Eight names are left from 13 groups after 3 on and 2 locked. The note in parentheses is there
  // only because some groups are locked.
  const std::string suggested = offline_answer(context, "بهینه");
  EXPECT_EQ(suggested, k_summary +
                           "\nپیشنهاد: این گروه‌ها را روشن کن — شبکه، ذخیره‌سازی، آداپتور شبکه، لوازم جانبی، سرویس‌ها، "
                           "تنظیمات بایوس، حذف تلمتری و ردیابی، بهینه‌سازی برنامه‌ها.\n"
                           "(گروه‌های قفل‌شده را نمی‌توان روشن کرد تا دلیلشان برطرف شود.)");

  AssistantContext all_on;
  all_on.elevated = true;
  for (const GroupId id : k_all_groups) all_on.groups.push_back({id, true, false, std::nullopt});
  // With 13 on and 13 available, the second check in suggestions answers before any names are
  // collected.
  EXPECT_EQ(offline_answer(all_on, "توصیه"),
            "۱۳ از ۱۳ گروه در دسترس روشن است؛ دسترسی مدیر: بله.\nهمه گروه‌های در دسترس روشن‌اند؛ چیز دیگری برای "
            "روشن کردن نمانده است.");
  EXPECT_EQ(offline_answer(all_on, "قفل"),
            "۱۳ از ۱۳ گروه در دسترس روشن است؛ دسترسی مدیر: بله.\nهیچ گروهی قفل نیست؛ همه گروه‌ها قابل تغییرند.");

  const AssistantContext empty;
  // Without groups, on equals available too (0 and 0), so this text depends on the check for
  // locked groups coming first.
  EXPECT_EQ(offline_answer(empty, "پیشنهاد"),
            "۰ از ۰ گروه در دسترس روشن است؛ دسترسی مدیر: خیر.\nهمه گروه‌ها قفل‌اند، پس فعلاً چیزی برای پیشنهاد نیست. "
            "دلیل هر قفل را با پرسیدن «چرا قفل است؟» ببین.");
  EXPECT_EQ(offline_answer(empty, "روشن"), "۰ از ۰ گروه در دسترس روشن است؛ دسترسی مدیر: خیر.\nالان هیچ گروهی روشن نیست.");
}

TEST(StatusSummary, CountsInPersianDigits) {
  AssistantContext context = sample_context();
  EXPECT_EQ(status_summary(context), k_summary);
  const GroupCounts counts = group_counts(context);
  EXPECT_EQ(counts.total, 13u);
  EXPECT_EQ(counts.available, 11u);
  // More lines on than available (a locked group still on) is printed as it is.
  context.groups[3].on = true;
  // Group 3 now has both flags: the on count goes from 3 to 4, while available stays 13 - 2 = 11.
  EXPECT_EQ(status_summary(context), "۴ از ۱۱ گروه در دسترس روشن است؛ دسترسی مدیر: خیر.");
}

}  // namespace
}  // namespace tarvex::engine
