#pragma once

// Persian texts of the stand-in device summary.
namespace tarvex::app::interim::texts {

inline constexpr const char* unread_hardware_label = "سخت‌افزار";
inline constexpr const char* unread_hardware_value = "سخت‌افزار این دستگاه خوانده نشد؛ تنظیم‌ها با مقادیر پیش‌فرض خودشان اعمال می‌شوند.";

}  // namespace tarvex::app::interim::texts
