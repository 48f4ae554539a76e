// Times disk_scan over a generated tree of 100,000 files in nested folders
// under a temporary TEMP, beside `du -sb` of the same tree.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/cleaner/disk_cleaner.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The exit code rests on the product of these four: 10 × 10 × 10 × 100 = 100,000 files, which main
// compares with the scan's own count.
constexpr int k_top = 10, k_middle = 10, k_bottom = 10, k_files = 100;  // 100,000 files, three levels deep

// Sizes run through 0 to 511 bytes in step with serial, so the total is fixed: 195 full rounds of
// 130,816 bytes plus 0 to 159 once more give 25,521,840 for 100,000 files.
std::uint64_t make_tree(const fs::path& root) {
  std::uint64_t bytes = 0;
  std::string content(512, 'x');
  int serial = 0;
  for (int a = 0; a < k_top; ++a) {
    for (int b = 0; b < k_middle; ++b) {
      for (int c = 0; c < k_bottom; ++c) {
        const fs::path folder =
            root / ("t" + std::to_string(a)) / ("m" + std::to_string(b)) / ("b" + std::to_string(c));
        fs::create_directories(folder);
        for (int f = 0; f < k_files; ++f, ++serial) {
          // The remainder stays below the 512 bytes held in content, so write never reads past its
          // end. Files 0, 512, 1024 and so on are empty.
          const std::size_t size = static_cast<std::size_t>(serial % 512);
          // The stream is a temporary, so each file is flushed and closed before the next is
          // opened.
          std::ofstream(folder / ("f" + std::to_string(f) + ".tmp"), std::ios::binary)
              .write(content.data(), static_cast<std::streamsize>(size));
          bytes += size;
        }
      }
    }
  }
  return bytes;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main() {
  const fs::path base = fs::temp_directory_path() / ("tarvex-bench-scan-" + std::to_string(::getpid()));
  const fs::path temp = base / "Temp";
  std::printf("generating %d files under %s\n", k_top * k_middle * k_bottom * k_files, temp.c_str());
  // The environment variables that follow must be set before the first scan_disk call. Local and
  // Windows are only named under base, not created.
  const std::uint64_t written = make_tree(temp);
  ::setenv("TEMP", temp.c_str(), 1);
  ::setenv("LOCALAPPDATA", (base / "Local").c_str(), 1);
  ::setenv("SystemRoot", (base / "Windows").c_str(), 1);

  const std::string du = "du -sb '" + temp.string() + "' > /dev/null";
  // One untimed pass of each, so both read a warm cache.
  (void)tarvex::engine::scan_disk();
  if (std::system(du.c_str()) != 0) std::fprintf(stderr, "du failed\n");

  const auto scan_start = Clock::now();
  const tarvex::engine::Report report = tarvex::engine::scan_disk();
  const double scan_seconds = seconds_since(scan_start);

  // std::system starts a shell which starts du, so this time includes launching both, while
  // scan_disk runs inside this process.
  const auto du_start = Clock::now();
  const int du_status = std::system(du.c_str());
  const double du_seconds = seconds_since(du_start);

  std::printf("disk_scan: %.3f s, %llu files, %llu bytes (written %llu)\n", scan_seconds,
              static_cast<unsigned long long>(report.files), static_cast<unsigned long long>(report.bytes),
              static_cast<unsigned long long>(written));
  std::printf("du -sb:    %.3f s%s\n", du_seconds, du_status == 0 ? "" : " (failed)");
  std::printf("ratio disk_scan / du: %.2f\n", du_seconds > 0 ? scan_seconds / du_seconds : 0.0);

  // The error_code overload keeps a failed clean-up from throwing and replacing the exit code.
  std::error_code ec;
  fs::remove_all(base, ec);
  // Only the file count decides success; the byte totals are printed for comparison by eye.
  return report.files == static_cast<std::uint64_t>(k_top * k_middle * k_bottom * k_files) ? 0 : 1;
}
