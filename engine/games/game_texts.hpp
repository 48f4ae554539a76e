#pragma once

// The Persian texts of the games subsystem.
namespace tarvex::engine::game_texts {

// Genre labels, in genre order.
inline constexpr const char* genre_labels[] = {
    "شوتر رقابتی", "بتل‌رویال", "MOBA", "مسابقه‌ای", "سندباکس", "استراتژی", "MMORPG", "سایر",
};

}  // namespace tarvex::engine::game_texts
