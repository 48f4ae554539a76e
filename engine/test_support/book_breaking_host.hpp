#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "engine/games/profile_book.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::testing {

// Turns a state file into a folder at the first registry change, that is
// after the step changing the machine loaded the file, so the save that
// follows fails (and so does any read, until it is given back).
class FileBreakingHost : public ForwardingHost {
 public:
  FileBreakingHost(engine::Host& inner, std::filesystem::path file) : ForwardingHost(inner), file_(std::move(file)) {}
  bool reg_write(engine::Hive hive, std::string_view path, std::string_view name,
                 const engine::RegValue& value) override {
    break_file();
    return inner_.reg_write(hive, path, name, value);
  }
  bool reg_delete_value(engine::Hive hive, std::string_view path, std::string_view name) override {
    break_file();
    return inner_.reg_delete_value(hive, path, name);
  }
  // The file as it was when broken; nothing when it was never broken.
  void give_back() {
    if (!broken_) return;
    std::filesystem::remove_all(file_);
    if (had_file_) write_file(file_, held);
    broken_ = false;
  }
  bool broken() const { return broken_; }
  std::string held;  // what the file held when it was broken

 private:
  void break_file() {
    if (broken_ || given_up_) return;
    given_up_ = true;
    broken_ = true;
    had_file_ = std::filesystem::exists(file_);
    if (had_file_) held = read_file(file_);
    std::filesystem::remove(file_);
    std::filesystem::create_directories(file_ / "x");
  }

  std::filesystem::path file_;
  bool broken_ = false;
  bool given_up_ = false;  // broken once already: a given-back file stays
  bool had_file_ = false;
};

// The book, broken so.
class BookBreakingHost final : public FileBreakingHost {
 public:
  explicit BookBreakingHost(engine::Host& inner) : FileBreakingHost(inner, engine::profile_book_path()) {}
};

}  // namespace tarvex::testing
