#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cleaner/clean_fs.hpp"

namespace tarvex::engine {

// Which files of a folder belong to a target; also half of the key that keeps
// a folder from being walked twice with the same rule in one run.
enum class CleanFilter { EveryFile, ThumbcachePrefix, IconcachePrefix, DmpExtension };

// The filter over a file's full path; only the last component decides.
bool filter_accepts(CleanFilter filter, const std::filesystem::path& file);

// The three folders the targets start from, read afresh for every run, as
// the variables' texts (Windows path texts, also on Linux).
struct CleanEnv {
  std::string temp;
  std::string local_app_data;
  std::string system_root;
};

// TEMP, LOCALAPPDATA and SystemRoot as set (empty included); the Windows
// defaults only when a variable is not set.
CleanEnv clean_env();

enum class CleanBase { Temp, LocalAppData, SystemRoot };

struct CleanTarget {
  std::string_view id;
  const char* title_fa;
  const char* note_fa;
  CleanBase base;
  std::array<std::string_view, 3> append;  // components joined to the base
  std::size_t append_count;
  // The trailing components the resolved folder must have, so that a changed
  // variable cannot aim the cleaner at an arbitrary folder.
  std::array<std::string_view, 2> named;
  std::size_t named_count;
  CleanFilter filter;
  bool needs_admin;
};

extern const std::array<CleanTarget, 7> k_clean_targets;

// The row's folders for this environment (always exactly one); an empty
// base gives the empty path, which never exists.
std::vector<std::filesystem::path> target_folders(const CleanTarget& target, const CleanEnv& env);

// The folder that `base` joined with `append` names on this machine: on
// Windows that path; on Linux the Windows path text read through the
// simulated machine's drives, as game detection reads its folders, so no
// variable aims the cleaner outside them (the empty path when the text names
// no folder there: a relative, network or device path).
std::filesystem::path clean_folder(std::string_view base, std::span<const std::string_view> append);

// The system folders a target may never be, gathered once per run.
struct ProtectedFolders {
  std::vector<std::filesystem::path> folders;
  std::vector<std::filesystem::path> profile_parents;
};

ProtectedFolders protected_folders(CleanFileSystem& fs);

// Whether a resolved folder may be walked for this target: absolute, not a
// root, ends in the folder the target names, not a protected system folder
// and not a user profile root.
bool usable_target_folder(const CleanTarget& target, const std::filesystem::path& canonical,
                          const ProtectedFolders& protected_set, CleanFileSystem& fs);

// `prefix` is a component-wise prefix of `path` (equal paths included).
bool path_within(const std::filesystem::path& prefix, const std::filesystem::path& path, CleanFileSystem& fs);

}  // namespace tarvex::engine
