/*
 * Asks System Restore for a restore point with the given description. The library is located,
 * loaded and searched for its entry point, and a miss at one of these steps ends the request with
 * the last error code. Otherwise a zeroed request is filled and sent, and its result and status
 * become the answer.
 */
#include "engine/device/windows/windows_restore_point.hpp"

#include <algorithm>

#include "engine/common/windows/system_path.hpp"
#include "engine/device/windows/system_restore_api.hpp"

namespace tarvex::engine {
namespace {

class UniqueModule {
 public:
  explicit UniqueModule(HMODULE module) : module_(module) {}
  UniqueModule(const UniqueModule&) = delete;
  UniqueModule& operator=(const UniqueModule&) = delete;
  ~UniqueModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace

RestorePointAnswer WindowsRestorePoints::set_restore_point(std::u16string_view description) {
  const std::wstring path = system_file_path(L"sfc.dll");
  if (path.empty()) return {false, GetLastError()};
  const UniqueModule module(LoadLibraryExW(path.c_str(), nullptr, 0));
  if (module.get() == nullptr) return {false, GetLastError()};
  const auto call = reinterpret_cast<sr::SrSetRestorePointWFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module.get(), "SRSetRestorePointW")));
  // The answer takes the error code before the destructor of module runs FreeLibrary, which could
  // change it.
  if (call == nullptr) return {false, GetLastError()};

  sr::RestorePointInfoW definition{};
  definition.event_type = sr::k_begin_system_change;
  definition.restore_point_type = sr::k_modify_settings;
  definition.sequence_number = 0;
  // At most 255 units are copied, so the last one keeps its zero and ends the text.
  const std::size_t units = std::min(description.size(), sr::k_description_units - 1);
  std::copy_n(description.begin(), units, definition.description);
  sr::StateManagerStatus status{};
  const BOOL accepted = call(&definition, &status);
  return {accepted != FALSE, status.status};
}

}  // namespace tarvex::engine
