/*
 * Records whether a program should start at logon by the presence of one file: enabling writes the
 * command line into it, disabling removes it, and the query only looks whether it exists. All
 * three build the path from `app_name`, so they act on the same file.
 */
#include <fstream>
#include <iterator>
#include <system_error>

#include "apps/desktop/shell/autostart.hpp"
#include "apps/desktop/shell/process_info.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::shell {
namespace {

// The logon list of the development build: one file per program in the data
// folder holding the command line a logon would start.
class FileAutostart final : public Autostart {
 public:
  explicit FileAutostart(AutostartConfig config) : config_(std::move(config)) {}

  Status enable() override {
    const std::filesystem::path path = entry_path();
    std::error_code error;
    // This error is not returned; the caller sees the result of the write that follows.
    std::filesystem::create_directories(path.parent_path(), error);
    return engine::write_atomic(path, autostart_command(program_path(), config_.args));
  }

  Status disable() override {
    std::error_code error;
    // Removing a file that is not there is no error, so disabling twice succeeds.
    std::filesystem::remove(entry_path(), error);
    if (error) return Error{error.message()};
    return {};
  }

  Result<bool> is_enabled() override {
    std::error_code error;
    const bool exists = std::filesystem::exists(entry_path(), error);
    if (error) return Error{error.message()};
    return exists;
  }

 private:
  std::filesystem::path entry_path() const { return engine::data_file(config_.app_name + ".autostart"); }

  AutostartConfig config_;
};

}  // namespace

std::unique_ptr<Autostart> make_autostart(const AutostartConfig& config) {
  return std::make_unique<FileAutostart>(config);
}

}  // namespace tarvex::shell
