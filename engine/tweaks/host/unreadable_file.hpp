#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/common/result.hpp"
#include "engine/common/whole_file.hpp"

namespace tarvex::engine {

// A state file as one load-change-save found it.
enum class StateFileState { Missing, Valid, Unreadable };

template <class T>
struct StateFileRead {
  T value{};  // the default unless the file was valid
  StateFileState state = StateFileState::Missing;
};

// Reads and parses the whole file; there but unreadable (a read error or
// content `parse` refuses) is told apart from missing. Leaves the file alone.
template <class T, class Parse>
StateFileRead<T> read_state_file(const std::filesystem::path& path, Parse parse) {
  StateFileRead<T> read;
  std::error_code code;
  if (std::filesystem::status(path, code).type() == std::filesystem::file_type::not_found) return read;
  read.state = StateFileState::Unreadable;
  const std::optional<std::string> bytes = read_whole_file(path);
  if (!bytes) return read;
  if (std::optional<T> value = parse(*bytes)) {
    read.value = std::move(*value);
    read.state = StateFileState::Valid;
  }
  return read;
}

// Moves an unreadable state file out of the way under a name that says so,
// with the UTC time in it ("{stem}-unreadable-YYYYMMDD-HHMMSS{extension}",
// "-2"... when taken), so what it held can still be recovered by hand, and
// logs the move. Answers the new path.
Result<std::filesystem::path> set_aside_unreadable_file(const std::filesystem::path& path);

// The save of a load-change-save: a file the load found unreadable is set
// aside first (the state becomes Missing), and when that fails nothing is
// written and its error is answered. Then the atomic write.
Status replace_state_file(const std::filesystem::path& path, StateFileState& state, std::string_view bytes);

}  // namespace tarvex::engine
