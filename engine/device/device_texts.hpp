#pragma once

// The Persian texts of the device module.
namespace tarvex::engine::device_texts {

inline constexpr const char* gigabyte = "گیگابایت";
inline constexpr const char* megabyte = "مگابایت";

// System restore points: the point's description and why none was made.
inline constexpr const char* restore_point_description = "Tarvex — پیش از تغییر تنظیمات";
inline constexpr const char* restore_protection_off =
    "نقطهٔ بازگردانی ساخته نشد: محافظت از سیستم (System Protection) روی درایو ویندوز خاموش است. تغییرها انجام شدند و از داخل برنامه قابل بازگشت‌اند.";
inline constexpr const char* restore_needs_admin = "نقطهٔ بازگردانی ساخته نشد: ویندوز برای این کار دسترسی مدیر می‌خواهد.";
// {} is the Windows status code in ASCII digits.
inline constexpr const char* restore_failed =
    "نقطهٔ بازگردانی ساخته نشد (کد {}). تغییرها انجام شدند و از داخل برنامه قابل بازگشت‌اند.";

}  // namespace tarvex::engine::device_texts
