#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "engine/common/result.hpp"

namespace tarvex::engine {

// Every file the program keeps in its data folder, each with what it is to
// the program. Every reader and writer finds its file through this table, so
// a file the program keeps there is one declared here (the log, elevate.log,
// only ever grows and is read by no one).
enum class StateFile : std::size_t {
  group_prefs,
  timer_pref,
  apps_pref,
  auto_boost,
  restore_day,
  power_plan_pref,
  tweaks_off,
  elevation_request,
  startup,
  assistant_settings,
  user_games,
  profile_book,
  snapshot_store,
  pause_record,
  last_clean,
  last_disk_clean,
  page_port,
  shell_icons,
  sim_machine,
};

// What the program does with a file, and so what a read that fails means.
// decides: a step acts by it, so one that cannot read it changes nothing and
// answers the read's error. answers: only shown, so a read that fails is
// answered as its error, never as the default. record: a past outcome, kept
// for display; one that cannot be read is answered as its error and never
// written over.
enum class StateFileRule { decides, answers, record };

struct StateFileRow {
  StateFile file;
  std::string_view name;
  StateFileRule rule;
};

inline constexpr StateFileRow k_state_files[] = {
    {StateFile::group_prefs, "prefs.json", StateFileRule::decides},
    {StateFile::timer_pref, "timer.json", StateFileRule::decides},
    {StateFile::apps_pref, "apps.json", StateFileRule::decides},
    {StateFile::auto_boost, "auto.json", StateFileRule::decides},
    {StateFile::restore_day, "restore.json", StateFileRule::decides},
    {StateFile::power_plan_pref, "power-plan.json", StateFileRule::answers},
    {StateFile::tweaks_off, "tweaks-off.json", StateFileRule::decides},
    {StateFile::elevation_request, "elevation.json", StateFileRule::decides},
    {StateFile::startup, "startup.json", StateFileRule::decides},
    {StateFile::assistant_settings, "assistant.json", StateFileRule::decides},
    {StateFile::user_games, "user-games.json", StateFileRule::decides},
    {StateFile::profile_book, "game-profiles.json", StateFileRule::decides},
    {StateFile::snapshot_store, "tweaks-snapshot.json", StateFileRule::decides},
    {StateFile::pause_record, "cleaner-snapshot.json", StateFileRule::decides},
    {StateFile::last_clean, "cleaner-last.json", StateFileRule::record},
    {StateFile::last_disk_clean, "disk-clean-last.json", StateFileRule::record},
    // The port the page was served on last: the page's origin, and so its
    // local storage, stays the same from one start to the next.
    {StateFile::page_port, "page-port.txt", StateFileRule::decides},
    // The version whose start last refreshed the shell's icon cache.
    {StateFile::shell_icons, "shell-icons.txt", StateFileRule::decides},
    // The Linux program's simulated machine (TARVEX_SIM_MACHINE names another).
    {StateFile::sim_machine, "sim-machine.json", StateFileRule::decides},
};
inline constexpr std::size_t k_state_file_count = std::size(k_state_files);

std::string_view state_file_name(StateFile file);

// data_root / "Tarvex" / the file's name. Touches no file.
std::filesystem::path state_file_path(StateFile file);

// The read error of the first of the files that is there but cannot be read
// (its text names the file); success when each one is missing or reads. For
// a step that decides by them, before it changes anything.
Status state_files_readable(std::span<const StateFile> files);

// For tests: called with each file whose path is asked for, on the asking
// thread; nothing to stop.
void set_state_file_path_hook(std::function<void(StateFile)> hook);

}  // namespace tarvex::engine
