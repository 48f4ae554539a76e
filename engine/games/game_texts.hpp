#pragma once

// The Persian texts of the games subsystem.
namespace tarvex::engine::game_texts {

// Genre labels, in genre order.
inline constexpr const char* genre_labels[] = {
    "شوتر رقابتی", "بتل‌رویال", "MOBA", "مسابقه‌ای", "سندباکس", "استراتژی", "MMORPG", "سایر",
};

// Why a game could not be added, in the order of UserGameError.
inline constexpr const char* add_game_errors[] = {
    "این فایل پیدا نشد؛ شاید جابه‌جا یا حذف شده باشد.",
    "فقط فایل اجرایی با پسوند exe. قابل افزودن است.",
    "این مسیر یا نام قابل استفاده نیست؛ نام کوتاه‌تری بنویسید.",
    "این بازی از قبل در فهرست شما هست.",
};

// The name of an added game whose executable gives none.
inline constexpr const char* unnamed_game = "بازی";

}  // namespace tarvex::engine::game_texts
