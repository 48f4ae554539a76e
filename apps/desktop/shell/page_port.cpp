#include "apps/desktop/shell/page_port.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::shell {

std::optional<unsigned short> load_page_port() {
  std::ifstream file(engine::state_file_path(engine::StateFile::page_port), std::ios::binary);
  if (!file) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  unsigned short port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port == 0) return std::nullopt;
  return port;
}

void save_page_port(unsigned short port) {
  const auto path = engine::state_file_path(engine::StateFile::page_port);
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  (void)engine::write_atomic(path, std::to_string(port));
}

}  // namespace tarvex::shell
