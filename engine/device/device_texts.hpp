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

// Names in requirement reasons.
inline constexpr const char* nic_intel = "اینتل";
inline constexpr const char* nic_realtek = "رئالتک";
inline constexpr const char* nic_other = "سازندهٔ دیگر";
inline constexpr const char* nic_undetermined = "ناشناس";
inline constexpr const char* cpu_other = "ناشناخته";
inline constexpr const char* list_separator = "، ";

// Requirement reasons; {ram}, {detail}, {families} and {vendor} are filled in.
inline constexpr const char* ram_unread = "مقدار رم این دستگاه خوانده نشد، پس این تغییر فعلاً اعمال نمی‌شود.";
inline constexpr const char* ram_too_small = "این تغییر به رم بیشتری نیاز دارد؛ این دستگاه {ram} رم دارد.";
inline constexpr const char* nic_none = "کارت شبکه‌ای برای بررسی نبود";
inline constexpr const char* nic_driver_list = "درایور کارت شبکه: {families}";
inline constexpr const char* nic_unmet = "این تغییر فقط روی خانوادهٔ درایور تأییدشده اعمال می‌شود و {detail}.";
inline constexpr const char* cpu_unread = "سازندهٔ پردازنده خوانده نشد، پس این تغییر اعمال نمی‌شود.";
inline constexpr const char* cpu_unmet = "این تغییر برای پردازندهٔ {vendor} نوشته نشده است.";

}  // namespace tarvex::engine::device_texts
