/*
 * Constant Persian strings without logic: two reasons for a change that was not applied, one for
 * missing administrator rights, and a title with an effect line for each of three timer choices.
 */
#pragma once

// The dashboard record's Persian texts.
namespace tarvex::app::dashboard_texts {

inline constexpr const char* needs_admin_reason = "نیاز به اجرای با دسترسی مدیر";
inline constexpr const char* timer_failed_reason = "تایمر اعمال نشد";
inline constexpr const char* group_failed_reason = "اعمال نشد";

// Title and effect of one choice belong together, so change them as a pair.
inline constexpr const char* timer_default_title = "پیش‌فرض ویندوز";
inline constexpr const char* timer_default_effect = "هیچ درخواستی به ویندوز نمی‌فرستد";
inline constexpr const char* timer_1ms_title = "۱٫۰ میلی‌ثانیه";
inline constexpr const char* timer_1ms_effect = "دقیق‌تر از پیش‌فرض، کم‌هزینه برای لپ‌تاپ";
inline constexpr const char* timer_half_ms_title = "۰٫۵ میلی‌ثانیه";
inline constexpr const char* timer_half_ms_effect = "بیشترین دقت؛ مصرف باتری کمی بالاتر";

}  // namespace tarvex::app::dashboard_texts
