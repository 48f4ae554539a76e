#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "apps/desktop/src/store/state_file_io.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/common/result.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/unreadable_file.hpp"

// Shared steps of the state-file loaders and savers.
namespace tarvex::app::state_document {

// The file as a load-change-save finds it: missing, valid, refused by `read`
// (Unreadable) or not read at all (ReadFailed, its error naming the file).
// `read` turns the root value into the record or nothing.
template <class Read>
auto load_for_change(const std::filesystem::path& path, Read read) {
  using Record = typename decltype(read(std::declval<const json::Value&>()))::value_type;
  return engine::read_state_file<Record>(path,
                                         [&](std::string_view bytes) { return json::read_document(bytes, read); });
}

// The record for display: nothing unless the file was valid.
template <class Read>
auto load(const std::filesystem::path& path, Read read) -> decltype(read(std::declval<const json::Value&>())) {
  auto found = load_for_change(path, read);
  if (found.state != engine::StateFileState::Valid) return std::nullopt;
  return std::move(found.value);
}

template <class Read>
auto load_stamped(const std::filesystem::path& path, Read read)
    -> std::optional<Stamped<typename decltype(read(std::declval<const json::Value&>()))::value_type>> {
  auto record = load(path, read);
  if (!record) return std::nullopt;
  return Stamped<typename decltype(record)::value_type>{std::move(*record), file_time_unix(path)};
}

// The atomic write, unless a file stands there that could not be read: what
// it holds is unknown and may well be valid, so it stays and its read error
// is answered. A malformed file is replaced as it stands.
inline Status write_if_readable(const std::filesystem::path& path, std::string_view bytes) {
  return engine::write_unless_unreadable(path, bytes);
}

// Writes the compact form of the document under the file's lock, through
// write_if_readable. Building the text cannot fail in practice; should it,
// the save answers `failure_text`.
template <class Build>
Status save(StateFile file, const std::filesystem::path& path, const char* failure_text, Build build) {
  std::string bytes;
  try {
    bytes = json::write_compact(build());
  } catch (...) {
    return Error{failure_text};
  }
  StateFileLock lock(file);
  return write_if_readable(path, bytes);
}

}  // namespace tarvex::app::state_document
