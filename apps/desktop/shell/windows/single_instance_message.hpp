#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace tarvex::shell {

// Marks a later start's WM_COPYDATA among any other program's. Its wParam is
// the later start's loop window, to which the holder sends its reply line
// (tagged k_start_reply_tag) before it answers.
inline constexpr ULONG_PTR k_start_message_tag = 0x54585631;  // "TXV1"
inline constexpr ULONG_PTR k_start_reply_tag = 0x54585632;    // "TXV2"

// The largest start message taken: far above any command line (32 767
// characters) with its working directory.
inline constexpr DWORD k_start_message_limit = 1024 * 1024;

// The holder's answers: the start was taken (its window is shown), or the
// holder is ending and the start runs itself once it is gone.
inline constexpr LRESULT k_start_taken = TRUE;
inline constexpr LRESULT k_start_ending = 2;

// The message's bytes; nothing when it is larger than the limit or names no
// bytes for its size.
inline std::optional<std::string> start_message_text(const COPYDATASTRUCT& data) {
  if (data.cbData > k_start_message_limit) return std::nullopt;
  if (data.cbData == 0) return std::string();
  if (data.lpData == nullptr) return std::nullopt;
  return std::string(static_cast<const char*>(data.lpData), data.cbData);
}

}  // namespace tarvex::shell
