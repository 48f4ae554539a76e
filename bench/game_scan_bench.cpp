// Times scan_games over a generated simulated machine: 4 Steam libraries with
// 2,000 app manifests in all and 200 Epic manifests, beside `cat` of the same
// files (the floor: detection reads each manifest once and searches no folder
// recursively). Then the time and peak heap of one Epic scan of a folder
// holding hostile 4 MiB manifests, beside the bytes of the largest file (the
// floor: the scan reads one file at a time). Then the Steam library list read
// at its 4 MiB cap with many paths, distinct or the same spelled differently,
// beside a flat list of the same size that names a few paths among many apps
// (the floor: a read that looks each path up once costs about the same).

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <new>
#include <string>
#include <vector>

#include "engine/games/detect.hpp"
#include "engine/games/game_fs.hpp"
#include "engine/games/game_roots.hpp"
#include "engine/games/known_games.hpp"
#include "engine/sim/sim_host.hpp"

namespace {

// Heap bytes in use and the most in use since the last reset, counted by the
// replaced global allocation functions below.
std::atomic<std::size_t> g_heap_in_use{0};
std::atomic<std::size_t> g_heap_peak{0};

void count_allocated(void* block) {
  const std::size_t in_use = g_heap_in_use += ::malloc_usable_size(block);
  std::size_t peak = g_heap_peak.load();
  while (in_use > peak && !g_heap_peak.compare_exchange_weak(peak, in_use)) {
  }
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  count_allocated(block);
  return block;
}
void operator delete(void* block) noexcept {
  if (block) g_heap_in_use -= ::malloc_usable_size(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int k_libraries = 4;
constexpr int k_steam_manifests = 2000;
constexpr int k_epic_manifests = 200;
constexpr int k_runs = 15;

const char* const k_library_paths[k_libraries] = {"C:\\Program Files (x86)\\Steam", "D:\\SteamLibrary",
                                                  "E:\\Games\\Steam", "F:\\SteamLibrary"};

void write(const fs::path& path, const std::string& text, std::vector<fs::path>& read_files) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  read_files.push_back(path);
}

// Where a Windows path of the generated machine lies below the drives folder.
fs::path native(const fs::path& drives, std::string windows) {
  std::replace(windows.begin(), windows.end(), '\\', '/');
  return drives / std::string(1, windows[0]) / windows.substr(3);
}

std::string steam_manifest(const std::string& app_id, const std::string& name, const std::string& dir) {
  return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + app_id + "\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"" + name +
         "\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"" + dir +
         "\"\n\t\"SizeOnDisk\"\t\t\"48573923843\"\n\t\"InstalledDepots\"\n\t{\n\t\t\"" + app_id +
         "1\"\n\t\t{\n\t\t\t\"manifest\"\t\t\"7283749283749283749\"\n\t\t\t\"size\"\t\t\"48573923843\"\n\t\t}\n\t}\n}\n";
}

std::vector<fs::path> make_machine(const fs::path& drives) {
  std::vector<fs::path> read_files;
  std::string folders = "\"libraryfolders\"\n{\n";
  for (int l = 0; l < k_libraries; ++l) {
    std::string escaped;
    for (const char c : std::string(k_library_paths[l])) {
      if (c == '\\') escaped += '\\';
      escaped += c;
    }
    folders += "\t\"" + std::to_string(l) + "\"\n\t{\n\t\t\"path\"\t\t\"" + escaped + "\"\n\t}\n";
  }
  write(native(drives, std::string(k_library_paths[0]) + "\\steamapps\\libraryfolders.vdf"), folders + "}\n",
        read_files);

  // The catalogue's Steam games first, with their executables where detection looks.
  int serial = 0;
  for (const auto& row : tarvex::engine::KNOWN_GAMES) {
    if (!row.steam_app_id) continue;
    const std::string library = k_library_paths[serial % k_libraries];
    const std::string dir = std::string(row.title.substr(0, row.title.find(':')));
    write(native(drives, library + "\\steamapps\\appmanifest_" + std::string(*row.steam_app_id) + ".acf"),
          steam_manifest(std::string(*row.steam_app_id), std::string(row.title), dir), read_files);
    fs::create_directories(native(drives, library + "\\steamapps\\common\\" + dir + "\\bin"));
    std::ofstream(native(drives, library + "\\steamapps\\common\\" + dir + "\\bin\\" +
                                     std::string(row.match_names.front())));
    ++serial;
  }
  for (; serial < k_steam_manifests; ++serial) {
    const std::string library = k_library_paths[serial % k_libraries];
    const std::string app_id = std::to_string(100000 + serial);
    write(native(drives, library + "\\steamapps\\appmanifest_" + app_id + ".acf"),
          steam_manifest(app_id, "Game " + app_id, "Game" + app_id), read_files);
  }
  for (int e = 0; e < k_epic_manifests; ++e) {
    const std::string name = "Epic" + std::to_string(e);
    write(native(drives, "C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data\\Manifests\\" + std::to_string(e) +
                             "ABCDEF.item"),
          "{\n\t\"FormatVersion\": 0,\n\t\"AppName\": \"" + name + "\",\n\t\"DisplayName\": \"Epic game " +
              std::to_string(e) + "\",\n\t\"InstallLocation\": \"D:\\\\Epic Games\\\\" + name +
              "\",\n\t\"LaunchExecutable\": \"Binaries/Win64/" + name +
              ".exe\",\n\t\"AppCategories\": [\"public\", \"games\", \"applications\"]\n}\n",
          read_files);
  }
  return read_files;
}

// Four 4 MiB manifests that cannot be one: a flat list of zeros, the same
// after white space, and two objects holding such a list.
void make_hostile_manifests(const fs::path& folder) {
  fs::create_directories(folder);
  const std::size_t zeros = tarvex::engine::k_max_game_file_bytes / 2 - 64;
  std::string list = "[0";
  for (std::size_t i = 1; i < zeros; ++i) list += ",0";
  list += "]";
  std::ofstream(folder / "flat.item", std::ios::binary) << list;
  std::ofstream(folder / "spaced.item", std::ios::binary) << "\n\t " << list;
  for (const char* name : {"object-a", "object-b"}) {
    std::ofstream(folder / (std::string(name) + ".item"), std::ios::binary)
        << R"({"AppName":"Hostile","InstallLocation":"D:\\H","x":)" << list << "}";
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One file, the library list of C:\Steam, held in memory.
class LibraryListFs final : public tarvex::engine::GameFs {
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

// A library list of entries made by `entry` filled to `bytes`.
std::string library_list(std::size_t bytes, const std::function<std::string(std::size_t)>& entry) {
  std::string text = "\"libraryfolders\"\n{\n";
  for (std::size_t index = 0;; ++index) {
    const std::string next = "\t\"" + std::to_string(index) + "\"\n\t{\n" + entry(index) + "\t}\n";
    if (text.size() + next.size() + 2 > bytes) break;
    text += next;
  }
  return text + "}\n";
}

std::string path_entry(const std::string& path) { return "\t\t\"path\"\t\t\"" + path + "\"\n\t\t\"label\"\t\t\"\"\n"; }

// The fastest of five reads.
double best_read_seconds(const std::string& text, std::size_t& libraries) {
  LibraryListFs fs(text);
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    libraries = tarvex::engine::steam_library_folders(fs, "C:\\Steam").size();
    const double seconds = seconds_since(start);
    best = run == 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

void time_library_lists() {
  const std::size_t cap = tarvex::engine::k_max_game_file_bytes;
  // A few libraries, each with a long list of apps: the same tokens, few paths.
  const std::string flat = library_list(cap, [](std::size_t index) {
    std::string entry = path_entry("F:\\\\Lib" + std::to_string(index)) + "\t\t\"apps\"\n\t\t{\n";
    for (int app = 0; app < 20000; ++app) entry += "\t\t\t\"" + std::to_string(app) + "\"\t\t\"48573923843\"\n";
    return entry + "\t\t}\n";
  });
  std::size_t libraries = 0;
  const double floor = best_read_seconds(flat, libraries);
  std::printf("library list, a few paths among many apps: %.2f ms, %zu libraries (the floor)\n", floor * 1e3,
              libraries);
  const struct {
    const char* name;
    std::string text;
  } shapes[] = {
      {"many distinct paths",
       library_list(cap, [](std::size_t index) { return path_entry("D:\\\\SteamLibrary\\\\L" + std::to_string(index)); })},
      {"one path spelled many ways", library_list(cap, [](std::size_t index) {
         const char* const spellings[] = {"E:\\\\Games\\\\Steam", "e:/Games/Steam/", "E:\\\\\\\\Games//Steam\\\\",
                                          "e:\\\\Games\\\\Steam\\\\\\\\"};
         return path_entry(spellings[index % 4]);
       })},
  };
  for (const auto& shape : shapes) {
    const double seconds = best_read_seconds(shape.text, libraries);
    std::printf("library list, %s: %.2f ms, %zu libraries, ratio to floor %.2f\n", shape.name, seconds * 1e3,
                libraries, seconds / floor);
  }
}

}  // namespace

int main() {
  const fs::path base = fs::temp_directory_path() / ("tarvex-bench-games-" + std::to_string(::getpid()));
  const fs::path drives = base / "drives";
  const std::vector<fs::path> files = make_machine(drives);
  ::setenv("TARVEX_SIM_DRIVES", drives.c_str(), 1);
  ::setenv("ProgramFiles", "C:\\Program Files", 1);
  ::setenv("ProgramW6432", "C:\\Program Files", 1);
  ::setenv("ProgramFiles(x86)", "C:\\Program Files (x86)", 1);
  ::setenv("ProgramData", "C:\\ProgramData", 1);
  ::setenv("SystemDrive", "C:", 1);
  ::setenv("USERPROFILE", "C:\\Users\\player", 1);

  tarvex::engine::SimHost host;
  host.reg_write(tarvex::engine::Hive::Hkcu, "Software\\Valve\\Steam", "SteamPath",
                 tarvex::engine::RegValue::sz("c:/program files (x86)/steam"));
  const tarvex::engine::GameRoots roots = tarvex::engine::game_roots(host);
  tarvex::engine::RealGameFs fs;

  const fs::path list = base / "files.txt";
  {
    std::ofstream out(list);
    for (const fs::path& file : files) out << file.string() << '\n';
  }
  const std::string cat = "xargs -d '\\n' -a '" + list.string() + "' cat > /dev/null";

  // One untimed pass of each, so both read a warm cache.
  const std::size_t found = tarvex::engine::scan_games(fs, roots).size();
  if (std::system(cat.c_str()) != 0) std::fprintf(stderr, "cat failed\n");

  std::vector<double> scan_times, cat_times;
  for (int run = 0; run < k_runs; ++run) {
    const auto scan_start = Clock::now();
    (void)tarvex::engine::scan_games(fs, roots);
    scan_times.push_back(seconds_since(scan_start));
    const auto cat_start = Clock::now();
    (void)std::system(cat.c_str());
    cat_times.push_back(seconds_since(cat_start));
  }

  const double scan_ms = median(scan_times) * 1000, cat_ms = median(cat_times) * 1000;
  std::printf("scan_games: %.2f ms median of %d, %zu games from %zu files\n", scan_ms, k_runs, found, files.size());
  std::printf("cat:        %.2f ms median of %d (the floor)\n", cat_ms, k_runs);
  std::printf("ratio scan_games / cat: %.2f\n", cat_ms > 0 ? scan_ms / cat_ms : 0.0);

  const std::string hostile = "C:\\ProgramData\\Hostile";
  make_hostile_manifests(native(drives, hostile));
  const tarvex::engine::GameRoots hostile_roots{{}, {hostile}, {}};
  std::vector<double> hostile_times;
  std::size_t hostile_peak = 0, hostile_found = 0;
  for (int run = 0; run < 5; ++run) {
    const std::size_t before = g_heap_in_use.load();
    g_heap_peak = before;
    const auto start = Clock::now();
    hostile_found = tarvex::engine::scan_epic(fs, hostile_roots).size();
    hostile_times.push_back(seconds_since(start));
    hostile_peak = std::max(hostile_peak, g_heap_peak.load() - before);
  }
  std::printf("hostile Epic scan: %.2f ms median of 5, 4 manifests of 4 MiB, %zu games\n",
              median(hostile_times) * 1000, hostile_found);
  std::printf("hostile Epic scan peak heap: %.2f MiB (the floor: one file read, %.2f MiB)\n",
              static_cast<double>(hostile_peak) / (1024 * 1024),
              static_cast<double>(tarvex::engine::k_max_game_file_bytes) / (1024 * 1024));

  time_library_lists();

  std::error_code ec;
  fs::remove_all(base, ec);
  return found == static_cast<std::size_t>(k_steam_manifests + k_epic_manifests) && hostile_found == 0 ? 0 : 1;
}
