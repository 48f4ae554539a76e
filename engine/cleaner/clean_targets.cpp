/*
 * Holds the table of cleaning targets and the rules that decide which folders and files belong to
 * them. A row becomes a path in target_folders, which joins its components to a base from the
 * environment. Once the caller has resolved that path, usable_target_folder judges the result by
 * its trailing names and against the protected folders, and filter_accepts then judges single
 * files by name. Whole paths are compared through path_within, which leaves the comparison of
 * names to the file system object passed in.
 */
#include "engine/cleaner/clean_targets.hpp"

#include <string>

#include "engine/cleaner/clean_texts.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"

namespace tarvex::engine {

// Each count must match the filled slots of the array before it, since the unused slots are empty
// names: update-cache joins 2 components and must end in 2, while user-temp joins none but must
// still end in Temp. Rows are walked in this order, so a folder shared by user-temp and local-temp
// is counted under the first. The thumbnail and icon rows share a folder but differ in filter, so
// both are walked.
const std::array<CleanTarget, 7> k_clean_targets{{
    {"user-temp",
     clean_texts::user_temp.title_fa,
     clean_texts::user_temp.note_fa,
     CleanBase::Temp,
     {},
     0,
     {"Temp"},
     1,
     CleanFilter::EveryFile,
     false},
    {"local-temp",
     clean_texts::local_temp.title_fa,
     clean_texts::local_temp.note_fa,
     CleanBase::LocalAppData,
     {"Temp"},
     1,
     {"Temp"},
     1,
     CleanFilter::EveryFile,
     false},
    {"update-cache",
     clean_texts::update_cache.title_fa,
     clean_texts::update_cache.note_fa,
     CleanBase::SystemRoot,
     {"SoftwareDistribution", "Download"},
     2,
     {"SoftwareDistribution", "Download"},
     2,
     CleanFilter::EveryFile,
     true},
    {"thumbnail-cache",
     clean_texts::thumbnail_cache.title_fa,
     clean_texts::thumbnail_cache.note_fa,
     CleanBase::LocalAppData,
     {"Microsoft", "Windows", "Explorer"},
     3,
     {"Explorer"},
     1,
     CleanFilter::ThumbcachePrefix,
     false},
    {"icon-cache",
     clean_texts::icon_cache.title_fa,
     clean_texts::icon_cache.note_fa,
     CleanBase::LocalAppData,
     {"Microsoft", "Windows", "Explorer"},
     3,
     {"Explorer"},
     1,
     CleanFilter::IconcachePrefix,
     false},
    {"crash-dumps",
     clean_texts::crash_dumps.title_fa,
     clean_texts::crash_dumps.note_fa,
     CleanBase::LocalAppData,
     {"CrashDumps"},
     1,
     {"CrashDumps"},
     1,
     CleanFilter::DmpExtension,
     false},
    {"error-reports",
     clean_texts::error_reports.title_fa,
     clean_texts::error_reports.note_fa,
     CleanBase::LocalAppData,
     {"Microsoft", "Windows", "WER"},
     3,
     {"WER"},
     1,
     CleanFilter::EveryFile,
     false},
}};

namespace {

// The last component as UTF-8; nothing when there is none or it is not valid
// Unicode (a name the filters cannot judge never belongs).
std::optional<std::string> file_name_text(const std::filesystem::path& file) {
  // Converting or copying a name can throw. Answering with nothing makes the name filters refuse
  // that one file instead of ending the walk.
  try {
    const std::filesystem::path name = file.filename();
    if (name.empty()) return std::nullopt;
    std::string text = path_to_utf8(name);
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
  } catch (...) {
    return std::nullopt;
  }
}

bool has_prefix_ignoring_case(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && iequals_ascii(name.substr(0, prefix.size()), prefix);
}

// A name whose only dot is its first character has no extension.
bool has_dmp_extension(std::string_view name) {
  // The last dot decides: "app.exe.12.dmp" passes, while "app.dmp.txt" and a name ending in a dot
  // do not.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return iequals_ascii(name.substr(dot + 1), "dmp");
}

std::string env_folder(const char* name, const char* fallback) {
  // The fallback stands in for an unset variable; an empty value passes through and ends as the
  // empty path in target_folders.
  return environment_variable(name).value_or(fallback);
}

std::vector<std::filesystem::path> components(const std::filesystem::path& path) {
  return std::vector<std::filesystem::path>(path.begin(), path.end());
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b, CleanFileSystem& fs) {
  // Two paths that are prefixes of each other have the same components, so this is equality that
  // ignores a trailing separator.
  return path_within(a, b, fs) && path_within(b, a, fs);
}

}  // namespace

bool filter_accepts(CleanFilter filter, const std::filesystem::path& file) {
  // This returns before the name is read, so a file whose name is not valid Unicode still belongs
  // to a target that takes every file.
  if (filter == CleanFilter::EveryFile) return true;
  const std::optional<std::string> name = file_name_text(file);
  if (!name) return false;
  switch (filter) {
    case CleanFilter::ThumbcachePrefix:
      return has_prefix_ignoring_case(*name, "thumbcache_");
    case CleanFilter::IconcachePrefix:
      return has_prefix_ignoring_case(*name, "iconcache_");
    case CleanFilter::DmpExtension:
      return has_dmp_extension(*name);
    case CleanFilter::EveryFile:
      break;
  }
  return true;
}

CleanEnv clean_env() {
  return CleanEnv{
      env_folder("TEMP", "C:\\Windows\\Temp"),
      env_folder("LOCALAPPDATA", "C:\\Users\\Public\\AppData\\Local"),
      env_folder("SystemRoot", "C:\\Windows"),
  };
}

std::vector<std::filesystem::path> target_folders(const CleanTarget& target, const CleanEnv& env) {
  const std::string& base = target.base == CleanBase::Temp           ? env.temp
                            : target.base == CleanBase::LocalAppData ? env.local_app_data
                                                                     : env.system_root;
  // Joining to an empty base would make a relative path that names a folder
  // of the current directory.
  if (base.empty()) return {std::filesystem::path()};
  // The span is cut to append_count so that the empty slots are not joined as components.
  return {clean_folder(base, std::span(target.append).first(target.append_count))};
}

bool path_within(const std::filesystem::path& prefix, const std::filesystem::path& path, CleanFileSystem& fs) {
  // Without this test an empty prefix would skip the loop and count as a prefix of any path.
  if (prefix.empty() || path.empty()) return false;
  auto p = path.begin();
  for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
    // A trailing separator shows as one empty last component; it adds nothing.
    if (q->empty() && std::next(q) == prefix.end()) break;
    // Whole components are compared, so C:\Temp is not a prefix of C:\Temp2. The end test comes
    // first because a path shorter than the prefix has no component left to read.
    if (p == path.end() || !fs.same_name(*q, *p)) return false;
  }
  return true;
}

ProtectedFolders protected_folders(CleanFileSystem& fs) {
  return ProtectedFolders{fs.protected_folders(), fs.profile_parents()};
}

bool usable_target_folder(const CleanTarget& target, const std::filesystem::path& canonical,
                          const ProtectedFolders& protected_set, CleanFileSystem& fs) {
  if (canonical.empty() || !canonical.is_absolute() || !canonical.has_relative_path()) return false;
  const std::vector<std::filesystem::path> parts = components(canonical.relative_path());
  for (const auto& part : parts) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  // This must come before the loop: the sizes are unsigned, so the index below would wrap around
  // for a path with too few components.
  if (parts.size() < target.named_count) return false;
  for (std::size_t i = 0; i < target.named_count; ++i) {
    // Counts from the end: for Windows, SoftwareDistribution, Download and a named_count of 2, i =
    // 0 reads index 1 and i = 1 reads index 2.
    const auto& part = parts[parts.size() - target.named_count + i];
    if (!iequals_ascii(path_to_utf8(part), target.named[i])) return false;
  }
  // Only the protected folder itself is refused, not what lies below it; otherwise a protected
  // C:\Windows would rule out the update cache inside it.
  for (const auto& folder : protected_set.folders) {
    if (same_path(folder, canonical, fs)) return false;
  }
  for (const auto& parent : protected_set.profile_parents) {
    // With C:\Users as a parent, this refuses C:\Users and any folder directly in it, even one
    // named Temp. A Temp folder deeper inside a profile passes.
    if (same_path(parent, canonical, fs) || same_path(parent, canonical.parent_path(), fs)) return false;
  }
  return true;
}

}  // namespace tarvex::engine
