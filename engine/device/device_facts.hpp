#pragma once

#include "engine/device/requirement.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// The network adapter class key; its four-digit subkeys are the adapters.
inline constexpr const char* k_network_class_key =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}";

// Reads the facts afresh. Never fails: what cannot be read is missing or
// undetermined.
DeviceFacts read_device_facts(Host& host);

// The process-wide facts: read through `host` by the first caller (callers
// arriving meanwhile wait for that reading) and kept unchanged afterwards.
// The program passes the host it bound once; later hosts are not asked.
const DeviceFacts& device_facts(Host& host);

// Four ASCII digits, as the adapter instance subkeys are named.
bool is_adapter_subkey(std::string_view name);

}  // namespace tarvex::engine
