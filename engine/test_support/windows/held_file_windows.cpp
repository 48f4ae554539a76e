#include <windows.h>

#include <gtest/gtest.h>

#include <system_error>

#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/tweaks/host/save_hook.hpp"

namespace tarvex::testing {

struct HeldFile::Hold {
  UniqueHandle handle;
  bool hooked = false;  // a file not there yet: its creation refused through the save hook
};

HeldFile::HeldFile(const std::filesystem::path& file, Against against) : hold_(std::make_unique<Hold>()) {
  std::error_code error;
  if (against == Against::saves && !std::filesystem::exists(file, error)) {
    // No handle can hold a file that is not there; a save that would create
    // it is refused as a held one's replacement is.
    engine::set_save_hook([held = file.lexically_normal(), refusal = os_error_text(ERROR_ACCESS_DENIED)](
                              const std::filesystem::path& saved) -> Status {
      if (saved.lexically_normal() == held) return Error{refusal};
      return {};
    });
    hold_->hooked = true;
    return;
  }
  const DWORD sharing = against == Against::reads   ? 0
                        : against == Against::moves ? FILE_SHARE_READ
                                                    : FILE_SHARE_READ | FILE_SHARE_WRITE;
  hold_->handle = UniqueHandle(
      CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!hold_->handle) ADD_FAILURE() << "could not hold " << file.string() << ": error " << GetLastError();
}

HeldFile::~HeldFile() {
  if (hold_->hooked) engine::set_save_hook({});
}

}  // namespace tarvex::testing
