// The Steam library list read at its cap, measured by what it allocates (see
// json_read_cost_test.cpp): a read that compares each path with every one
// before it, splitting both each time, allocates without end on a list of
// many paths; one that looks each up once allocates a few times the file.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "engine/games/detect.hpp"
#include "engine/games/game_fs.hpp"
#include "engine/test_support/counting_allocator.hpp"
#include "engine/test_support/property_settings.hpp"

namespace tarvex::engine {
namespace {

constexpr std::string_view k_steam = "C:\\Steam";

// One file, the library list, and nothing else.
class LibraryListFs final : public GameFs {
 public:
  explicit LibraryListFs(std::string text) : text_(std::move(text)) {}
  std::vector<std::string> read_dir(std::string_view) override { return {}; }
  std::optional<std::string> read_to_string(std::string_view file) override {
    if (file != "C:\\Steam\\steamapps\\libraryfolders.vdf") return std::nullopt;
    return text_;
  }
  bool exists(std::string_view) override { return false; }

 private:
  std::string text_;
};

// Library lists of one shape, as the Steam client writes them, filled to
// `bytes` (a few bytes under, never over).
class LibraryListGenerator {
 public:
  explicit LibraryListGenerator(std::uint64_t seed) : random_(seed) {}

  // Every path another folder.
  std::string distinct_paths(std::size_t bytes) {
    return fill(bytes, [&](std::size_t index) { return library("D:\\\\SteamLibrary\\\\L" + std::to_string(index)); });
  }

  // A few folders, each spelled many ways: the drive letter's case, either
  // separator, repeated and trailing separators.
  std::string same_paths_spelled_differently(std::size_t bytes) {
    return fill(bytes, [&](std::size_t) {
      std::string path(1, below(2) ? 'E' : 'e');
      path += ':';
      for (const std::string& component : {std::string("Games"), std::string("Steam"), "Library" + std::to_string(below(4))}) {
        path += separators();
        path += component;
      }
      if (below(2)) path += separators();
      return library(path);
    });
  }

  // A few libraries, each holding a long list of apps.
  std::string few_paths_among_many_apps(std::size_t bytes) {
    std::size_t app = 0;
    return fill(bytes, [&](std::size_t index) {
      std::string entry = "\t\"" + std::to_string(index) + "\"\n\t{\n\t\t\"path\"\t\t\"F:\\\\Lib" + std::to_string(index) +
                          "\"\n\t\t\"apps\"\n\t\t{\n";
      for (int i = 0; i < 20000; ++i) entry += "\t\t\t\"" + std::to_string(++app) + "\"\t\t\"" + std::to_string(below(1 << 30)) + "\"\n";
      return entry + "\t\t}\n\t}\n";
    });
  }

 private:
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // One to three separators, each "\" (written "\\" in the file) or "/".
  std::string separators() {
    std::string text;
    for (std::size_t count = 1 + below(3); count > 0; --count) text += below(2) ? "\\\\" : "/";
    return text;
  }

  // The entry as the file writes it; `path` is already escaped.
  std::string library(std::string_view path) {
    return "\t\"" + std::to_string(++entries_) + "\"\n\t{\n\t\t\"path\"\t\t\"" + std::string(path) +
           "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
  }

  template <class Entry>
  std::string fill(std::size_t bytes, Entry entry) {
    std::string text = "\"libraryfolders\"\n{\n";
    const std::string closing = "}\n";
    for (std::size_t index = 0;; ++index) {
      const std::string next = entry(index);
      if (text.size() + next.size() + closing.size() > bytes) break;
      text += next;
    }
    return text + closing;
  }

  std::mt19937_64 random_;
  std::size_t entries_ = 0;
};

// The most one read may allocate per byte of the file: its copy, its tokens
// and their values (a vector's buffers sum to under twice what it holds),
// and each path's key and place in the set, with room to spare.
constexpr std::size_t k_library_bytes_per_byte = 48;

TEST(SteamLibraryReadCost, EveryShapeAtTheCapCostsAFewTimesItsSize) {
  const std::uint64_t seed = testing::property_seed();
  const struct {
    const char* name;
    std::string (LibraryListGenerator::*draw)(std::size_t);
    std::size_t least_libraries;
  } shapes[] = {
      {"distinct paths", &LibraryListGenerator::distinct_paths, 10000},
      {"the same paths spelled differently", &LibraryListGenerator::same_paths_spelled_differently, 2},
      {"a few paths among many apps", &LibraryListGenerator::few_paths_among_many_apps, 2},
  };
  for (const auto& shape : shapes) {
    LibraryListGenerator generator(seed);
    LibraryListFs fs((generator.*shape.draw)(k_max_game_file_bytes));
    const std::size_t size = fs.read_to_string("C:\\Steam\\steamapps\\libraryfolders.vdf")->size();
    ASSERT_LE(size, k_max_game_file_bytes) << shape.name;
    const std::string what = std::string("the library list of ") + shape.name + ", seed " + std::to_string(seed);
    std::vector<std::string> libraries;
    const std::size_t bytes = testing::bytes_allocated_by([&] { libraries = steam_library_folders(fs, k_steam); },
                                                          8 * k_library_bytes_per_byte * size, what);
    EXPECT_LE(bytes, k_library_bytes_per_byte * size) << what << ": " << bytes / size << " bytes a byte";
    EXPECT_GE(libraries.size(), shape.least_libraries) << what;
  }
}

}  // namespace
}  // namespace tarvex::engine
