/*
 * Gives the cleaner its access to the disk on POSIX systems: probing a target folder, opening it,
 * then listing and deleting inside it. The probe yields a canonical path, kept only when it lies
 * inside the simulated drives. Opening walks that path part by part from the root, and deeper
 * folders are opened from their parent's descriptor. Opens below the root refuse links, so a
 * folder swapped for a link between two steps makes the open fail. Home folders and their parents
 * are handed out for the caller's own checks.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/cleaner/clean_fs.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/posix/unique_fd.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_drives.hpp"

namespace tarvex::engine {
namespace {

// O_NOFOLLOW guards only the last part of a path, which is why paths are opened one part at a
// time.
constexpr int k_dir_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Every folder of a walk is opened relative to its parent's descriptor and
// never through a link, so the walk cannot leave the target folder; a folder
// on another device (a mount point) is not entered either.
class PosixDirectory final : public CleanDirectory {
 public:
  PosixDirectory(UniqueFd fd, dev_t device) : fd_(std::move(fd)), device_(device) {}

  // Nothing means that the folder could not be read; an empty list means that it holds no entries.
  std::optional<std::vector<CleanEntry>> list() override {
    // Closing the stream closes its descriptor, so it gets a copy and `fd_` stays usable. The copy
    // shares its read position with `fd_`, hence the rewind: without it a second listing would
    // start at the end.
    UniqueFd copy(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!copy) return std::nullopt;
    UniqueDir dir(::fdopendir(copy.get()));
    if (!dir.get()) return std::nullopt;
    (void)copy.release();  // the stream owns the copy now
    ::rewinddir(dir.get());
    std::vector<CleanEntry> entries;
    while (const dirent* item = ::readdir(dir.get())) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      // Looks at the link itself, not at what it leads to. An entry that vanished since it was
      // read is left out.
      if (::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      CleanEntry entry;
      entry.name = std::filesystem::path(name);
      if (S_ISLNK(st.st_mode)) {
        entry.kind = CleanEntryKind::Link;
      } else if (S_ISDIR(st.st_mode)) {
        // A folder on another device is passed off as a link, so it is treated like one.
        entry.kind = st.st_dev == device_ ? CleanEntryKind::Directory : CleanEntryKind::Link;
      } else {
        entry.kind = CleanEntryKind::File;
        entry.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }

  std::unique_ptr<CleanDirectory> open_child(const std::filesystem::path& name) override {
    UniqueFd child(::openat(fd_.get(), name.c_str(), k_dir_flags));
    if (!child) return nullptr;
    struct stat st {};
    // Checks the opened folder again, as it may have changed since it was listed.
    if (::fstat(child.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != device_) return nullptr;
    return std::make_unique<PosixDirectory>(std::move(child), device_);
  }

  // Without flags this refuses folders, and for a link it removes the link and not its target.
  bool remove_file(const std::filesystem::path& name) override { return ::unlinkat(fd_.get(), name.c_str(), 0) == 0; }

 private:
  UniqueFd fd_;
  dev_t device_;
};

std::optional<std::filesystem::path> resolved(const std::filesystem::path& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::filesystem::path out(real);
  std::free(real);
  return out;
}

// Whether a resolved folder lies inside the simulated machine's drives, the
// only folders a target may be here: a link on the way may lead elsewhere.
bool inside_drives(const std::filesystem::path& canonical) {
  std::error_code error;
  const std::filesystem::path named = std::filesystem::absolute(sim_drives_folder(), error);
  // Resolved as well, because `canonical` has no links left and would not match a drives path that
  // has some.
  const std::optional<std::filesystem::path> drives = error ? std::nullopt : resolved(named);
  if (!drives) return false;
  // Compared part by part, not as text: with drives at /a/drives, /a/drives2/C must not pass.
  auto part = canonical.begin();
  for (const auto& drive_part : *drives) {
    if (part == canonical.end() || *part != drive_part) return false;
    ++part;
  }
  // The drives folder itself is refused; something below it has to remain.
  return part != canonical.end();
}

std::optional<std::filesystem::path> home_folder() {
  // `found->pw_dir` points into this buffer, so it must live until the path is resolved.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return resolved(found->pw_dir);
  }
  return std::nullopt;
}

// HOME can differ from the user database, so both count. The list may hold the same folder twice.
std::vector<std::filesystem::path> home_folders() {
  std::vector<std::filesystem::path> homes;
  if (auto home = home_folder()) homes.push_back(*home);
  if (auto env = environment_variable("HOME"); env && !env->empty()) {
    if (auto home = resolved(path_from_utf8(*env))) homes.push_back(*home);
  }
  return homes;
}

class PosixCleanFileSystem final : public CleanFileSystem {
 public:
  CleanFolderProbe probe_folder(const std::filesystem::path& folder) override {
    CleanFolderProbe probe;
    if (folder.empty()) return probe;
    struct stat st {};
    // Follows links, so a link that leads nowhere counts as not existing.
    if (::stat(folder.c_str(), &st) != 0) return probe;
    probe.exists = true;
    struct stat own {};
    if (::lstat(folder.c_str(), &own) != 0 || S_ISLNK(own.st_mode)) {
      probe.is_link = true;
      return probe;
    }
    probe.canonical = resolved(folder);
    // Outside the drives the folder still exists but has no canonical path.
    if (probe.canonical && !inside_drives(*probe.canonical)) probe.canonical.reset();
    if (probe.canonical) {
      struct stat parent {};
      // A parent on another device means that the folder is a mount point, which is reported as a
      // link.
      if (::stat(probe.canonical->parent_path().c_str(), &parent) != 0 || parent.st_dev != own.st_dev) {
        probe.is_link = true;
      }
    }
    return probe;
  }

  std::unique_ptr<CleanDirectory> open_target(const std::filesystem::path& canonical) override {
    if (!canonical.is_absolute()) return nullptr;
    UniqueFd current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current) return nullptr;
    struct stat parent {};
    if (::fstat(current.get(), &parent) != 0) return nullptr;
    struct stat st = parent;
    for (const auto& part : canonical.relative_path()) {
      if (part.empty()) continue;
      if (part == "." || part == "..") return nullptr;
      UniqueFd next(::openat(current.get(), part.c_str(), k_dir_flags));
      if (!next) return nullptr;
      // Trails one step behind `st`, so after the loop it describes the folder directly above the
      // target.
      parent = st;
      if (::fstat(next.get(), &st) != 0) return nullptr;
      current = std::move(next);
    }
    // Only the last step counts: a mount point higher up is allowed, a target that is one itself
    // is not.
    if (st.st_dev != parent.st_dev) return nullptr;
    return std::make_unique<PosixDirectory>(std::move(current), st.st_dev);
  }

  std::vector<std::filesystem::path> protected_folders() override {
    std::vector<std::filesystem::path> folders{"/"};
    for (auto& home : home_folders()) folders.push_back(std::move(home));
    return folders;
  }

  std::vector<std::filesystem::path> profile_parents() override {
    std::vector<std::filesystem::path> parents;
    for (const auto& home : home_folders()) {
      // The root is its own parent and is left out.
      if (home.has_relative_path()) parents.push_back(home.parent_path());
    }
    return parents;
  }

  bool same_name(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return a.native() == b.native();
  }
};

}  // namespace

// One stateless object, built on first use, serves as the default for scans and cleans.
CleanFileSystem& native_clean_file_system() {
  static PosixCleanFileSystem fs;
  return fs;
}

}  // namespace tarvex::engine
