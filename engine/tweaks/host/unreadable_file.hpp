#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/common/result.hpp"

namespace tarvex::engine {

// A state file as one load-change-save found it. Unreadable: its bytes were
// read and the parser refused them. ReadFailed: the bytes could not be read
// at all (another program holding the file, an access right), so what it
// holds is unknown and may well be valid.
enum class StateFileState { Missing, Valid, Unreadable, ReadFailed };

// How the load found the file; what replace_state_file decides by.
struct StateFileFound {
  StateFileState state = StateFileState::Missing;
  std::string error;  // with ReadFailed: "{file} could not be read: {reason}"
};

template <class T>
struct StateFileRead : StateFileFound {
  T value{};  // the default unless the file was valid
};

// Far above any state file or record this program writes; a longer one is
// no file of its own and reads as unreadable, as malformed JSON does.
inline constexpr std::size_t k_max_state_file_bytes = 4u * 1024u * 1024u;

// The bytes of a state file: nothing when it is missing, else its bytes or
// an error that names the file and the system's reason. A file past
// k_max_state_file_bytes gives only its first bytes, more than the cap.
std::optional<Result<std::string>> read_state_file_bytes(const std::filesystem::path& path);

// Whether the bytes read are those of a file past its cap; logs that it is.
bool past_state_file_cap(const std::filesystem::path& path, std::string_view bytes);

// Reads and parses the whole file, telling missing, valid, refused by
// `parse` or past its cap, and not read apart. Leaves the file alone.
template <class T, class Parse>
StateFileRead<T> read_state_file(const std::filesystem::path& path, Parse parse) {
  StateFileRead<T> read;
  std::optional<Result<std::string>> bytes = read_state_file_bytes(path);
  if (!bytes) return read;
  if (!*bytes) {
    read.state = StateFileState::ReadFailed;
    read.error = bytes->error();
    return read;
  }
  read.state = StateFileState::Unreadable;
  if (past_state_file_cap(path, bytes->value())) return read;
  if (std::optional<T> value = parse(bytes->value())) {
    read.value = std::move(*value);
    read.state = StateFileState::Valid;
  }
  return read;
}

// The atomic write, unless a file stands there that cannot be read: what it
// holds is unknown and may well be valid, so it stays and its read error is
// answered. A malformed file is replaced as it stands.
Status write_unless_unreadable(const std::filesystem::path& path, std::string_view bytes);

// Moves an unreadable state file out of the way under a name that says so,
// with the UTC time in it ("{stem}-unreadable-YYYYMMDD-HHMMSS{extension}",
// "-2"... when taken), so what it held can still be recovered by hand, and
// logs the move. Answers the new path; a move that fails is logged too, and
// its error names the file.
Result<std::filesystem::path> set_aside_unreadable_file(const std::filesystem::path& path);

// The save of a load-change-save. Nothing is written over a file the load
// could not read: its read error is answered, so no content it may hold is
// lost. A file the load found unreadable is set aside first (the state
// becomes Missing); when that fails the state stays Unreadable, nothing is
// written and its error is answered. Then the atomic write.
Status replace_state_file(const std::filesystem::path& path, StateFileFound& found, std::string_view bytes);

}  // namespace tarvex::engine
