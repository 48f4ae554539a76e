/*
 * Resolves the running executable through /proc and never starts anything: a relaunch request gets
 * the same code as a declined prompt.
 */
#include <system_error>

#include "apps/desktop/src/elevation/elevation_launcher.hpp"

namespace tarvex::app {
namespace {

// SE_ERR_ACCESSDENIED: what ShellExecuteW answers when the user declines.
constexpr std::int64_t k_declined = 5;

class NoConsentLauncher final : public ElevationLauncher {
 public:
  Result<std::filesystem::path> own_program() override {
    std::error_code error;
    // The overload that takes an error code does not throw for a failed read, so the failure comes
    // back as an Error result.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return Error{error.message()};
    return program;
  }

  std::int64_t run_as(const std::filesystem::path&, std::string_view) override { return k_declined; }
};

}  // namespace

std::unique_ptr<ElevationLauncher> make_elevation_launcher() { return std::make_unique<NoConsentLauncher>(); }

}  // namespace tarvex::app
