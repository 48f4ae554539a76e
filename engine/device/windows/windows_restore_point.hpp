#pragma once

#include "engine/device/restore_point.hpp"

namespace tarvex::engine {

// System Restore through SRSetRestorePointW of sfc.dll, loaded from the system
// folder for each request.
class WindowsRestorePoints final : public RestorePointApi {
 public:
  // When sfc.dll or its entry point cannot be found the answer is a refusal
  // with the loader's error (126 or 127), which reads as Failed.
  RestorePointAnswer set_restore_point(std::u16string_view description) override;
};

}  // namespace tarvex::engine
