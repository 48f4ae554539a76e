#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/src/store/state_files.hpp"
#include "engine/common/result.hpp"

namespace tarvex::app {

// tweaks-off.json: per group id, the keys of the tweaks the user switched off.
// Lists are kept as the file holds them (unsorted or repeated keys stay until
// the next change of that group).
using TweaksOff = std::map<std::string, std::vector<std::string>>;

// Tweak keys of one group, in ascending byte order without repeats.
using TweakKeySet = std::set<std::string, std::less<>>;

std::filesystem::path tweaks_off_path();

// Nothing when the file is missing or is not an object of string arrays.
std::optional<Stamped<TweaksOff>> load_tweaks_off();

// The keys switched off for exactly that group id; empty when there are none
// or the file is missing or unreadable.
TweakKeySet tweaks_off_for_group(std::string_view group);

// Switches one tweak off (off = true) or on again. Answers whether the file
// changed; nothing is written when it did not. The load-change-save runs under
// the file's lock, so concurrent switches all keep their change. A file that
// cannot be read stays as it is and its read error is answered.
Result<bool> set_tweak_off(std::string_view group, std::string_view key, bool off);

}  // namespace tarvex::app
