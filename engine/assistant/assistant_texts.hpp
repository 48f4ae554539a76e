/*
 * Holds the assistant's wording as constants, with no logic of its own. Texts that take a value
 * are cut in two where it goes, and the spaces at the cut belong to the pieces, so joining them
 * needs no extra separator. The prompt and the reply parser form a pair: the action names, fields
 * and JSON shape described to the model here are those parse_action and parse_model_reply accept,
 * so a change on one side needs the other. The reply messages and action labels are used by that
 * same parser, and its tests repeat several of them word for word.
 */
#pragma once

// The assistant's Persian texts: the system prompt, the status table, the
// reply messages, a settings refusal and action labels, and the offline
// answers with their keywords.

namespace tarvex::engine::assistant_texts {

// System prompt, line by line; the action limit and the group ids are
// written between the pieces of lines 10 and 15.
inline constexpr const char* prompt_identity = "تو دستیار فارسی‌زبان برنامهٔ ویندوزی «Tarvex» هستی.";
inline constexpr const char* prompt_job = "کار تو توضیح وضعیت بهینه‌سازی و پیشنهاد تغییر است.";
inline constexpr const char* prompt_rules = "قواعد:";
inline constexpr const char* prompt_rule_1 = "1) فقط فارسی و کوتاه پاسخ بده.";
// Tells the model that it only proposes and the user confirms. The reply code keeps to this: it
// turns actions into labelled rows and applies none.
inline constexpr const char* prompt_rule_2 =
    "2) تو خودت هیچ تغییری در ویندوز اعمال نمی‌کنی؛ فقط می‌توانی پیشنهاد بدهی و کاربر آن را تأیید کند.";
// The parser backs this rule for the actions list, since an entry other than the two known actions
// empties the whole list.
inline constexpr const char* prompt_rule_3 = "3) هیچ دستور رجیستری، خط فرمان، اسکریپت یا کدی اجرا یا پیشنهاد نکن.";
inline constexpr const char* prompt_rule_4 = "4) هیچ‌وقت رمز عبور یا اطلاعات سخت‌افزاری را درخواست نکن و اگر دیدی بازگو نکن.";
// The reason the model is asked to explain comes from the lock column of the status table.
inline constexpr const char* prompt_rule_5 = "5) گروه قفل‌شده را پیشنهاد نکن؛ فقط دلیل قفل بودنش را توضیح بده.";
// The number written after this piece has to agree with k_max_actions. parse_actions does not
// shorten a longer list but drops it, so a model told five would lose all five.
inline constexpr const char* prompt_rule_6_before = "6) حداکثر ";
inline constexpr const char* prompt_rule_6_after = " اقدام در هر پاسخ مجاز است.";
// Says "these two actions", so a third kind would need this sentence, a line below it and a branch
// in parse_action.
inline constexpr const char* prompt_actions = "اگر می‌خواهی تغییری پیشنهاد بدهی، فقط و فقط از این دو اقدام استفاده کن:";
// The name and fields are spelled exactly as parse_action compares them, case included: "Boost" in
// place of "boost" is refused.
inline constexpr const char* prompt_set_group = "- \"set_group\" با فیلدهای id و on (مثلاً روشن کردن یک گروه)";
// Boost takes "on" alone; an id sent with it is ignored.
inline constexpr const char* prompt_boost = "- \"boost\" با فیلد on (روشن/خاموش کردن همهٔ گروه‌های مجاز)";
// The ids listed after this must be in the form parse_group_id accepts, such as "power"; "POWER"
// is refused and takes the other actions down with it.
inline constexpr const char* prompt_groups = "گروه‌های مجاز: ";
inline constexpr const char* prompt_shape = "پاسخ را همیشه به‌صورت یک شیء JSON و دقیقاً با همین ساختار برگردان:";
// The example is itself a valid reply: it parses to the message and one SetGroupAction for power,
// on. Keep it so when editing, as the model is told to copy this exact structure.
inline constexpr const char* prompt_example =
    "{\"message\":\"پاسخ فارسی\",\"actions\":[{\"action\":\"set_group\",\"id\":\"power\",\"on\":true}]}";
// An empty list and a missing "actions" member both parse to no actions.
inline constexpr const char* prompt_no_action = "اگر اقدامی لازم نیست، actions را یک فهرست خالی بگذار.";

// Status table.
inline constexpr const char* table_heading = "وضعیت واقعی این دستگاه:";
inline constexpr const char* table_admin = "- دسترسی مدیر: ";
inline constexpr const char* table_admin_yes = "دارد";
inline constexpr const char* table_admin_no = "ندارد";
// Names the three columns in order, so each group row has to give id, state and lock in that
// order.
inline constexpr const char* table_groups = "گروه‌ها (شناسه | وضعیت | قفل):";
inline constexpr const char* table_on = "روشن";
inline constexpr const char* table_off = "خاموش";
inline constexpr const char* table_free = "آزاد";
// Ends in a dash and a space because the lock reason follows on the same row; the free state has
// nothing after it.
inline constexpr const char* table_locked = "قفل — ";
inline constexpr const char* table_closing = "پرسش کاربر را فقط بر پایهٔ همین وضعیت پاسخ بده.";
inline constexpr const char* question_prefix = "پرسش کاربر: ";

// Notices of a local answer given in place of the model's.
inline constexpr const char* notice_no_connection = "ارتباط با مدل برقرار نشد؛ پاسخ محلی نمایش داده می‌شود.";
inline constexpr const char* notice_code_before = "مدل پاسخ درست نداد (کد ";
// U+200F is a right-to-left mark. Without it the closing bracket could be laid out on the wrong
// side of the left-to-right digits before it, as in a notice with code 503.
inline constexpr const char* notice_code_after = "\u200F)؛ پاسخ محلی نمایش داده می‌شود.";
inline constexpr const char* notice_empty = "پاسخ مدل خالی بود؛ پاسخ محلی نمایش داده می‌شود.";

// The reason a service address on another machine over plain http is refused.
inline constexpr const char* settings_plain_http_elsewhere =
    "آدرس با \u2068http://\u2069 بدون رمزنگاری فقط برای سرویسی روی همین دستگاه (\u2068loopback\u2069) پذیرفته "
    "می‌شود؛ برای سرویسی روی دستگاه دیگر، آدرس باید با \u2068https://\u2069 شروع شود.";

// Model replies that cannot be used as they stand.
inline constexpr const char* reply_none = "پاسخی از مدل دریافت نشد.";
// Takes the place of a message that is present but blank, so any actions sent with it are still
// returned.
inline constexpr const char* reply_blank = "پاسخ مدل خالی بود.";
// For text that starts like JSON, with "{" or "[", yet gives no object with a string message.
// Other text is shown as it came.
inline constexpr const char* reply_unreadable = "پاسخ مدل قابل خواندن نبود.";

// Action labels.
inline constexpr const char* action_boost_on = "روشن کردن همه گروه‌های مجاز";
inline constexpr const char* action_boost_off = "خاموش کردن همه گروه‌ها";
// The group's label is appended straight after the trailing space, giving "روشن کردن پاور" for
// power.
inline constexpr const char* action_group_on = "روشن کردن ";
inline constexpr const char* action_group_off = "خاموش کردن ";

// Offline answers.
inline constexpr const char* summary_between = " از ";
// The full sentence has a number on each side of summary_between and one of the two words below at
// its end: "3 از 8 گروه در دسترس روشن است؛ دسترسی مدیر: بله".
inline constexpr const char* summary_after = " گروه در دسترس روشن است؛ دسترسی مدیر: ";
inline constexpr const char* summary_yes = "بله";
inline constexpr const char* summary_no = "خیر";

// The longer answers are adjacent literals which the compiler joins with nothing between them, so
// the space closing each piece is what keeps two words apart.
inline constexpr const char* text_timer =
    "تایمر رزولوشن، رزولوشن ویندوز را برای مدتی که خودت انتخاب می‌کنی پایین می‌آورد تا بازی روان‌تر اجرا شود، و وقتی "
    "تایمر تمام شد خودش رزولوشن قبلی را برمی‌گرداند.";
inline constexpr const char* text_memory =
    "پاک‌سازی حافظه، حافظهٔ استندبای ویندوز را آزاد می‌کند؛ ویندوز فایل‌هایی را که فکر می‌کند بعداً لازم می‌شوند نگه "
    "می‌دارد و همین می‌تواند جای بازی را تنگ کند. با خاموش کردنش مقدار قبلی برمی‌گردد.";
inline constexpr const char* text_bios =
    "اگر مادربرد یا ویندوز اجازه ندهد، گروه قفل می‌ماند و برنامه چیزی را به‌زور عوض نمی‌کند؛ دلیل قفل روی همان ردیف "
    "نوشته شده است.";
// States that no light is switched or changed in this version, so it has to be rewritten once that
// stops being true.
inline constexpr const char* text_lighting =
    "صفحهٔ نورپردازی (RGB) سخت‌افزار نورپردازی را می‌شناسد — کنترلر Aura مادربرد و تعداد کانال‌هایش، دستگاه‌های Dynamic "
    "Lighting و ماژول‌های حافظه — ولی در این نسخه هیچ نوری را روشن یا عوض نمی‌کند. نوشتن روی کنترلر تست‌شده نیست و حدس "
    "زدنش می‌تواند رنگ یا فریمور را خراب کند. پایین همان صفحه یک گزارش سازگاری آماده است؛ کپی کن و برای پشتیبانی بفرست "
    "تا مدل تو در نوبت تست بیاید.";
// Describes two separate ways back, the per-group button and the Windows restore point made at
// most once a day, and exempts the timer and memory cleaning from manual restoring.
inline constexpr const char* text_restore =
    "قبل از هر تغییر، مقدار قبلی نگه داشته می‌شود؛ در صفحهٔ پاک‌سازی برای هر گروه یک دکمهٔ «بازگردانی» هست که همان "
    "مقدارها را برمی‌گرداند. جدا از آن، پیش از اعمالی که به دسترسی مدیر نیاز دارد، ویندوز یک نقطهٔ بازگردانی می‌سازد — "
    "حداکثر یک بار در روز. تایمر و پاک‌سازی حافظه خودشان برمی‌گردند و به بازگردانی دستی نیاز ندارند.";
inline constexpr const char* text_startup =
    "اجرای خودکار با ویندوز از تنظیمات برنامه روشن یا خاموش می‌شود، و برنامه وضعیت واقعی را از ویندوز می‌خواند: اگر در "
    "Task Manager خاموشش کنی، همین‌جا هم خاموش نشان داده می‌شود.";
inline constexpr const char* text_privacy =
    "اگر کلید مدل را تنظیم نکنی، هیچ چیزی از دستگاه بیرون نمی‌رود و همین دانش داخلی جواب می‌دهد. اگر کلید بگذاری، فقط "
    "دسترسی مدیر و روشن/خاموش بودن گروه‌ها به مدل می‌رود؛ مسیرها هرگز فرستاده نمی‌شوند.";
// The order matters to the user: groups are restored first and the program removed after, or some
// registry values stay behind.
inline constexpr const char* text_uninstall =
    "قبل از حذف، در صفحهٔ پاک‌سازی گروه‌هایی را که تنظیمات سیستم را نگه داشته‌اند بازگردانی کن؛ بعد از تنظیمات ویندوز "
    "حذفش کن. اگر بازگردانی را نزنی، بعضی مقدارهای رجیستری سر جایشان می‌مانند.";
// The support chat handle stands between the two pieces.
inline constexpr const char* text_problems_before =
    "دلیل هر قفل روی همان ردیف گروه نوشته شده؛ اول همان را بخوان. اگر جوابش نبود، در تلگرام ";
inline constexpr const char* text_problems_after = " بپرس و اگر خطایی دیدی متنش را همان‌جا بفرست.";
inline constexpr const char* text_games =
    "برای هر بازی نصب‌شده می‌توانی یک پریست بسازی؛ پریست همان گروه‌ها را از مسیر اسنپ‌شات نگه می‌دارد و با تمام شدن بازی "
    "فقط همان گروه‌ها به حالت قبل برمی‌گردند، نه بقیهٔ تنظیمات.";
inline constexpr const char* text_tweaks =
    "هر گروه چند تغییر مشخص در ویندوز است — یک مقدار رجیستری، یک سرویس یا یک برنامه‌ریزی. مقدار قبلی قبل از اعمال نگه "
    "داشته می‌شود و با خاموش کردن گروه همان مقدار برمی‌گردد.";
// Opens with a line feed, so it starts on its own line when added after another text; shown alone
// it would begin with an empty line.
inline constexpr const char* text_admin =
    "\nبعضی گروه‌ها برای اعمال شدن به دسترسی مدیر نیاز دارند. اگر دلیل قفلشان «نیاز به اجرای با دسترسی مدیر» است، برنامه "
    "را ببند و با گزینهٔ «اجرا به‌عنوان مدیر» باز کن. برنامه خودش هم می‌تواند با همان دسترسی دوباره باز شود.";
// The default answer; the support chat handle stands between the pieces.
inline constexpr const char* text_default_before =
    "این را نمی‌دانم. من فقط دربارهٔ تاروکس و وضعیت همین سیستم جواب می‌دهم؛ چت‌بات عمومی نیستم. موضوع‌هایی که می‌توانم "
    "توضیح بدهم: تایمر رزولوشن، پاک‌سازی حافظه، حالت بازی و پریست‌ها، تنظیمات بایوس، دسترسی مدیر، بازگردانی تغییرات، "
    "اجرای خودکار با ویندوز، حریم داده و نورپردازی RGB. اگر جوابت اینجا هم نبود، در تلگرام ";
inline constexpr const char* text_default_after = " بپرس.";

inline constexpr const char* locked_none = "هیچ گروهی قفل نیست؛ همه گروه‌ها قابل تغییرند.";
inline constexpr const char* locked_heading = "دلیل قفل بودن این گروه‌ها:";
// A group can be locked with no reason given, since ContextGroupLine::reason is optional; this
// fills the gap under the heading.
inline constexpr const char* locked_no_reason = "دلیل نامشخص";
inline constexpr const char* on_none = "الان هیچ گروهی روشن نیست.";
inline constexpr const char* on_heading = "گروه‌های روشن:";
// Kept apart from suggest_all_on because the user's next step differs: here the locks have to be
// understood first, there nothing is left to do.
inline constexpr const char* suggest_all_locked =
    "همه گروه‌ها قفل‌اند، پس فعلاً چیزی برای پیشنهاد نیست. دلیل هر قفل را با پرسیدن «چرا قفل است؟» ببین.";
inline constexpr const char* suggest_all_on = "همه گروه‌های در دسترس روشن‌اند؛ چیز دیگری برای روشن کردن نمانده است.";
inline constexpr const char* suggest_before = "پیشنهاد: این گروه‌ها را روشن کن — ";
// The Persian comma, U+060C, with a space, for the names listed after suggest_before.
inline constexpr const char* suggest_list_separator = "، ";
inline constexpr const char* suggest_locked_note = "(گروه‌های قفل‌شده را نمی‌توان روشن کرد تا دلیلشان برطرف شود.)";

// Keywords of the offline topics, matched with U+200C ignored.
inline constexpr const char* keys_timer[] = {"تایمر", "رزولوشن", "resolution"};
// Latin keywords in these lists are all lower case; keep new ones the same. The array sizes come
// from the initialisers, so a word can be added without changing a count.
inline constexpr const char* keys_memory[] = {"پاک‌سازی حافظه", "پاک\u200Cسازی حافظه", "islc", "استندبای", "standby"};
inline constexpr const char* keys_bios[] = {"بایوس", "bios"};
// Both the joined and the spaced spelling are listed because ignoring U+200C does not remove an
// ordinary space.
inline constexpr const char* keys_lighting[] = {"rgb", "نورپردازی", "نور پردازی", "نوار نور", "led"};
inline constexpr const char* keys_restore[] = {"بازگردانی", "بازگشت", "اسنپ‌شات", "اسنپ شات", "snapshot", "restore",
                                               "نقطهٔ بازگردانی", "نقطه بازگردانی"};
inline constexpr const char* keys_startup[] = {"اجرای خودکار", "خودکار اجرا", "استارتاپ", "startup", "autostart",
                                               "با ویندوز بالا"};
inline constexpr const char* keys_privacy[] = {"حریم", "privacy", "چه داده", "چه اطلاعاتی", "به سرور", "جاسوسی"};
inline constexpr const char* keys_uninstall[] = {"حذف برنامه", "پاک کردن برنامه", "uninstall", "حذفش کنم"};
inline constexpr const char* keys_problems[] = {"پشتیبانی", "مشکل", "کار نمی‌کند", "کار نمی‌کنه", "خطا", "ارور", "error"};
inline constexpr const char* keys_games[] = {"بازی", "گیم", "game", "پریست", "preset"};
// These are broad words, and one question can hold keywords of several topics: "چرا پاور روشن
// نیست" has "چرا" from here and "روشن" from keys_on. Each word added widens that overlap.
inline constexpr const char* keys_locked[] = {"چرا", "قفل", "locked", "بسته"};
inline constexpr const char* keys_on[] = {"روشن", "فعال", "روشن‌ها", "چیا", "چه چیزی", "چه چیزهایی"};
inline constexpr const char* keys_suggest[] = {"پیشنهاد", "توصیه", "بهترین", "چیکار", "چه کار", "بهینه"};
inline constexpr const char* keys_admin[] = {"ادمین", "مدیر", "دسترسی"};
inline constexpr const char* keys_tweaks[] = {"رجیستری", "توییک", "tweak", "تنظیم", "تلمتری", "تلهمتری", "سرویس"};
// The memory topic also matches a question holding both of these.
inline constexpr const char* memory_word = "حافظه";
// Covers "حافظه چیست", which holds none of the phrases in keys_memory. Both words are required
// because either alone is too general.
inline constexpr const char* memory_what = "چیست";

}  // namespace tarvex::engine::assistant_texts
