#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The bios_tuner group: scheduler quantum, power throttling and kernel paging
// (machine-wide Windows settings under HKLM; no firmware setting).
std::vector<RegTweak> bios_tuner_items();
bool bios_tuner_needs_admin();

}  // namespace tarvex::engine
