/*
 * Builds the storage group's HKLM values: one fixed item, and up to two chosen by the kinds of
 * disk the host reports. The disk-dependent ones are handled by the capture and apply functions,
 * which each build the list anew from the host. Capture has to run before apply, or the snapshot
 * would hold the values just written instead of the earlier ones.
 */
#include "engine/tweaks/groups/storage.hpp"

#include <algorithm>

#include "engine/common/utf8.hpp"
#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

namespace storage_texts = group_texts::storage;

constexpr const char* k_file_system = "SYSTEM\\CurrentControlSet\\Control\\FileSystem";
constexpr const char* k_prefetch_parameters =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters";

// The initializer is positional and follows the member order of RegTweak, where the value comes
// before path and name.
RegTweak hklm_item(const char* title, const char* note, const char* section, const char* section_title,
                   const char* path, const char* name, std::uint32_t value) {
  return RegTweak{NoRequirement{}, title,          note, section,        section_title,
                  Impact::Moderate, RegValue::dword(value), path, name, Hive::Hklm, true};
}

RegTweak prefetch_item() {
  return hklm_item(storage_texts::prefetch_title, storage_texts::prefetch_note, "media", storage_texts::section_media, k_prefetch_parameters,
                   "EnablePrefetcher", 3);
}

RegTweak trim_item() {
  return hklm_item(storage_texts::trim_title, storage_texts::trim_note, "media", storage_texts::section_media, k_file_system,
                   "DisableDeleteNotification", 0);
}

// False for an empty list, so a host that reports no disks gets no disk items.
bool has_media(const std::vector<DiskInfo>& disks, DiskMedia media) {
  return std::any_of(disks.begin(), disks.end(), [&](const DiskInfo& disk) { return disk.media == media; });
}

}  // namespace

std::vector<RegTweak> storage_items() {
  return {hklm_item(storage_texts::last_access_title, storage_texts::last_access_note, "filesystem", storage_texts::section_filesystem,
                    k_file_system, "NtfsDisableLastAccessUpdate", 0x80000003u)};
}

std::vector<RegTweak> storage_disk_items(Host& host) {
  const std::vector<DiskInfo> disks = host.physical_disks();
  std::vector<RegTweak> items;
  // Presence counts, not number: one hard disk and two solid-state disks give two items, not
  // three.
  if (has_media(disks, DiskMedia::HardDisk)) items.push_back(prefetch_item());
  if (has_media(disks, DiskMedia::SolidState)) items.push_back(trim_item());
  return items;
}

void storage_capture(Host& host, Snapshot& snapshot) {
  for (const RegTweak& item : storage_disk_items(host)) {
    // The read result is stored as it comes, so an absent value still gets an entry, one without a
    // value.
    snapshot.regs.push_back(RegSnapshot{Hive::Hklm, item.path, item.name, host.reg_read(Hive::Hklm, item.path, item.name)});
  }
}

void storage_apply(Host& host, const Snapshot*, ApplyJournal&) {
  for (const RegTweak& item : storage_disk_items(host)) (void)host.reg_write(Hive::Hklm, item.path, item.name, item.value);
}

// Compares against both possible items and not the disks now present, so a recorded value can
// still be put back after its disk is removed. Case is ignored because registry paths and names
// are case-insensitive.
bool storage_may_restore(const RestoreEntry& entry) {
  const auto* reg = std::get_if<RegEntry>(&entry);
  if (reg == nullptr || reg->reg.hive != Hive::Hklm) return false;
  for (const RegTweak& item : {prefetch_item(), trim_item()}) {
    if (iequals_ascii(reg->reg.path, item.path) && iequals_ascii(reg->reg.name, item.name)) return true;
  }
  return false;
}

}  // namespace tarvex::engine
