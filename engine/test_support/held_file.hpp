#pragma once

#include <filesystem>
#include <memory>

namespace tarvex::testing {

// Keeps this process from reading one file, or from moving it, or from
// saving over or removing it, while it lives, the way another program
// holding it does. On Windows that is a handle open without read sharing
// (or with read sharing only, so a move needing delete access is refused;
// or with read and write sharing but no delete sharing against saves, as a
// backup tool holds a file); elsewhere the file's rights (or its folder's),
// with the override a root test run has set aside on the calling thread, so
// the code under test must run on that thread. Against saves, elsewhere, the
// writers' test seam refuses that one file on every thread as an immutable
// file would; one such hold at a time.
class HeldFile {
 public:
  enum class Against { reads, moves, saves };
  HeldFile(const std::filesystem::path& file, Against against);
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile();

 private:
  struct Hold;
  std::unique_ptr<Hold> hold_;
};

}  // namespace tarvex::testing
