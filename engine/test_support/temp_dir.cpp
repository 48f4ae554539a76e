/*
 * Creates and removes uniquely named test folders, and reads or writes whole files as unchanged
 * bytes.
 */
#include "engine/test_support/temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/common/process_id.hpp"
#include "engine/common/utf8_path.hpp"

namespace tarvex::testing {

TempDir::TempDir() {
  // Process id, clock and counter together keep the names apart: two folders made on the same
  // clock tick still differ in the counter.
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("tarvex-test-" + std::to_string(current_process_id()) + "-" + std::to_string(stamp) + "-" +
           std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::operator/(std::string_view name) const { return path_ / path_from_utf8(name); }

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tarvex::testing
