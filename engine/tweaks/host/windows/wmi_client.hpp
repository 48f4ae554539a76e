#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {

// Runs a WQL query in the multithreaded apartment; each row holds the asked
// properties (a property the object lacks reads as WmiAbsent). A thread that is already
// a single-threaded apartment (a window's thread) cannot enter it, so the
// query then runs on a short-lived helper thread and the caller still gets
// its rows. Nothing when COM, the connection or the query fails.
std::optional<std::vector<WmiRow>> wmi_query(std::wstring_view wmi_namespace, std::wstring_view wql,
                                             const std::vector<std::wstring_view>& properties);

}  // namespace tarvex::engine
