/*
 * Splits, joins and compares Windows path texts by characters alone, without asking the file
 * system. The functions share one idea of a root: two leading separators start a network path, a
 * letter and a colon start a drive, and anything else is relative or rooted without a drive.
 * Returned views point into the caller's text, which must outlive them.
 */
#include "engine/games/game_path.hpp"

namespace tarvex::engine {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool starts_with_drive(std::string_view path) { return path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':'; }

bool starts_with_two_separators(std::string_view path) {
  return path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1]);
}

// Where the components begin: after "C:", after "C:\", after a leading "\".
std::size_t root_end(std::string_view path) {
  std::size_t i = 0;
  if (starts_with_two_separators(path)) {
    i = 2;
  } else if (starts_with_drive(path)) {
    i = 2;
  }
  while (i < path.size() && is_path_separator(path[i])) ++i;
  // Gives 3 for "C:\Games" and 2 for "C:Games"; for a network path it stops before the server
  // name.
  return i;
}

// The network share ("\\server\share") or a leading drive letter ("C:").
std::string_view drive_of(std::string_view path) {
  if (starts_with_drive(path)) return path.substr(0, 2);
  if (!starts_with_two_separators(path)) return {};
  std::size_t i = 2;
  // One pass takes the server, the next the share, so "\\srv\share\a" gives "\\srv\share". A
  // shorter path simply ends the loops early.
  for (int component = 0; component < 2; ++component) {
    while (i < path.size() && is_path_separator(path[i])) ++i;
    while (i < path.size() && !is_path_separator(path[i])) ++i;
  }
  return path.substr(0, i);
}

}  // namespace

bool is_path_separator(char c) { return c == '\\' || c == '/'; }

std::string join_game_path(std::string_view left, std::string_view right) {
  // Handling an empty `left` here also keeps left.back() below valid.
  if (left.empty() || starts_with_drive(right) || starts_with_two_separators(right)) return std::string(right);
  if (!right.empty() && is_path_separator(right[0])) {
    std::string joined(drive_of(left));
    joined.append(right);
    return joined;
  }
  std::string joined(left);
  if (!is_path_separator(left.back())) joined.push_back('\\');
  joined.append(right);
  return joined;
}

bool same_game_path(std::string_view a, std::string_view b) { return game_path_key(a) == game_path_key(b); }

std::string game_path_key(std::string_view path) {
  // Three bytes for what precedes the components (network or drive, the
  // drive's letter in lower case, rooted or not), then "\" before each
  // component: no component holds a separator, so no two paths that differ
  // share a key.
  std::string key = "---";
  std::string_view rest = path;
  if (starts_with_two_separators(path)) {
    key = "n-r";
  } else if (starts_with_drive(path)) {
    key[0] = 'd';
    // Setting this bit lowers an ASCII letter ('C' 0x43 becomes 'c' 0x63); starts_with_drive has
    // already ruled out other characters.
    key[1] = static_cast<char>(path[0] | 0x20);
    rest = path.substr(2);
    if (!rest.empty() && is_path_separator(rest[0])) key[2] = 'r';
  } else if (!path.empty() && is_path_separator(path[0])) {
    key[2] = 'r';
  }
  key.reserve(key.size() + rest.size() + 1);
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_path_separator(rest[i])) ++i;
    const std::size_t start = i;
    while (i < rest.size() && !is_path_separator(rest[i])) ++i;
    // Trailing separators leave an empty piece, which is not added.
    if (i > start) {
      key.push_back('\\');
      key.append(rest.substr(start, i - start));
    }
  }
  // "c:/Program Files/" ends as "dcr\Program Files", the same key as "C:\Program Files".
  return key;
}

std::optional<std::string_view> last_component(std::string_view path) {
  const std::size_t start = root_end(path);
  std::size_t end = path.size();
  while (end > start && is_path_separator(path[end - 1])) --end;
  if (end <= start) return std::nullopt;
  std::size_t begin = end;
  while (begin > start && !is_path_separator(path[begin - 1])) --begin;
  // Server and share count as root: in "\\srv\share" the last piece begins at 6, within the 11
  // characters of the share, so there is no component. In "\\srv\share\Game" it begins at 12 and
  // is returned.
  if (starts_with_two_separators(path) && begin <= drive_of(path).size()) return std::nullopt;
  return path.substr(begin, end - begin);
}

std::string_view file_stem(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return file_name;
  return file_name.substr(0, dot);
}

std::optional<std::string_view> parent_path(std::string_view path) {
  const std::optional<std::string_view> last = last_component(path);
  if (!last) return std::nullopt;
  const std::size_t start = root_end(path);
  // The subtraction is valid because `last` is a view into `path` itself.
  std::size_t end = static_cast<std::size_t>(last->data() - path.data());
  while (end > start && is_path_separator(path[end - 1])) --end;
  // A lone "x.exe" has nothing before it, while "C:\x.exe" stops at the root and keeps "C:\".
  if (end == 0) return std::nullopt;
  return path.substr(0, end);
}

bool is_network_or_device_path(std::string_view path) {
  if (starts_with_two_separators(path)) return true;
  return path.size() >= 4 && is_path_separator(path[0]) && path[1] == '?' && path[2] == '?' &&
         is_path_separator(path[3]);
}

}  // namespace tarvex::engine
