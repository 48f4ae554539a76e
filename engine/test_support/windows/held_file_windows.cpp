#include <windows.h>

#include <gtest/gtest.h>

#include "engine/common/windows/unique_handle.hpp"
#include "engine/test_support/held_file.hpp"

namespace tarvex::testing {

struct HeldFile::Hold {
  UniqueHandle handle;
};

HeldFile::HeldFile(const std::filesystem::path& file, Against against) : hold_(std::make_unique<Hold>()) {
  const DWORD sharing = against == Against::reads   ? 0
                        : against == Against::moves ? FILE_SHARE_READ
                                                    : FILE_SHARE_READ | FILE_SHARE_WRITE;
  hold_->handle = UniqueHandle(
      CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!hold_->handle) ADD_FAILURE() << "could not hold " << file.string() << ": error " << GetLastError();
}

HeldFile::~HeldFile() = default;

}  // namespace tarvex::testing
