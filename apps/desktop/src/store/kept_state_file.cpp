/*
 * Keeps one state file's bytes, or the fact that it was missing, and later puts that state back.
 * keep() takes no lock itself, while give_back() holds the file's lock across the removal or the
 * write.
 */
#include "apps/desktop/src/store/kept_state_file.hpp"

#include "engine/common/whole_file.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

namespace tarvex::app {

Result<KeptStateFile> KeptStateFile::keep(StateFile file) {
  std::optional<Result<std::string>> bytes = engine::read_state_file_bytes(engine::state_file_path(file));
  if (!bytes) return KeptStateFile(file, std::nullopt);
  if (!*bytes) return Error{bytes->error()};
  // Only the head of a longer file was read: it could not be given back whole.
  if (bytes->value().size() > engine::k_max_state_file_bytes) {
    return Error{std::string(engine::state_file_name(file)) + " could not be read: " +
                 file_past_cap_text(engine::k_max_state_file_bytes)};
  }
  return KeptStateFile(file, std::move(*bytes).value());
}

Status KeptStateFile::give_back() const {
  StateFileLock lock(file_);
  const std::filesystem::path path = engine::state_file_path(file_);
  // An empty file is kept as an empty string, which still counts as present, so it is written back
  // empty and not removed.
  if (!bytes_) return engine::remove_state_file(path);
  return engine::write_atomic(path, *bytes_);
}

}  // namespace tarvex::app
