#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/common/result.hpp"

namespace tarvex::engine {

// For tests: called with each file a save is about to replace or remove, on
// the saving thread. An error it answers refuses that save, as another
// program holding the file does (an immutable file on Linux); the file stays
// as it was. Nothing to stop.
void set_save_hook(std::function<Status(const std::filesystem::path&)> hook);

// For the writers: the hook's answer for `path`; success without a hook.
Status save_hook_verdict(const std::filesystem::path& path);

// For the writers: "{file name} could not be {what}: {reason}".
Error unsaved_file_error(const std::filesystem::path& path, std::string_view what, std::string_view reason);

}  // namespace tarvex::engine
