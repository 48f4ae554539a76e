#pragma once

// The Persian texts of the disk cleaner: each target's title and note, in the
// order of the target table, and the sentence of a target skipped for want of
// administrator rights.
namespace tarvex::engine::clean_texts {

struct TargetTexts {
  const char* title_fa;
  const char* note_fa;
};

inline constexpr TargetTexts user_temp{
    "فایل‌های موقت این حساب",
    "فایل‌هایی که برنامه‌ها در پوشهٔ Temp ساخته‌اند و پس از بسته شدنشان لازم "
    "نیستند.",
};
inline constexpr TargetTexts local_temp{
    "پوشهٔ Temp محلی",
    "همان پوشهٔ موقت از مسیر LocalAppData؛ اگر با مورد بالا یکی باشد، یک‌بار حساب "
    "می‌شود.",
};
inline constexpr TargetTexts update_cache{
    "دانلودهای به‌روزرسانی ویندوز",
    "فایل‌های نصب‌شدهٔ به‌روزرسانی؛ ویندوز هر چه لازم داشته باشد دوباره دانلود "
    "می‌کند.",
};
inline constexpr TargetTexts thumbnail_cache{
    "پیش‌نمایش تصاویر",
    "تصاویر بندانگشتی پوشه‌ها؛ با نخستین باز شدن پوشه دوباره ساخته "
    "می‌شوند.",
};
inline constexpr TargetTexts icon_cache{
    "حافظهٔ نهان آیکون‌ها",
    "آیکون‌های پوشه‌ها و برنامه‌ها؛ Explorer بعد از بازسازی، خودش آنها را "
    "می‌سازد.",
};
inline constexpr TargetTexts crash_dumps{
    "فایل‌های خطا (dump)",
    "تصویر حافظهٔ برنامه‌هایی که از کار افتاده‌اند؛ فقط برای عیب‌یابی به کار "
    "می‌آید.",
};
inline constexpr TargetTexts error_reports{
    "گزارش‌های خطای ویندوز",
    "بسته‌های گزارش خطا که Windows Error Reporting کنار گذاشته است.",
};

inline constexpr const char* needs_admin_skipped =
    "برای پاک‌کردن این مورد دسترسی مدیر لازم است.";

}  // namespace tarvex::engine::clean_texts
