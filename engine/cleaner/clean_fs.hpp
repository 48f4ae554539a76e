#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tarvex::engine {

// What a folder listing says of one entry. A link is anything the walk must
// never enter or touch: a symbolic link, a junction or a mount point.
enum class CleanEntryKind { File, Directory, Link };

struct CleanEntry {
  std::filesystem::path name;  // one component
  CleanEntryKind kind = CleanEntryKind::File;
  std::uint64_t size = 0;  // from the listing; files are never opened to be sized
};

// One folder of a target, opened without following links and known to lie
// inside the target folder. Children are reached only through their parent, so
// a link swapped in after the listing is met at the open and refused.
class CleanDirectory {
 public:
  virtual ~CleanDirectory() = default;

  // The entries in listing order; nothing when the folder cannot be listed.
  // An entry that cannot be read is left out.
  virtual std::optional<std::vector<CleanEntry>> list() = 0;

  // The child folder, or nullptr when it is a link, no folder, lies outside
  // the target or cannot be opened.
  virtual std::unique_ptr<CleanDirectory> open_child(const std::filesystem::path& name) = 0;

  // Removes the child file (never a folder, never what a link points at).
  virtual bool remove_file(const std::filesystem::path& name) = 0;
};

// What the cleaner learns of a target folder before walking it.
struct CleanFolderProbe {
  bool exists = false;                             // its information can be read, links followed
  bool is_link = false;                            // the folder itself is a link, junction or mount point
  std::optional<std::filesystem::path> canonical;  // fully resolved, when it resolves
};

// The file-system operations of the cleaner; one native implementation per
// platform, so the walk itself stays common code.
class CleanFileSystem {
 public:
  virtual ~CleanFileSystem() = default;

  virtual CleanFolderProbe probe_folder(const std::filesystem::path& folder) = 0;

  // Opens a canonical folder without following any link on the way; nullptr
  // when it is not that folder any more (a link was swapped in).
  virtual std::unique_ptr<CleanDirectory> open_target(const std::filesystem::path& canonical) = 0;

  // Canonical folders that are never a target whatever the environment says:
  // the system's own folders and the user profile roots.
  virtual std::vector<std::filesystem::path> protected_folders() = 0;

  // Profile roots are the folders directly inside these (and these themselves).
  virtual std::vector<std::filesystem::path> profile_parents() = 0;

  // Whether two path components name the same entry (Windows ignores case).
  virtual bool same_name(const std::filesystem::path& a, const std::filesystem::path& b) = 0;
};

CleanFileSystem& native_clean_file_system();

}  // namespace tarvex::engine
