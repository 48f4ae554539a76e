/*
 * Supplies a fixed list of three machine-wide registry values, built anew on each call, and
 * derives from that same list whether the group needs administrator rights.
 */
#include "engine/tweaks/groups/bios_tuner.hpp"

#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

namespace bios_tuner_texts = group_texts::bios_tuner;

}  // namespace

std::vector<RegTweak> bios_tuner_items() {
  // The paging row carries a minimum of 16384 MB of memory, 16 x 1024; the other two have no
  // requirement. All three lie under HKLM, so the last field is true in each.
  return {
      RegTweak{NoRequirement{}, bios_tuner_texts::priority_title, bios_tuner_texts::priority_note, "scheduler", bios_tuner_texts::section_scheduler,
               Impact::Moderate, RegValue::dword(38), "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
               "Win32PrioritySeparation", Hive::Hklm, true},
      RegTweak{NoRequirement{}, bios_tuner_texts::throttling_title, bios_tuner_texts::throttling_note, "power_throttling",
               bios_tuner_texts::section_power_throttling, Impact::Moderate, RegValue::dword(1),
               "SYSTEM\\CurrentControlSet\\Control\\Power\\PowerThrottling", "PowerThrottlingOff", Hive::Hklm, true},
      RegTweak{MinRamMb{16384}, bios_tuner_texts::paging_title, bios_tuner_texts::paging_note, "memory", bios_tuner_texts::section_memory,
               Impact::Risky, RegValue::dword(1),
               "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management", "DisablePagingExecutive",
               Hive::Hklm, true},
  };
}

// Worked out from the rows, so the answer follows the table when a row changes.
bool bios_tuner_needs_admin() { return every_item_needs_admin(bios_tuner_items()); }

}  // namespace tarvex::engine
