#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::engine {

// Edits of one boolean member in another program's JSON settings file. The
// file is changed only at the member's own bytes (its value, or the member
// added or removed with its comma), so every other member, number, space and
// order stays exactly as the program wrote it. Keys are outermost first; of a
// repeated member the last one counts, as in the programs that read these
// files. Every function answers nothing when the text is not valid JSON (one
// value, white space around it, an optional UTF-8 byte order mark).

// The boolean at the key path; nothing when a key is missing, a member on the
// way is not an object or the value is not a boolean. Outer nothing: invalid.
std::optional<std::optional<bool>> json_bool_at(std::string_view text, const std::vector<std::string>& keys);

// Sets the key path to `value`, adding missing members as objects; nothing
// when the root or a member on the way is not an object.
std::optional<std::string> json_set_bool(std::string_view text, const std::vector<std::string>& keys, bool value);

// Puts the key path back: with a value, sets it; without, removes the last key
// and then every root member named by the keys before it that is left as an
// empty object. Nothing when a key before the last is missing or no object.
std::optional<std::string> json_restore_bool(std::string_view text, const std::vector<std::string>& keys,
                                             std::optional<bool> previous);

}  // namespace tarvex::engine
