#include "engine/tweaks/host/data_folder.hpp"

#include <chrono>

#include "engine/common/environment.hpp"
#include "engine/common/process_id.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"

namespace tarvex::engine {

std::filesystem::path data_root() {
  const auto appdata = environment_variable("APPDATA");
  if (!appdata) return ".";
  return path_from_utf8(*appdata);
}

std::filesystem::path data_file(std::string_view file_name) {
  return data_root() / "Tarvex" / path_from_utf8(file_name);
}

std::filesystem::path atomic_temp_path(const std::filesystem::path& target) {
  std::string name = target.has_filename() ? sanitize_utf8(path_to_utf8(target.filename())) : "file";
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  const unsigned long long stamp = nanos > 0 ? static_cast<unsigned long long>(nanos) : 0;
  const std::string temp = "." + name + "." + std::to_string(current_process_id()) + "." + std::to_string(stamp) + ".tmp";
  return (target.has_filename() ? target.parent_path() : target) / path_from_utf8(temp);
}

}  // namespace tarvex::engine
