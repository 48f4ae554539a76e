#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/games/profile_book.hpp"
#include "engine/test_support/forwarding_host.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::testing {

// Turns game-profiles.json into a folder at the first registry change, that
// is while a boost's end restores the preset's groups after it loaded the
// book, so the save that follows fails.
class BookBreakingHost final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  bool reg_write(engine::Hive hive, std::string_view path, std::string_view name,
                 const engine::RegValue& value) override {
    break_book();
    return inner_.reg_write(hive, path, name, value);
  }
  bool reg_delete_value(engine::Hive hive, std::string_view path, std::string_view name) override {
    break_book();
    return inner_.reg_delete_value(hive, path, name);
  }
  std::string held;  // what the file held when it was broken

 private:
  void break_book() {
    if (!held.empty()) return;
    const std::filesystem::path book = engine::profile_book_path();
    held = read_file(book);
    std::filesystem::remove(book);
    std::filesystem::create_directories(book / "x");
  }
};

}  // namespace tarvex::testing
