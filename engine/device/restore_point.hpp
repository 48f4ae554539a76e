#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex::engine {

enum class RestorePointKind {
  ProtectionOff = 0,  // status 1058, ERROR_SERVICE_DISABLED
  NeedsAdmin = 1,     // status 5, ERROR_ACCESS_DENIED
  Failed = 2,         // any other status, kept in `code`
  Created = 3,
};

struct RestorePointOutcome {
  RestorePointKind kind = RestorePointKind::Failed;
  std::uint32_t code = 0;  // the Windows status; meaningful for Failed
  bool operator==(const RestorePointOutcome&) const = default;
};

// What SRSetRestorePointW answered: its BOOL and STATEMGRSTATUS.nStatus.
struct RestorePointAnswer {
  bool accepted = false;
  std::uint32_t status = 0;
};

// System Restore's one call, behind an interface so that a simulated machine
// can stand in for Windows.
class RestorePointApi {
 public:
  virtual ~RestorePointApi() = default;

  // One SRSetRestorePointW begin-system-change request (event 100, type 12
  // MODIFY_SETTINGS, sequence 0) with this description, at most 255 UTF-16
  // units without a terminating 0. Blocks until Windows answers.
  virtual RestorePointAnswer set_restore_point(std::u16string_view description) = 0;
};

// The program's point: its description cut to 64 characters, then
// `create_restore_point`. Blocks; meant for the pool for blocking work.
RestorePointOutcome make_restore_point(RestorePointApi& api);

// One request with the description cut to 255 UTF-16 units.
RestorePointOutcome create_restore_point(RestorePointApi& api, std::string_view description);

// The Persian text shown when no point was made; the code counts only for
// Failed. Created needs none and gives the empty text.
std::string restore_point_message(RestorePointKind kind, std::uint32_t code);
std::string restore_point_message(const RestorePointOutcome& outcome);

// The first `count` Unicode scalar values of a UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t count);

}  // namespace tarvex::engine
