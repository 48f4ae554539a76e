#pragma once

// The Persian texts of the device module.
namespace tarvex::engine::device_texts {

inline constexpr const char* gigabyte = "گیگابایت";
inline constexpr const char* megabyte = "مگابایت";

}  // namespace tarvex::engine::device_texts
