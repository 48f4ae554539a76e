/*
 * Finds the running executable's path and starts programs through the shell's runas verb, which
 * asks for elevation. The path lookup grows its buffer until the name fits; the launch passes
 * ShellExecuteW's answer back as a number, where values above 32 mean started.
 */
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>

#include "apps/desktop/src/elevation/elevation_launcher.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::app {
namespace {

// Longest path the system hands out (with the \\?\ prefix).
constexpr DWORD k_longest_path = 32768;

class ShellExecuteLauncher final : public ElevationLauncher {
 public:
  Result<std::filesystem::path> own_program() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
      if (length == 0) return Error{os_error_text(GetLastError())};
      // A length equal to the size means the path was cut off. With the first buffer of 260
      // characters, the longest path accepted is 259.
      if (length < size) {
        buffer.resize(length);
        return std::filesystem::path(buffer);
      }
      if (size >= k_longest_path) return Error{os_error_text(ERROR_INSUFFICIENT_BUFFER)};
      // Doubles from 260 through 520 up to 16640, then stops at 32768 instead of 33280; a path
      // that fills even that ends in an error.
      buffer.resize(std::min<DWORD>(size * 2, k_longest_path));
    }
  }

  std::int64_t run_as(const std::filesystem::path& program, std::string_view parameters) override {
    // The consent prompt and the shell's execute hooks want a single-threaded
    // apartment on the calling thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring wide_parameters = to_wide(parameters);
    const HINSTANCE started =
        ShellExecuteW(nullptr, L"runas", program.c_str(), wide_parameters.c_str(), nullptr, SW_SHOWNORMAL);
    // Balances only an initialisation that succeeded, S_FALSE included. On a thread already in
    // another apartment mode it fails, and uninitialising would then release a count this call
    // never took.
    if (SUCCEEDED(com)) CoUninitialize();
    return static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(started));
  }
};

}  // namespace

std::unique_ptr<ElevationLauncher> make_elevation_launcher() { return std::make_unique<ShellExecuteLauncher>(); }

}  // namespace tarvex::app
