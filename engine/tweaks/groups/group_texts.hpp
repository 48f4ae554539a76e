#pragma once

// The Persian labels of the tweak groups, in table order.
namespace tarvex::engine::group_texts {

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

inline constexpr const char* section_game_mode = "حالت بازی (Game Mode)";
inline constexpr const char* section_capture = "ضبط صفحه";
inline constexpr const char* section_notifications = "اعلان‌ها";

inline constexpr const char* auto_game_mode_title = "روشن‌کردن Game Mode";
inline constexpr const char* auto_game_mode_note = "ویندوز هنگام بازی منابع را به بازی می‌دهد و کارهای سنگین پس‌زمینه را عقب می‌اندازد.";
inline constexpr const char* allow_auto_title = "Game Mode خودکار";
inline constexpr const char* allow_auto_note = "Game Mode بدون پرسیدن و برای هر بازی به‌طور خودکار فعال می‌شود.";
inline constexpr const char* game_dvr_title = "خاموش‌کردن ضبط Game DVR";
inline constexpr const char* game_dvr_note = "ضبط پس‌زمینه ویندوز که در هر بازی چند فریم هزینه دارد کامل خاموش می‌شود.";
inline constexpr const char* app_capture_title = "خاموش‌کردن ضبط برنامه‌ها";
inline constexpr const char* app_capture_note = "Game Bar دیگر نمی‌تواند از بازی فیلم‌برداری کند یا اسکرین‌شات بگیرد.";
inline constexpr const char* historical_capture_title = "خاموش‌کردن ضبط گذشته";
inline constexpr const char* historical_capture_note = "ویندوز کلیپ لحظه‌های قبل را در حافظه نگه نمی‌دارد؛ همان چیزی که رم و پردازنده مصرف می‌کند.";
inline constexpr const char* startup_panel_title = "بدون پنجرهٔ شروع Game Bar";
inline constexpr const char* startup_panel_note = "وقتی بازی باز می‌شود پنجرهٔ Game Bar روی صفحه ظاهر نمی‌شود.";
inline constexpr const char* nexus_title = "بدون رابط Xbox Game Bar";
inline constexpr const char* nexus_note = "دکمهٔ Xbox دیگر رابط سنگین Game Bar را باز نمی‌کند.";
inline constexpr const char* toasts_title = "خاموش‌کردن اعلان‌های پاپ‌آپ";
inline constexpr const char* toasts_note = "اعلان‌های ویندوز در حین بازی روی صفحه نمی‌آیند و فوکوس بازی را نمی‌گیرند.";

}  // namespace tarvex::engine::group_texts::game_mode

// The bios_tuner group's items, sections and effects.
namespace tarvex::engine::group_texts::bios_tuner {

inline constexpr const char* section_scheduler = "زمان‌بند ویندوز";
inline constexpr const char* section_power_throttling = "محدودسازی انرژی";
inline constexpr const char* section_memory = "حافظه";

inline constexpr const char* priority_title = "سهم بیشتر پردازنده برای بازی";
inline constexpr const char* priority_note = "زمان‌بند ویندوز به پنجره فعال (بازی) سهم زمانی طولانی‌تر و ثابت می‌دهد تا کارهای پس‌زمینه فریم را نگیرند. این تنظیم سطح ویندوز است، نه بایوس.";
inline constexpr const char* throttling_title = "خاموش‌کردن محدودسازی انرژی پردازنده";
inline constexpr const char* throttling_note = "ویندوز دیگر برای صرفه‌جویی در باتری سرعت برنامه‌های پس‌زمینه را کم نمی‌کند؛ روی لپ‌تاپ اثر واضح‌تری دارد.";
inline constexpr const char* paging_title = "نگه‌داشتن هستهٔ ویندوز در حافظه";
inline constexpr const char* paging_note = "کد و درایورهای حالت هسته در حافظهٔ فیزیکی می‌مانند و به فایل صفحه‌بندی نمی‌روند؛ روی سیستمی که رم کافی دارد، معطلی‌های ناگهانی کمتر می‌شود.";

}  // namespace tarvex::engine::group_texts::bios_tuner

// The power group's plan settings, sections and the plan's own display item.
namespace tarvex::engine::group_texts::power {

inline constexpr const char* section_processor = "پردازنده";
inline constexpr const char* section_devices = "دستگاه‌ها و لینک";
inline constexpr const char* section_plan = "طرح برق";

inline constexpr const char* boost_title = "حالت تقویت پردازنده";
inline constexpr const char* boost_note = "پردازنده اجازهٔ رفتن به بالاترین فرکانس تقویت (Boost) را دارد؛ روی لپ‌تاپ محافظه‌کارانه‌تر تنظیم می‌شود.";
inline constexpr const char* min_state_title = "کف وضعیت پردازنده";
inline constexpr const char* min_state_note = "روی برق شهر هسته‌ها به حالت‌های کم‌مصرف نمی‌روند تا فرکانس بازی افت نکند؛ روی باتری پردازنده اجازهٔ پایین‌آمدن دارد.";
inline constexpr const char* max_state_title = "سقف وضعیت پردازنده";
inline constexpr const char* max_state_note = "سقف فرکانس پردازنده باز می‌ماند تا ویندوز آن را زیر بار پایین نکشد.";
inline constexpr const char* cooling_title = "سیاست خنک‌کاری";
inline constexpr const char* cooling_note = "روی برق، فن پیش از کم‌کردن فرکانس بالا می‌رود؛ روی باتری اول فرکانس کم می‌شود تا صدا و مصرف کمتر باشد.";
inline constexpr const char* pcie_title = "مدیریت انرژی لینک PCIe";
inline constexpr const char* pcie_note = "لینک PCI Express کمتر به حالت کم‌مصرف می‌رود تا کارت گرافیک و SSD هنگام بازی تأخیر اضافه نگیرند.";
inline constexpr const char* disk_idle_title = "خاموش‌شدن دیسک در بیکاری";
inline constexpr const char* disk_idle_note = "روی برق دیسک دیرتر (یا هرگز) خاموش می‌شود و روی باتری زودتر، تا بارگذاری بازی منتظر بیدارشدن دیسک نماند.";
inline constexpr const char* plan_title = "ساخت طرح برق اختصاصی Tarvex";
inline constexpr const char* plan_note = "یک کپی از طرح برق ویندوز با نام «Tarvex» ساخته و فعال می‌شود؛ طرح اصلی شما دست‌نخورده می‌ماند.";

}  // namespace tarvex::engine::group_texts::power

// The storage group's items, sections and effects.
namespace tarvex::engine::group_texts::storage {

inline constexpr const char* section_filesystem = "فایل‌سیستم NTFS";
inline constexpr const char* section_media = "نوع دیسک";

inline constexpr const char* last_access_title = "خاموش‌کردن ثبت زمان دسترسی فایل‌ها";
inline constexpr const char* last_access_note = "ویندوز هنگام هر خواندن فایل، زمان دسترسی را روی دیسک نمی‌نویسد؛ نوشتن‌های اضافه و بار I/O کم می‌شوند.";
inline constexpr const char* prefetch_title = "روشن‌کردن پیش‌واکشی (فقط دیسک مکانیکی)";
inline constexpr const char* prefetch_note = "ویندوز فایل‌های پرکاربرد بازی را از قبل در رم می‌گذارد؛ روی دیسک مکانیکی زمان بارگذاری را کم می‌کند و روی SSD اصلاً اعمال نمی‌شود.";
inline constexpr const char* trim_title = "روشن نگه‌داشتن TRIM (فقط SSD)";
inline constexpr const char* trim_note = "اعلان حذف برای SSD روشن می‌ماند تا سلول‌های آزادشده پس گرفته شوند؛ بدون آن نوشتن روی SSD کند و عمر آن کوتاه می‌شود.";

}  // namespace tarvex::engine::group_texts::storage

// The gpu group's items, sections and effects, with the driver-key values.
namespace tarvex::engine::group_texts::gpu {

inline constexpr const char* section_gpu_scheduling = "زمان‌بندی کارت گرافیک";
inline constexpr const char* section_capture = "ضبط صفحه";
inline constexpr const char* section_fullscreen = "حالت تمام‌صفحه";
inline constexpr const char* section_gpu_power = "حالت انرژی کارت گرافیک";

inline constexpr const char* hags_title = "زمان‌بندی سخت‌افزاری GPU (HAGS)";
inline constexpr const char* hags_note = "کارت گرافیک صف کارهای خودش را مدیریت می‌کند و تأخیر فریم کم می‌شود (ویندوز ۱۰ نسخه ۲۰۰۴ به بعد).";
inline constexpr const char* dvr_policy_title = "سیاست خاموش Game DVR در کل سیستم";
inline constexpr const char* dvr_policy_note = "ضبط ویندوز برای همه کاربران این دستگاه خاموش می‌شود تا روی زنجیره نمایش بازی هوک نشود.";
inline constexpr const char* dvr_user_title = "خاموش‌کردن ضبط پس‌زمینه (کاربر)";
inline constexpr const char* dvr_user_note = "برای این کاربر ضبط Game DVR خاموش می‌شود؛ همان تنظیمی که در Settings → Captures دیده می‌شود.";
inline constexpr const char* fse_title = "خاموش‌کردن بهینه‌سازی تمام‌صفحه";
inline constexpr const char* fse_note = "بازی در حالت تمام‌صفحه واقعی اجرا می‌شود، نه پنجره بی‌حاشیه؛ تأخیر ورودی کمتر می‌شود.";
inline constexpr const char* honor_user_title = "احترام به درخواست بازی";
inline constexpr const char* honor_user_note = "اگر بازی خودش حالت تمام‌صفحه را درخواست کند، ویندوز آن را نادیده نمی‌گیرد.";
inline constexpr const char* dxgi_title = "سازگاری DXGI با حالت تمام‌صفحه";
inline constexpr const char* dxgi_note = "مسیر DXGI هم همان رفتار تمام‌صفحه را رعایت می‌کند تا بازی‌های قدیمی‌تر درست اجرا شوند.";
inline constexpr const char* app_capture_title = "خاموش‌کردن ضبط برنامه‌ها";
inline constexpr const char* app_capture_note = "ضبط پس‌زمینه برنامه‌ها در تنظیمات ← ضبط (Captures) خاموش می‌شود و بار اضافه روی GPU نمی‌ماند.";
inline constexpr const char* amd_ulps_title = "AMD: خاموش‌کردن حالت فوق‌کم‌مصرف کارت گرافیک";
inline constexpr const char* amd_ulps_note = "کارت گرافیک بین فریم‌ها به خواب عمیق نمی‌رود تا هنگام بازی دوباره بیدار نشود و افت فریم پیش نیاید.";
inline constexpr const char* nvidia_pstate_title = "NVIDIA: جلوگیری از افت حالت انرژی کارت گرافیک";
inline constexpr const char* nvidia_pstate_note = "کارت گرافیک هنگام بازی به حالت کم‌مصرف پایین نمی‌رود و فرکانس آن ثابت‌تر می‌ماند.";

}  // namespace tarvex::engine::group_texts::gpu
