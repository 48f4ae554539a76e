#include "apps/desktop/shell/page_port.hpp"

#include <charconv>
#include <string>

#include "engine/common/whole_file.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/state_file_table.hpp"

namespace tarvex::shell {
namespace {

// A port is at most five digits; a longer file is no port of ours.
constexpr std::size_t k_max_port_file_bytes = 64;

}  // namespace

std::optional<unsigned short> load_page_port() {
  // Through the non-blocking reader: a FIFO in the file's place cannot hold
  // the start.
  const std::optional<std::string> read = read_whole_file(engine::state_file_path(engine::StateFile::page_port), k_max_port_file_bytes);
  if (!read) return std::nullopt;
  const std::string& text = *read;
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
