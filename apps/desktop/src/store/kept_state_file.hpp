#pragma once

#include <optional>
#include <string>

#include "apps/desktop/src/store/state_file_io.hpp"
#include "engine/common/result.hpp"

namespace tarvex::app {

// A state file as it stood before a change, so that the change can be given
// back when what it was made for cannot be done: its bytes, or that it was
// missing.
class KeptStateFile {
 public:
  // The file as it stands; the read's error, naming the file, when it cannot
  // be read (or is past its cap), and then nothing is to change.
  static Result<KeptStateFile> keep(StateFile file);

  // Puts the file back as it was, under its lock: the kept bytes written
  // whole, or the file removed when it was missing. The write's or the
  // removal's error.
  Status give_back() const;

 private:
  KeptStateFile(StateFile file, std::optional<std::string> bytes) : file_(file), bytes_(std::move(bytes)) {}

  StateFile file_;
  std::optional<std::string> bytes_;
};

}  // namespace tarvex::app
