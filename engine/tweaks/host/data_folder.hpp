#pragma once

#include <filesystem>
#include <string_view>

#include "engine/common/result.hpp"

namespace tarvex::engine {

// The base folder of every state file: APPDATA, or "." when it is unset or
// not valid Unicode. Read afresh on every call.
std::filesystem::path data_root();

// data_root / "Tarvex" / file_name. Touches no file.
std::filesystem::path data_file(std::string_view file_name);

// Replaces the file's content so a reader sees the old bytes or the new ones,
// never a mixture: temporary file beside it, flush, rename over it (on
// Windows retried for about half a second while another process holds the
// target without delete sharing). A failure leaves the target as it was and
// no temporary file. Errors name the file: "{file name} could not be written:
// {system message} (os error {code})" (or "failed to write whole buffer").
Status write_atomic(const std::filesystem::path& path, std::string_view bytes);

// Removes the file; a missing one is fine. Errors read "{file name} could not
// be removed: {system message} (os error {code})".
Status remove_state_file(const std::filesystem::path& path);

// The temporary name of one write: ".{name}.{pid}.{unix nanoseconds}.tmp".
std::filesystem::path atomic_temp_path(const std::filesystem::path& target);

}  // namespace tarvex::engine
