#pragma once

// The program's own Persian texts: the tray menu.
namespace tarvex::app::program_texts {

inline constexpr const char* tray_show = "نمایش";
inline constexpr const char* tray_quit = "خروج";

}  // namespace tarvex::app::program_texts
