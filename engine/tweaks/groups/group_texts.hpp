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
