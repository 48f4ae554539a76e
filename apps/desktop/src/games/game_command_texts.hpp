#pragma once

// The texts of the game commands and the executable picker.
namespace tarvex::app::game_command_texts {

inline constexpr const char* picker_title = "فایل اجرایی بازی را انتخاب کنید";
inline constexpr const char* picker_exe_label = "برنامه‌های اجرایی";
inline constexpr const char* picker_exe_pattern = "*.exe";
inline constexpr const char* picker_all_label = "همهٔ فایل‌ها";
inline constexpr const char* picker_all_pattern = "*.*";

// The tooltip while a game is boosted: "{product} — {game}", the game's name
// between direction marks.
inline constexpr const char* tooltip_product = "Tarvex";
inline constexpr const char* tooltip_separator = " \u2014 ";

// The answer of a stop whose end game-profiles.json could not record,
// followed by the write's error, isolated.
inline constexpr const char* boost_end_not_saved = "پایان بوست در فایل ذخیره نشد: ";

// The answer of a stop that ended nothing, since a file the end decides by
// could not be read, followed by the read's error, isolated.
inline constexpr const char* boost_not_ended = "بوست پایان نیافت: ";

// The answer of a start whose preset or activation game-profiles.json could
// not record, followed by the error, isolated.
inline constexpr const char* boost_start_failed = "بوست شروع نشد: ";

// The answer of an add whose list file could not be read or, unreadable,
// could not be set aside, followed by that error, isolated.
inline constexpr const char* game_list_untouched = "بازی افزوده نشد و فایل فهرست بازی‌ها دست‌نخورده ماند: ";

// "unknown genre: {genre}", with the text as the page sent it.
inline constexpr const char* unknown_genre_prefix = "unknown genre: ";

}  // namespace tarvex::app::game_command_texts
