#pragma once

#include <windows.h>

// The power-scheme calls of powrprof.dll, resolved at run time: Wine exports
// only some of them, and a static import of a missing one would stop the
// whole program from loading. Written from the documented signatures.

namespace tarvex::engine::power_api {

// POWER_DATA_ACCESSOR value that enumerates schemes.
inline constexpr ULONG k_access_scheme = 16;

using PowerGetActiveSchemeFn = DWORD(WINAPI*)(HKEY user_root_power_key, GUID** active_policy_guid);
using PowerSetActiveSchemeFn = DWORD(WINAPI*)(HKEY user_root_power_key, const GUID* scheme_guid);
using PowerEnumerateFn = DWORD(WINAPI*)(HKEY root_power_key, const GUID* scheme_guid,
                                        const GUID* subgroup_of_power_settings_guid, ULONG access_flags,
                                        ULONG index, UCHAR* buffer, DWORD* buffer_size);
using PowerReadFriendlyNameFn = DWORD(WINAPI*)(HKEY root_power_key, const GUID* scheme_guid,
                                               const GUID* subgroup_of_power_settings_guid,
                                               const GUID* power_setting_guid, UCHAR* buffer,
                                               DWORD* buffer_size);
using PowerDuplicateSchemeFn = DWORD(WINAPI*)(HKEY root_power_key, const GUID* source_scheme_guid,
                                              GUID** destination_scheme_guid);
using PowerWriteFriendlyNameFn = DWORD(WINAPI*)(HKEY root_power_key, const GUID* scheme_guid,
                                                const GUID* subgroup_of_power_settings_guid,
                                                const GUID* power_setting_guid, UCHAR* buffer,
                                                DWORD buffer_size);
using PowerDeleteSchemeFn = DWORD(WINAPI*)(HKEY root_power_key, const GUID* scheme_guid);

inline constexpr char k_get_active_scheme[] = "PowerGetActiveScheme";
inline constexpr char k_set_active_scheme[] = "PowerSetActiveScheme";
inline constexpr char k_enumerate[] = "PowerEnumerate";
inline constexpr char k_read_friendly_name[] = "PowerReadFriendlyName";
inline constexpr char k_duplicate_scheme[] = "PowerDuplicateScheme";
inline constexpr char k_write_friendly_name[] = "PowerWriteFriendlyName";
inline constexpr char k_delete_scheme[] = "PowerDeleteScheme";

}  // namespace tarvex::engine::power_api
