#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "engine/common/result.hpp"

namespace tarvex::engine {

// The state files the program keeps in its data folder and reads back. Every
// reader finds its file through this table, so a file the program reads is
// one declared here.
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
};

struct StateFileRow {
  StateFile file;
  std::string_view name;
};

inline constexpr StateFileRow k_state_files[] = {
    {StateFile::group_prefs, "prefs.json"},
    {StateFile::timer_pref, "timer.json"},
    {StateFile::apps_pref, "apps.json"},
    {StateFile::auto_boost, "auto.json"},
    {StateFile::restore_day, "restore.json"},
    {StateFile::power_plan_pref, "power-plan.json"},
    {StateFile::tweaks_off, "tweaks-off.json"},
    {StateFile::elevation_request, "elevation.json"},
    {StateFile::startup, "startup.json"},
    {StateFile::assistant_settings, "assistant.json"},
    {StateFile::user_games, "user-games.json"},
    {StateFile::profile_book, "game-profiles.json"},
    {StateFile::snapshot_store, "tweaks-snapshot.json"},
    {StateFile::pause_record, "cleaner-snapshot.json"},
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
