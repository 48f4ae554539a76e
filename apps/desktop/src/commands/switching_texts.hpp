#pragma once

// The Persian texts of group switching.
namespace tarvex::app::switching_texts {

inline constexpr const char* restore_day_not_saved =
    "روز نقطهٔ بازگردانی ذخیره نشد و امروز دوباره نقطهٔ بازگردانی ساخته می‌شود: ";

}  // namespace tarvex::app::switching_texts
