#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tarvex::engine {

// The simulated machine's drives on the real file system: one folder per
// drive letter ("C", "D"), so the Windows path "C:\Games\EFT" is the folder
// C/Games/EFT inside. TARVEX_SIM_DRIVES names the folder; without it, the
// folder "sim-drives" in the data folder, beside sim-machine.json.
std::filesystem::path sim_drives_folder();

// The native path of a drive-absolute Windows path text ("C:\x" or "c:/x")
// below `drives`. Names compare as Windows compares them, ignoring letter
// case: a component missing under its own spelling takes the first entry of
// its folder equal to it without regard to ASCII case. "." is dropped and
// ".." stops at the drive's root, so no text reaches outside `drives`.
// Nothing for relative, drive-relative, network and device paths.
std::optional<std::filesystem::path> sim_drive_path(const std::filesystem::path& drives,
                                                    std::string_view windows_path);

}  // namespace tarvex::engine
