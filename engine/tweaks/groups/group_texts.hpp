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
