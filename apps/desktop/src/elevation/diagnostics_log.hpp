#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::app {

// elevate.log in the folder "Tarvex" of LOCALAPPDATA, or of APPDATA when
// LOCALAPPDATA is unset or not valid Unicode; nothing when neither is set.
std::optional<std::filesystem::path> diagnostics_log_path();

// Appends the line and a line feed to elevate.log. Never fails and never
// reports: any error drops the line. Any thread; appends of this process
// are serialised by a lock of their own, a leaf. The line
// is made one line of valid UTF-8 first (log_line_text), since parts of it
// come from the page.
void append_log_line(std::string_view line) noexcept;

// The text as it may stand in the log: invalid UTF-8 becomes U+FFFD and
// every control character (C0, DEL, C1) and the Unicode line and paragraph
// separators become a blank, so no text can break or forge a line.
std::string log_line_text(std::string_view text);

// The list as the log shows it: ["power", "gpu"], or [] when empty.
std::string log_list_text(const std::vector<std::string>& texts);

// The first `count` Unicode scalar values of valid UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count);

}  // namespace tarvex::app
