/*
 * Keeps the Persian wording of the tweak groups apart from the code that changes settings. The
 * group labels form one array read by index, and each group then has a namespace with section
 * headings and a title and note for each setting. The constants point to string literals, which
 * live as long as the program, so views of them may be kept. Names such as section_capture and
 * diagtrack_title recur with different meaning or wording, so the namespace decides which text is
 * used. Many words contain the invisible zero-width non-joiner, which an edit must preserve.
 */
#pragma once

// The Persian labels of the tweak groups, in table order.
namespace tarvex::engine::group_texts {

// group_label uses the GroupId value as index: storage is 5 and gets the sixth text. The array
// takes its size from the list, so the compiler does not notice a missing label; with twelve
// entries, apps at index 12 would read past the end.
inline constexpr const char* labels[] = {
    "تایمر",
    "پاک‌سازی حافظه",
    "حالت بازی",
    "پاور",
    "شبکه",
    "ذخیره‌سازی",
    "گرافیک",
    "آداپتور شبکه",
    "لوازم جانبی",
    "سرویس‌ها",
    "تنظیمات بایوس",
    "حذف تلمتری و ردیابی",
    "بهینه‌سازی برنامه‌ها",
};

}  // namespace tarvex::engine::group_texts

// The game_mode group's items, sections and effects.
namespace tarvex::engine::group_texts::game_mode {

// views::section_game_mode repeats this text for the row of the game boost. Reword both together,
// or one heading appears in two spellings.
inline constexpr const char* section_game_mode = "حالت بازی (Game Mode)";
inline constexpr const char* section_capture = "ضبط صفحه";
inline constexpr const char* section_notifications = "اعلان‌ها";

// This item and the next switch something on: the first Game Mode itself, the second its automatic
// start for each game without a question.
inline constexpr const char* auto_game_mode_title = "روشن‌کردن Game Mode";
inline constexpr const char* auto_game_mode_note = "ویندوز هنگام بازی منابع را به بازی می‌دهد و کارهای سنگین پس‌زمینه را عقب می‌اندازد.";
inline constexpr const char* allow_auto_title = "Game Mode خودکار";
inline constexpr const char* allow_auto_note = "Game Mode بدون پرسیدن و برای هر بازی به‌طور خودکار فعال می‌شود.";
// From here to toasts_title the titles state the result, "turn off" or "without". An applied item
// therefore means that the Windows feature is disabled, whatever number its registry value holds.
inline constexpr const char* game_dvr_title = "خاموش‌کردن ضبط Game DVR";
inline constexpr const char* game_dvr_note = "ضبط پس‌زمینه ویندوز که در هر بازی چند فریم هزینه دارد کامل خاموش می‌شود.";
inline constexpr const char* app_capture_title = "خاموش‌کردن ضبط برنامه‌ها";
inline constexpr const char* app_capture_note = "Game Bar دیگر نمی‌تواند از بازی فیلم‌برداری کند یا اسکرین‌شات بگیرد.";
// Differs from the two capture items above: this one is about clips of moments already past, for
// which Windows has to keep recording into memory. The note names that memory and processor cost
// as the reason.
inline constexpr const char* historical_capture_title = "خاموش‌کردن ضبط گذشته";
inline constexpr const char* historical_capture_note = "ویندوز کلیپ لحظه‌های قبل را در حافظه نگه نمی‌دارد؛ همان چیزی که رم و پردازنده مصرف می‌کند.";
inline constexpr const char* startup_panel_title = "بدون پنجرهٔ شروع Game Bar";
inline constexpr const char* startup_panel_note = "وقتی بازی باز می‌شود پنجرهٔ Game Bar روی صفحه ظاهر نمی‌شود.";
inline constexpr const char* nexus_title = "بدون رابط Xbox Game Bar";
inline constexpr const char* nexus_note = "دکمهٔ Xbox دیگر رابط سنگین Game Bar را باز نمی‌کند.";
// The reason given is focus as well as screen space: a pop-up can take the input focus away from a
// running game.
inline constexpr const char* toasts_title = "خاموش‌کردن اعلان‌های پاپ‌آپ";
inline constexpr const char* toasts_note = "اعلان‌های ویندوز در حین بازی روی صفحه نمی‌آیند و فوکوس بازی را نمی‌گیرند.";

}  // namespace tarvex::engine::group_texts::game_mode

// The bios_tuner group's items, sections and effects.
namespace tarvex::engine::group_texts::bios_tuner {

inline constexpr const char* section_scheduler = "زمان‌بند ویندوز";
inline constexpr const char* section_power_throttling = "محدودسازی انرژی";
inline constexpr const char* section_memory = "حافظه";

inline constexpr const char* priority_title = "سهم بیشتر پردازنده برای بازی";
// The closing sentence says that this is a Windows setting and not a BIOS one. It is needed
// because the group's label speaks of BIOS settings, so keep it as long as that label stands.
inline constexpr const char* priority_note = "زمان‌بند ویندوز به پنجره فعال (بازی) سهم زمانی طولانی‌تر و ثابت می‌دهد تا کارهای پس‌زمینه فریم را نگیرند. این تنظیم سطح ویندوز است، نه بایوس.";
// Here "off" costs energy: Windows no longer slows background programs to spare the battery. The
// note therefore points to laptops, where the difference shows most.
inline constexpr const char* throttling_title = "خاموش‌کردن محدودسازی انرژی پردازنده";
inline constexpr const char* throttling_note = "ویندوز دیگر برای صرفه‌جویی در باتری سرعت برنامه‌های پس‌زمینه را کم نمی‌کند؛ روی لپ‌تاپ اثر واضح‌تری دارد.";
// The benefit is tied to a condition, enough RAM. Kernel code that stays resident takes memory
// from everything else, so the note must not promise a gain on every machine.
inline constexpr const char* paging_title = "نگه‌داشتن هستهٔ ویندوز در حافظه";
inline constexpr const char* paging_note = "کد و درایورهای حالت هسته در حافظهٔ فیزیکی می‌مانند و به فایل صفحه‌بندی نمی‌روند؛ روی سیستمی که رم کافی دارد، معطلی‌های ناگهانی کمتر می‌شود.";

}  // namespace tarvex::engine::group_texts::bios_tuner

// The power group's plan settings, sections and the plan's own display item.
namespace tarvex::engine::group_texts::power {

inline constexpr const char* section_processor = "پردازنده";
inline constexpr const char* section_devices = "دستگاه‌ها و لینک";
inline constexpr const char* section_plan = "طرح برق";

// The only note in this namespace that sets laptops apart by machine type; the others that draw a
// line do so between mains and battery. Keep the two apart, since a laptop can also run on mains.
inline constexpr const char* boost_title = "حالت تقویت پردازنده";
inline constexpr const char* boost_note = "پردازنده اجازهٔ رفتن به بالاترین فرکانس تقویت (Boost) را دارد؛ روی لپ‌تاپ محافظه‌کارانه‌تر تنظیم می‌شود.";
// A Windows power plan stores one value for mains and one for battery, and this note has to
// describe both: cores stay out of low-power states on mains but may drop on battery. The cooling
// and disk notes follow the same pattern.
inline constexpr const char* min_state_title = "کف وضعیت پردازنده";
inline constexpr const char* min_state_note = "روی برق شهر هسته‌ها به حالت‌های کم‌مصرف نمی‌روند تا فرکانس بازی افت نکند؛ روی باتری پردازنده اجازهٔ پایین‌آمدن دارد.";
inline constexpr const char* max_state_title = "سقف وضعیت پردازنده";
inline constexpr const char* max_state_note = "سقف فرکانس پردازنده باز می‌ماند تا ویندوز آن را زیر بار پایین نکشد.";
// The two policies differ in what comes first under heat. On mains the fan speeds up before the
// frequency drops; on battery the frequency drops first, which saves noise and power.
inline constexpr const char* cooling_title = "سیاست خنک‌کاری";
inline constexpr const char* cooling_note = "روی برق، فن پیش از کم‌کردن فرکانس بالا می‌رود؛ روی باتری اول فرکانس کم می‌شود تا صدا و مصرف کمتر باشد.";
// The wording is "less often", not "never", so it stays true for a setting that only reduces link
// power saving.
inline constexpr const char* pcie_title = "مدیریت انرژی لینک PCIe";
inline constexpr const char* pcie_note = "لینک PCI Express کمتر به حالت کم‌مصرف می‌رود تا کارت گرافیک و SSD هنگام بازی تأخیر اضافه نگیرند.";
// "Later (or never)" covers both a long timeout and a disabled one. In Windows plans a disk
// timeout of 0 means never, so a smaller number is not always an earlier stop.
inline constexpr const char* disk_idle_title = "خاموش‌شدن دیسک در بیکاری";
inline constexpr const char* disk_idle_note = "روی برق دیسک دیرتر (یا هرگز) خاموش می‌شود و روی باتری زودتر، تا بارگذاری بازی منتظر بیدارشدن دیسک نماند.";
// The note promises that the user's own plan stays untouched, which holds only while the work is
// done on a copy. The quoted name is what the user sees in the Windows plan list, so it has to
// match the name given to that copy.
inline constexpr const char* plan_title = "ساخت طرح برق اختصاصی Tarvex";
inline constexpr const char* plan_note = "یک کپی از طرح برق ویندوز با نام «Tarvex» ساخته و فعال می‌شود؛ طرح اصلی شما دست‌نخورده می‌ماند.";

}  // namespace tarvex::engine::group_texts::power

// The storage group's items, sections and effects.
namespace tarvex::engine::group_texts::storage {

inline constexpr const char* section_filesystem = "فایل‌سیستم NTFS";
inline constexpr const char* section_media = "نوع دیسک";

inline constexpr const char* last_access_title = "خاموش‌کردن ثبت زمان دسترسی فایل‌ها";
inline constexpr const char* last_access_note = "ویندوز هنگام هر خواندن فایل، زمان دسترسی را روی دیسک نمی‌نویسد؛ نوشتن‌های اضافه و بار I/O کم می‌شوند.";
// This item and the TRIM item depend on the disk type and exclude each other for one disk. The
// bracket in the title tells the user why a row may stay unapplied: with only an SSD, prefetching
// is left alone.
inline constexpr const char* prefetch_title = "روشن‌کردن پیش‌واکشی (فقط دیسک مکانیکی)";
inline constexpr const char* prefetch_note = "ویندوز فایل‌های پرکاربرد بازی را از قبل در رم می‌گذارد؛ روی دیسک مکانیکی زمان بارگذاری را کم می‌کند و روی SSD اصلاً اعمال نمی‌شود.";
// The title says "keep on", not "turn on", because Windows normally has TRIM enabled already. On
// such a machine the setting confirms a state and changes nothing visible.
inline constexpr const char* trim_title = "روشن نگه‌داشتن TRIM (فقط SSD)";
inline constexpr const char* trim_note = "اعلان حذف برای SSD روشن می‌ماند تا سلول‌های آزادشده پس گرفته شوند؛ بدون آن نوشتن روی SSD کند و عمر آن کوتاه می‌شود.";

}  // namespace tarvex::engine::group_texts::storage

// The gpu group's items, sections and effects, with the driver-key values.
namespace tarvex::engine::group_texts::gpu {

// Items refer to their section by an ASCII id, here "gpu_scheduling", so rewording this heading
// does not change that id.
inline constexpr const char* section_gpu_scheduling = "زمان‌بندی کارت گرافیک";
inline constexpr const char* section_capture = "ضبط صفحه";
inline constexpr const char* section_fullscreen = "حالت تمام‌صفحه";
// Heads the driver-key values, which are not among the seven entries of gpu_items() and carry a
// view of their own in GPU_VENDOR_KEYS.
inline constexpr const char* section_gpu_power = "حالت انرژی کارت گرافیک";

// Belongs to HwSchMode = 2. The note states the oldest Windows release that knows the feature,
// with Persian digits, so a search for the Latin number will not find it.
inline constexpr const char* hags_title = "زمان‌بندی سخت‌افزاری GPU (HAGS)";
inline constexpr const char* hags_note = "کارت گرافیک صف کارهای خودش را مدیریت می‌کند و تأخیر فریم کم می‌شود (ویندوز ۱۰ نسخه ۲۰۰۴ به بعد).";
// The policy value lies in HKLM, hence "all users of this device" and the need for elevation. The
// next item is its HKCU counterpart, which covers the current user and can be written without
// rights.
inline constexpr const char* dvr_policy_title = "سیاست خاموش Game DVR در کل سیستم";
inline constexpr const char* dvr_policy_note = "ضبط ویندوز برای همه کاربران این دستگاه خاموش می‌شود تا روی زنجیره نمایش بازی هوک نشود.";
inline constexpr const char* dvr_user_title = "خاموش‌کردن ضبط پس‌زمینه (کاربر)";
inline constexpr const char* dvr_user_note = "برای این کاربر ضبط Game DVR خاموش می‌شود؛ همان تنظیمی که در Settings → Captures دیده می‌شود.";
// Works with the two items below as one set: GameDVR_FSEBehaviorMode 2 and the two "honor" values
// at 1. "Off" in this title is thus written as 2, not as 0.
inline constexpr const char* fse_title = "خاموش‌کردن بهینه‌سازی تمام‌صفحه";
inline constexpr const char* fse_note = "بازی در حالت تمام‌صفحه واقعی اجرا می‌شود، نه پنجره بی‌حاشیه؛ تأخیر ورودی کمتر می‌شود.";
inline constexpr const char* honor_user_title = "احترام به درخواست بازی";
inline constexpr const char* honor_user_note = "اگر بازی خودش حالت تمام‌صفحه را درخواست کند، ویندوز آن را نادیده نمی‌گیرد.";
inline constexpr const char* dxgi_title = "سازگاری DXGI با حالت تمام‌صفحه";
inline constexpr const char* dxgi_note = "مسیر DXGI هم همان رفتار تمام‌صفحه را رعایت می‌کند تا بازی‌های قدیمی‌تر درست اجرا شوند.";
// game_mode::app_capture_title has the same words but another note. A change of the title should
// go into both.
inline constexpr const char* app_capture_title = "خاموش‌کردن ضبط برنامه‌ها";
inline constexpr const char* app_capture_note = "ضبط پس‌زمینه برنامه‌ها در تنظیمات ← ضبط (Captures) خاموش می‌شود و بار اضافه روی GPU نمی‌ماند.";
// The two vendor titles point the same way although their numbers are opposite: EnableUlps goes to
// 0, while DisableDynamicPstate goes to 1 because its name is already a negation. The vendor
// stands first because each value is written only for that vendor's adapters, and only if the
// driver key already has it.
inline constexpr const char* amd_ulps_title = "AMD: خاموش‌کردن حالت فوق‌کم‌مصرف کارت گرافیک";
inline constexpr const char* amd_ulps_note = "کارت گرافیک بین فریم‌ها به خواب عمیق نمی‌رود تا هنگام بازی دوباره بیدار نشود و افت فریم پیش نیاید.";
inline constexpr const char* nvidia_pstate_title = "NVIDIA: جلوگیری از افت حالت انرژی کارت گرافیک";
inline constexpr const char* nvidia_pstate_note = "کارت گرافیک هنگام بازی به حالت کم‌مصرف پایین نمی‌رود و فرکانس آن ثابت‌تر می‌ماند.";

}  // namespace tarvex::engine::group_texts::gpu

// Dashboard rows for work done outside a group's registry items: by a hook,
// by the application (timer, islc) or by the game boost (game_mode).
namespace tarvex::engine::group_texts::views {

inline constexpr const char* section_precision = "دقت تایمر";
inline constexpr const char* section_memory = "حافظه";
inline constexpr const char* section_game_mode = "حالت بازی (Game Mode)";
inline constexpr const char* section_qos = "کیفیت سرویس (QoS)";
inline constexpr const char* section_latency = "تأخیر بسته‌های کوچک";
inline constexpr const char* section_usb_power = "انرژی USB";
inline constexpr const char* section_background = "کارهای پس‌زمینه";
inline constexpr const char* section_search = "جست‌وجو";
inline constexpr const char* section_telemetry = "تلمتری";

// "Raising precision" means a shorter tick interval, so the number goes down as the precision goes
// up. The note gives the price, slightly higher power use.
inline constexpr const char* timer_title = "بالا بردن دقت تایمر ویندوز";
inline constexpr const char* timer_note =
    "فاصلهٔ تیک تایمر ویندوز کم می‌شود (دقت بیشتر) تا فریم‌ها یکنواخت‌تر پخش شوند؛ مصرف انرژی کمی بیشتر می‌شود.";
// The bracket in the note states the cost: data dropped from the cache has to be read from disk
// again when it is next needed.
inline constexpr const char* islc_title = "پاک‌کردن فهرست آماده‌به‌کار حافظه";
inline constexpr const char* islc_note =
    "حافظهٔ کش‌شدهٔ ویندوز آزاد می‌شود تا بازی رم بیشتری در اختیار داشته باشد (فایل‌های باز دوباره خوانده می‌شوند).";
// The priority belongs to the game's process and ends with it, or when the preset is switched off.
// It is not the same as network::games_priority_title, which is about the game's threads under
// MMCSS.
inline constexpr const char* priority_title = "اولویت فرایند High برای خود بازی";
inline constexpr const char* priority_note =
    "وقتی بازی فعال است، فرایند آن با اولویت High اجرا می‌شود تا زمان‌بند ویندوز آن را برای کارهای دیگر کنار نگذارد. با بستن بازی یا خاموش‌کردن پریست به حالت عادی برمی‌گردد.";
// Repeats network::qos_policy_title and its note word for word, so edit them as a pair. DSCP 46 is
// the Expedited Forwarding class; it fills the upper six bits of the IP traffic byte, so a packet
// capture shows 46 * 4 = 184.
inline constexpr const char* qos_title = "قانون QoS برای ترافیک بازی (DSCP 46)";
inline constexpr const char* qos_note =
    "یک قانون کیفیت سرویس فقط برای فایل اجرایی بازی ساخته می‌شود تا روتر و ویندوز ترافیک بازی را در اولویت بگذارند؛ هیچ پهنای باندی محدود یا رزرو نمی‌شود.";
// Nagle's algorithm holds back small segments while earlier data is unacknowledged. Without it
// each one leaves at once with its own headers, which is the extra bandwidth the note admits.
inline constexpr const char* nagle_title = "خاموش‌کردن الگوریتم Nagle (TCPNoDelay)";
inline constexpr const char* nagle_note =
    "هر بستهٔ کوچک بازی همان لحظه فرستاده می‌شود و منتظر پر شدن دستهٔ بعدی نمی‌ماند؛ حرکت و شلیک با تأخیر کمتری به سرور می‌رسد و مصرف پهنای باند کمی بالا می‌رود.";
// The receiving side of the same delay: Nagle waits for an acknowledgement, and the delayed-ACK
// timer holds that acknowledgement back. One row covers both named registry values, because
// together they make up one effect for the user.
inline constexpr const char* ack_title = "پاسخ فوری به بسته‌های دریافتی (TcpAckFrequency و TcpDelAckTicks)";
inline constexpr const char* ack_note =
    "ویندوز به هر بستهٔ دریافتی بلافاصله پاسخ می‌دهد و تایمر تأخیر ACK را صفر می‌کند؛ فاصلهٔ رفت‌وبرگشت چند میلی‌ثانیه کم می‌شود و در عوض بسته‌های ACK بیشتری روی شبکه می‌روند.";
// The note says "in the active power plan" because such a setting belongs to a single plan. After
// a switch to another plan, that plan's own USB value counts.
inline constexpr const char* usb_title = "خاموش‌کردن تعلیق انتخابی USB";
inline constexpr const char* usb_note =
    "در طرح برق فعال، اجازه خواب‌رفتن کنترلر USB گرفته می‌شود تا ماوس و کیبورد هنگام بازی بیدار نشوند.";
// The service titles in this namespace say "stop", for the time of the game. The debloat group
// uses "disable" for its services, which also affects the next start of Windows.
inline constexpr const char* sysmain_title = "توقف سرویس SysMain";
inline constexpr const char* sysmain_note =
    "سرویس پیش‌بارگذاری برنامه‌ها هنگام بازی متوقف می‌شود تا دیسک و رم آزاد بمانند؛ بارگذاری بعدی برنامه‌ها کمی کندتر می‌شود.";
inline constexpr const char* wsearch_title = "توقف سرویس جست‌وجوی ویندوز";
inline constexpr const char* wsearch_note =
    "سرویس ایندکس‌گذاری WSearch موقتاً متوقف می‌شود تا هنگام بازی از پردازنده و دیسک استفاده نکند.";
// debloat::diagtrack_title is about the same service but promises more. This text covers only the
// stop while a game runs, so the two cannot be shared.
inline constexpr const char* diagtrack_title = "توقف سرویس تلمتری DiagTrack";
inline constexpr const char* diagtrack_note = "سرویس Connected User Experiences هنگام بازی متوقف می‌شود و دادهٔ مصرف جمع نمی‌کند.";

}  // namespace tarvex::engine::group_texts::views

// The debloat group's items, sections and scheduled tasks.
namespace tarvex::engine::group_texts::debloat {

inline constexpr const char* section_telemetry = "تلمتری";
inline constexpr const char* section_content = "محتوای مصرفی";
inline constexpr const char* section_error_reporting = "گزارش خطا";
inline constexpr const char* section_services = "سرویس‌ها";
inline constexpr const char* section_advertising = "تبلیغات و پیشنهادها";
inline constexpr const char* section_privacy = "حریم خصوصی";
inline constexpr const char* section_tasks = "کارهای زمان‌بندی‌شده";

// The note avoids the word "off" because the lowest level depends on the Windows edition. On Home
// the result is the Required level, which still sends data.
inline constexpr const char* telemetry_title = "کاهش سطح تلمتری به حداقل";
inline constexpr const char* telemetry_note =
    "ویندوز کمترین دادهٔ تشخیصی مجاز این نسخه را می‌فرستد؛ روی نسخهٔ خانگی همان سطح اجباری (Required) است.";
inline constexpr const char* feedback_title = "بدون درخواست بازخورد";
inline constexpr const char* feedback_note = "ویندوز دیگر پنجره‌های نظرسنجی و درخواست بازخورد را نشان نمی‌دهد.";
inline constexpr const char* consumer_title = "خاموش‌کردن محتوای مصرفی ویندوز";
inline constexpr const char* consumer_note =
    "برنامه‌های پیشنهادی و صفحه‌های «تنظیم را تمام کن» که پس از هر به‌روزرسانی محتوای مصرفی را برمی‌گردانند غیرفعال می‌مانند.";
inline constexpr const char* soft_landing_title = "بدون صفحه‌های راهنمای پس از به‌روزرسانی";
inline constexpr const char* soft_landing_note = "ویندوز پس از به‌روزرسانی، صفحه‌های معرفی قابلیت‌های جدید را نشان نمی‌دهد.";
// Four texts cover error reporting at different stages: this switch, the extra data in a report,
// the service, and the task that handles the queue. Each has its own row because each is a
// separate change.
inline constexpr const char* wer_title = "خاموش‌کردن گزارش خطای ویندوز";
inline constexpr const char* wer_note = "هنگام کرش یک برنامه، ویندوز گزارش خرابی جمع‌آوری و ارسال نمی‌کند.";
// The note begins with "if a report is made", so it stays true beside the item above, which turns
// reporting off.
inline constexpr const char* wer_data_title = "بدون دادهٔ اضافه در گزارش خطا";
inline constexpr const char* wer_data_note = "اگر گزارشی ساخته شود، اطلاعات تکمیلی و محتوای حافظهٔ برنامه به آن پیوست نمی‌شود.";
// Promises two things, no start at boot and a stop right now. The two service notes after it speak
// only of the automatic start, so they should not be worded alike without checking what is done.
inline constexpr const char* diagtrack_title = "غیرفعال‌کردن سرویس DiagTrack";
inline constexpr const char* diagtrack_note =
    "سرویس تلمتری «Connected User Experiences» دیگر هنگام بوت بالا نمی‌آید و همین حالا متوقف می‌شود.";
inline constexpr const char* dmwappush_title = "غیرفعال‌کردن سرویس dmwappushservice";
inline constexpr const char* dmwappush_note = "سرویس مسیریابی پیام دستگاه (تلمتری موبایل) از شروع خودکار کنار گذاشته می‌شود.";
inline constexpr const char* wersvc_title = "غیرفعال‌کردن سرویس WerSvc";
inline constexpr const char* wersvc_note = "سرویس گزارش خطای ویندوز دیگر خودبه‌خود اجرا نمی‌شود.";
inline constexpr const char* advertising_title = "خاموش‌کردن شناسهٔ تبلیغاتی";
inline constexpr const char* advertising_note = "برنامه‌ها شناسهٔ تبلیغاتی یکتای شما را برای تبلیغات هدفمند دریافت نمی‌کنند.";
// Close to feedback_title but not the same: that one is about survey windows in general, this one
// about requests repeated at intervals.
inline constexpr const char* siuf_title = "بدون نظرسنجی دوره‌ای";
inline constexpr const char* siuf_note = "ویندوز در بازه‌های زمانی برای شما درخواست بازخورد نمی‌فرستد.";
inline constexpr const char* silent_apps_title = "بدون نصب خودکار برنامه‌های پیشنهادی";
inline constexpr const char* silent_apps_note = "ویندوز دیگر برنامه‌های پیشنهادی استور را خودش نصب نمی‌کند.";
inline constexpr const char* start_suggestions_title = "بدون پیشنهادهای منوی استارت";
inline constexpr const char* start_suggestions_note = "کارت‌های پیشنهادی و «برنامه‌های پیشنهادی» در استارت نمایش داده نمی‌شوند.";
inline constexpr const char* explorer_title = "خاموش‌کردن پیشنهادهای اکسپلورر فایل";
inline constexpr const char* explorer_note = "اکسپلورر فایل تبلیغ سرویس‌های ابری خود ویندوز را نشان نمی‌دهد.";
inline constexpr const char* typing_title = "خاموش‌کردن دادهٔ تایپ و دست‌نویس";
inline constexpr const char* typing_note = "ویندوز متن تایپ‌شده و دست‌نویس‌شده را برای شخصی‌سازی جمع‌آوری نمی‌کند.";

// From here on the titles name a scheduled task and not a result, so "off" does not appear in
// them. The user learns from the note what no longer happens, and each note has to say so clearly.
inline constexpr const char* appraiser_title = "کار سازگاری برنامه‌ها";
inline constexpr const char* appraiser_note =
    "اسکن برنامه‌های نصب‌شده برای آماده‌سازی ارتقای ویندوز انجام نمی‌شود و نتیجه‌اش ارسال نمی‌شود.";
inline constexpr const char* program_data_title = "به‌روزرسانی دادهٔ برنامه‌ها";
inline constexpr const char* program_data_note = "دادهٔ تلمتری مربوط به برنامه‌های نصب‌شده جمع‌آوری نمی‌شود.";
inline constexpr const char* mare_title = "پشتیبان‌گیری Mare";
inline constexpr const char* mare_note = "کار دوره‌ای پشتیبان‌گیری از دادهٔ تلمتری اجرا نمی‌شود.";
inline constexpr const char* pca_title = "کار پایگاه دادهٔ وصله";
inline constexpr const char* pca_note = "به‌روزرسانی دوره‌ای پایگاه دادهٔ سازگاری متوقف می‌شود.";
inline constexpr const char* autochk_title = "پروکسی Autochk";
inline constexpr const char* autochk_note = "ارسال دادهٔ بررسی دیسک هنگام بوت انجام نمی‌شود.";
// CEIP is the Customer Experience Improvement Program. It has three rows, for general usage, USB
// devices and the kernel, because Windows runs them as separate tasks.
inline constexpr const char* consolidator_title = "جمع‌آوری CEIP";
inline constexpr const char* consolidator_note = "برنامهٔ بهبود تجربهٔ مشتری دادهٔ مصرف دستگاه را جمع نمی‌کند.";
inline constexpr const char* usb_ceip_title = "CEIP دستگاه‌های USB";
inline constexpr const char* usb_ceip_note = "اطلاعات دستگاه‌های USB برای تلمتری جمع‌آوری نمی‌شود.";
inline constexpr const char* kernel_ceip_title = "CEIP هسته";
inline constexpr const char* kernel_ceip_note = "دادهٔ تلمتری سطح هسته ارسال نمی‌شود.";
inline constexpr const char* disk_diagnostic_title = "جمع‌آوری تشخیص دیسک";
inline constexpr const char* disk_diagnostic_note = "ویندوز هر روز دادهٔ تشخیصی دیسک را جمع و ارسال نمی‌کند.";
// This task and the next complete the siuf item above: the registry value concerns how often
// feedback is asked for, the tasks are what runs in the background.
inline constexpr const char* dm_client_title = "کلاینت بازخورد Siuf";
inline constexpr const char* dm_client_note = "برنامهٔ دورهٔ بازخورد ویندوز اجرا نمی‌شود.";
inline constexpr const char* scenario_title = "بازخورد هنگام دریافت سناریو";
inline constexpr const char* scenario_note = "پس از دریافت بسته‌های تنظیمات، درخواست بازخورد فرستاده نمی‌شود.";
inline constexpr const char* queue_reporting_title = "صف گزارش خطای ویندوز";
inline constexpr const char* queue_reporting_note = "گزارش‌های خرابی جمع‌آوری‌شده در صف ارسال نمی‌مانند.";

}  // namespace tarvex::engine::group_texts::debloat

// The network group's items, sections and effects.
namespace tarvex::engine::group_texts::network {

inline constexpr const char* section_throttling = "محدودسازی شبکه";
inline constexpr const char* section_priority = "اولویت زمان‌بند";
inline constexpr const char* section_qos = "کیفیت سرویس (QoS)";

inline constexpr const char* throttling_title = "خاموش‌کردن محدودسازی شبکه";
inline constexpr const char* throttling_note = "ویندوز دیگر نرخ بسته‌های غیرچندرسانه‌ای — یعنی ترافیک خود بازی — را برای پخش رسانه کم نمی‌کند.";
// One note serves both network profiles, balanced and aggressive. It therefore says that the share
// is reduced and adds that it reaches zero only in the aggressive one.
inline constexpr const char* responsiveness_title = "کاهش سهم پس‌زمینه از پردازنده";
inline constexpr const char* responsiveness_note = "سهم زمانی که ویندوز برای کارهای چندرسانه‌ای پس‌زمینه نگه می‌دارد کم می‌شود؛ در پروفایل تهاجمی به صفر می‌رسد.";
// The note contains the number itself, as the Persian digit for 6. If the priority written for the
// game's threads changes, this text has to change with it.
inline constexpr const char* games_priority_title = "اولویت بالای رشته‌های بازی";
inline constexpr const char* games_priority_note = "رشته‌های بازی در کار MMCSS با اولویت ۶ قرار می‌گیرند تا زمان‌بند ویندوز آنها را عقب نیندازد.";
// "High" stays in Latin letters here and in the next title, as the word Windows itself uses for
// these MMCSS settings.
inline constexpr const char* scheduling_title = "رده زمان‌بندی High";
inline constexpr const char* scheduling_note = "کار بازی در رده زمان‌بندی بالا دسته‌بندی می‌شود، نه در رده معمولی.";
inline constexpr const char* sfio_title = "اولویت ورودی/خروجی High";
inline constexpr const char* sfio_note = "درخواست‌های دیسک بازی با اولویت بالا سرو می‌شوند تا هنگام بارگذاری بافت‌ها معطل نشود.";
// A limit of zero sounds like no bandwidth, so the note spells out the meaning: zero percent is
// held back by Windows, and everything remains available.
inline constexpr const char* reserve_title = "بدون رزرو پهنای باند ویندوز";
inline constexpr const char* reserve_note = "سیاست «محدودکردن پهنای باند قابل‌رزرو» صفر می‌شود؛ ویندوز درصدی از شبکه را برای خودش نگه نمی‌دارد.";
inline constexpr const char* qos_policy_title = "قانون QoS برای ترافیک بازی (DSCP 46)";
inline constexpr const char* qos_policy_note = "یک قانون کیفیت سرویس فقط برای فایل اجرایی بازی ساخته می‌شود تا روتر و ویندوز ترافیک بازی را در اولویت بگذارند؛ هیچ پهنای باندی محدود یا رزرو نمی‌شود.";

}  // namespace tarvex::engine::group_texts::network

// The adapter group's driver properties, sections and effects.
namespace tarvex::engine::group_texts::adapter {

// The adapter row of the group table has no registry items, so all texts in this namespace
// describe work done by the group's hooks on driver properties.
inline constexpr const char* section_interrupts = "وقفه‌ها";
inline constexpr const char* section_offload = "آفلود و پردازش بسته";
inline constexpr const char* section_nic_power = "صرفه‌جویی انرژی کارت شبکه";

// Moderation gathers several packets into one interrupt. Without it each packet is handled sooner,
// at the price of more interrupts for the processor.
inline constexpr const char* interrupt_moderation_title = "خاموش‌کردن تعدیل وقفهٔ کارت شبکه";
inline constexpr const char* interrupt_moderation_note = "وقفه‌های کارت شبکه دسته‌بندی نمی‌شوند، پس بسته‌ها با تأخیر کمتری پردازش می‌شوند و پینگ پایدارتر می‌شود.";
// Unlike the power-saving texts below, this item and the two segmentation items switch a feature
// on, so "applied" does not mean "disabled" throughout the group.
inline constexpr const char* rss_title = "تقسیم پردازش دریافت بین هسته‌ها";
inline constexpr const char* rss_note = "پردازش بسته‌های دریافتی بین چند هسته تقسیم می‌شود تا یک هسته گلوگاه نشود.";
// IPv4 and IPv6 offload are separate driver properties, so each has its own row. The aim is less
// processor load, not lower latency.
inline constexpr const char* lso_ipv4_title = "سپردن تکه‌تکه‌سازی بسته به کارت شبکه (IPv4)";
inline constexpr const char* lso_ipv4_note = "کارت شبکه بسته‌های بزرگ را خودش تقسیم می‌کند و بار پردازنده کمتر می‌شود.";
inline constexpr const char* lso_ipv6_title = "سپردن تکه‌تکه‌سازی بسته به کارت شبکه (IPv6)";
inline constexpr const char* lso_ipv6_note = "همان کار برای ترافیک IPv6؛ ارسال بسته‌های بزرگ به پردازنده سپرده نمی‌شود.";
// Three names for saving power on an Ethernet link follow: the standard one, an advanced variant
// of the driver, and the maker's own switch. They stay separate because one driver may offer only
// some of them.
inline constexpr const char* eee_title = "خاموش‌کردن اترنت کم‌مصرف";
inline constexpr const char* eee_note = "حالت صرفه‌جویی انرژی Ethernet خاموش می‌شود تا لینک شبکه دیر بیدار نشود.";
inline constexpr const char* advanced_eee_title = "خاموش‌کردن اترنت کم‌مصرف پیشرفته";
inline constexpr const char* advanced_eee_note = "حالت کم‌مصرف پیشرفتهٔ درایور کارت شبکه غیرفعال می‌شود.";
inline constexpr const char* green_ethernet_title = "خاموش‌کردن اترنت سبز";
inline constexpr const char* green_ethernet_note = "سوییچ صرفه‌جویی انرژی سازندهٔ کارت شبکه غیرفعال می‌شود.";
inline constexpr const char* power_saving_title = "خاموش‌کردن حالت صرفه‌جویی انرژی کارت شبکه";
inline constexpr const char* power_saving_note = "کارت شبکه هنگام بیکاری به خواب نمی‌رود تا بیدارشدن دوباره تأخیر اضافه نکند.";
// A phase-locked loop needs time to settle after it is powered up. Keeping it running while idle
// removes that wait, which is the restart time the note speaks of.
inline constexpr const char* power_down_pll_title = "خاموش‌کردن خواب واحد قفل فاز";
inline constexpr const char* power_down_pll_note = "واحد قفل فاز کارت شبکه در بیکاری خاموش نمی‌شود و زمان راه‌اندازی مجدد حذف می‌شود.";

}  // namespace tarvex::engine::group_texts::adapter

// The peripheral group's items, sections and effects.
namespace tarvex::engine::group_texts::peripheral {

inline constexpr const char* section_input_buffer = "بافر ورودی";
inline constexpr const char* section_pointer = "اشاره‌گر";

// A larger queue does not make input faster; it holds more events until they are processed. The
// gain appears only when a late frame would otherwise let the queue overflow, and the same goes
// for the mouse item.
inline constexpr const char* keyboard_queue_title = "بافر ورودی کیبورد";
inline constexpr const char* keyboard_queue_note = "بافر درایور کیبورد بزرگ‌تر می‌شود تا فشردن هم‌زمان چند کلید در فریمی که دیر پردازش شده گم نشود.";
inline constexpr const char* mouse_queue_title = "بافر ورودی ماوس";
inline constexpr const char* mouse_queue_note = "بافر درایور ماوس بزرگ‌تر می‌شود تا حرکت‌های سریع ماوس با نرخ گزارش بالا از دست نرود.";
inline constexpr const char* pointer_title = "خاموش‌کردن شتاب اشاره‌گر";
// The checkbox keeps its English name in the note so that the user can find it in the Windows
// mouse settings.
inline constexpr const char* pointer_note = "ماوس حرکت دست را یک‌به‌یک به حرکت نشانگر تبدیل می‌کند؛ همان کاری که تیک «Enhance pointer precision» انجام می‌دهد و برای نشانه‌گیری بازی بهتر است.";

}  // namespace tarvex::engine::group_texts::peripheral

// The apps group's display items and sections.
namespace tarvex::engine::group_texts::apps {

inline constexpr const char* section_chat = "برنامه‌های گفت‌وگو";
inline constexpr const char* section_browsers = "مرورگرها";
inline constexpr const char* section_launchers = "لانچرها";

// The bracket in the note tells the user what is given up: rendering moves to the processor, so
// the program itself looks and runs a little worse.
inline constexpr const char* discord_title = "Discord: خاموش‌کردن شتاب سخت‌افزاری";
inline constexpr const char* discord_note = "رابط Discord با پردازنده رندر می‌شود تا کارت گرافیک کامل در اختیار بازی بماند (ظاهر و فریم‌ریت خود Discord کمی پایین‌تر می‌آید).";
inline constexpr const char* chrome_title = "Chrome: خاموش‌کردن شتاب سخت‌افزاری";
inline constexpr const char* chrome_note = "کروم برای رندر صفحه از کارت گرافیک استفاده نمی‌کند تا هنگام بازی منابع GPU آزاد بمانند.";
inline constexpr const char* edge_title = "Edge: خاموش‌کردن شتاب سخت‌افزاری";
inline constexpr const char* edge_note = "Edge برای رندر صفحه از کارت گرافیک استفاده نمی‌کند تا کارت گرافیک در بازی آزاد باشد.";
inline constexpr const char* brave_title = "Brave: خاموش‌کردن شتاب سخت‌افزاری";
inline constexpr const char* brave_note = "Brave برای رندر صفحه از کارت گرافیک استفاده نمی‌کند تا منابع GPU در بازی آزاد بمانند.";
// The only browser text that names a file. user.js is read at each start and overrides the saved
// preferences, and it belongs to one profile, hence "every profile" in the note.
inline constexpr const char* firefox_title = "Firefox: خاموش‌کردن شتاب سخت‌افزاری";
inline constexpr const char* firefox_note = "فایرفاکس برای رندر صفحه از کارت گرافیک استفاده نمی‌کند؛ این تنظیم در فایل user.js هر پروفایل نوشته می‌شود.";
// Limited to web pages, since the note speaks of the store and library views and not of the whole
// program.
inline constexpr const char* steam_title = "Steam: خاموش‌کردن شتاب سخت‌افزاری صفحه‌های وب";
inline constexpr const char* steam_note = "رابط وب Steam (فروشگاه و کتابخانه) با پردازنده رندر می‌شود تا کارت گرافیک برای بازی آزاد بماند.";

}  // namespace tarvex::engine::group_texts::apps
