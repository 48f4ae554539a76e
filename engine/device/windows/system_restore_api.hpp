#pragma once

// System Restore's request structures and entry point (sfc.dll), declared
// from their documented layout: both structures are byte-packed.

#include <windows.h>

#include <cstdint>

namespace tarvex::engine::sr {

inline constexpr DWORD k_begin_system_change = 100;
inline constexpr DWORD k_modify_settings = 12;
inline constexpr std::size_t k_description_units = 256;

#pragma pack(push, 1)
struct RestorePointInfoW {
  DWORD event_type;
  DWORD restore_point_type;
  std::int64_t sequence_number;
  WCHAR description[k_description_units];
};

struct StateManagerStatus {
  DWORD status;
  std::int64_t sequence_number;
};
#pragma pack(pop)

static_assert(sizeof(RestorePointInfoW) == 528);
static_assert(sizeof(StateManagerStatus) == 12);

// BOOL SRSetRestorePointW(PRESTOREPOINTINFOW, PSTATEMGRSTATUS).
using SrSetRestorePointWFn = BOOL(WINAPI*)(RestorePointInfoW* definition, StateManagerStatus* status);

}  // namespace tarvex::engine::sr
