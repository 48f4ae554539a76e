#include "apps/desktop/shell/page_port.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::shell {
namespace {

constexpr const char* k_page_port_file = "page-port.txt";

}  // namespace

std::optional<unsigned short> load_page_port() {
  std::ifstream file(engine::data_file(k_page_port_file), std::ios::binary);
  if (!file) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  unsigned short port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port == 0) return std::nullopt;
  return port;
}

void save_page_port(unsigned short port) {
  const auto path = engine::data_file(k_page_port_file);
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  (void)engine::write_atomic(path, std::to_string(port));
}

}  // namespace tarvex::shell
