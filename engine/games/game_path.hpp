#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex::engine {

// Game paths are Windows path texts, kept as UTF-8 and never handed to
// std::filesystem, which on Linux would treat "\" as an ordinary character.
// "\" and "/" both separate; the texts read from launcher files and the
// registry keep their own separators and letter case.

bool is_path_separator(char c);

// One "\" between the parts, none where `left` already ends in a separator.
// A `right` that begins with a drive ("D:") or with two separators replaces
// `left`; one that begins with a single separator keeps only `left`'s drive.
// An empty `left` gives `right` unchanged.
std::string join_game_path(std::string_view left, std::string_view right);

// Equal component by component: repeated and trailing separators do not
// count, the drive letter compares without regard to case, every other
// character exactly.
bool same_game_path(std::string_view a, std::string_view b);

// One text for every spelling of a path: two paths have the same key exactly
// when same_game_path takes them as the same, so a set of keys finds a path
// among many in one look-up.
std::string game_path_key(std::string_view path);

// The last component after the drive and root, trailing separators ignored
// (the file name of a file path); nothing for "C:\", "\" or "".
std::optional<std::string_view> last_component(std::string_view path);

// The part of a file name before its last dot; a name without a dot, or
// whose only dot is its first character, is kept whole.
std::string_view file_stem(std::string_view file_name);

// The path without its last component and the separators before it, the
// root kept ("C:\x.exe" gives "C:\"); nothing when there is no last
// component or nothing is left before it.
std::optional<std::string_view> parent_path(std::string_view path);

// A network path ("\\server\share") or a device path ("\\?\", "\\.\",
// "\??\"): probing one can block for seconds or reach another machine.
bool is_network_or_device_path(std::string_view path);

}  // namespace tarvex::engine
