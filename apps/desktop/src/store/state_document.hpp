#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "apps/desktop/src/store/state_file_io.hpp"
#include "apps/desktop/src/store/state_files.hpp"
#include "engine/common/result.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/data_folder.hpp"

// Shared steps of the state-file loaders and savers.
namespace tarvex::app::state_document {

// Reads and parses the whole file; `read` turns the root value into the record
// or nothing. Any failure is nothing.
template <class Read>
auto load(const std::filesystem::path& path, Read read) -> decltype(read(std::declval<const json::Value&>())) {
  const std::optional<std::string> bytes = read_whole_file(path);
  if (!bytes) return std::nullopt;
  return json::read_document(*bytes, read);
}

template <class Read>
auto load_stamped(const std::filesystem::path& path, Read read)
    -> std::optional<Stamped<typename decltype(read(std::declval<const json::Value&>()))::value_type>> {
  auto record = load(path, read);
  if (!record) return std::nullopt;
  return Stamped<typename decltype(record)::value_type>{std::move(*record), file_time_unix(path)};
}

// Writes the compact form of the document under the file's lock. Building the
// text cannot fail in practice; should it, the save answers `failure_text`.
template <class Build>
Status save(StateFile file, const std::filesystem::path& path, const char* failure_text, Build build) {
  std::string bytes;
  try {
    bytes = json::write_compact(build());
  } catch (...) {
    return Error{failure_text};
  }
  StateFileLock lock(file);
  return engine::write_atomic(path, bytes);
}

}  // namespace tarvex::app::state_document
