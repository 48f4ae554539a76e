#pragma once

#include <array>
#include <cstdint>

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The network adapter group: advanced driver properties of the network
// adapters, changed only where the driver already has the value, in the
// type the driver used.

// One driver property the group tunes.
struct NicKeywordRow {
  ItemView view;
  std::string_view keyword;  // the value name in the adapter's key
  std::uint32_t value;       // written as a DWORD, or as its decimal digits
};

extern const std::array<NicKeywordRow, 9> NIC_KEYWORDS;

// Shown for an adapter that has none of the keywords.
inline constexpr const char* k_no_tunable_keywords =
    "none of the tunable NIC keywords are present (virtual, wireless or legacy adapter)";

// One adapter instance under the network adapter class key.
struct NetworkAdapter {
  std::string subkey;                 // four digits
  std::string name;                   // DriverDesc, else the subkey
  std::vector<std::string> keywords;  // present ones, in NIC_KEYWORDS order
  std::optional<std::string> message;  // k_no_tunable_keywords when keywords is empty
  bool tunable = false;                // keywords is not empty
  bool operator==(const NetworkAdapter&) const = default;
};

// One planned change of one adapter's driver property.
struct NicKeyChange {
  std::string path;
  RegValue previous;
  RegValue value;
  std::string keyword;
  bool operator==(const NicKeyChange&) const = default;
};

// The class key path of an adapter subkey.
std::string network_adapter_key(std::string_view subkey);

// Every four-digit subkey of the class key, sorted by subkey text; empty
// when the key cannot be read. Requirements are not consulted.
std::vector<NetworkAdapter> list_network_adapters(Host& host);

// The keywords that have a value (any type, even an empty text) in the key.
std::vector<std::string> present_nic_keywords(Host& host, std::string_view adapter_path);

// The changes tuning one adapter (four-digit subkey) would make, each with
// the value read now; rows whose requirement the machine does not meet and
// keywords the driver lacks are left out. The engine's tune_adapter runs the
// transaction around it: an empty plan leaves everything as it was;
// otherwise the stored adapter snapshot is put back, the plan is taken
// again, its previous values are stored, and then its values are written.
std::vector<NicKeyChange> adapter_plan(Host& host, std::string_view subkey);

// The plan's previous values, appended in plan order.
void capture_adapter_values(Host& host, std::string_view subkey, std::vector<RegSnapshot>& regs);
// Writes the plan's values; failed writes are ignored.
void write_adapter_values(Host& host, std::string_view subkey);

// The hooks: every tunable adapter, in list order.
void adapter_capture(Host& host, Snapshot& snapshot);
void adapter_apply(Host& host, const Snapshot* stored, ApplyJournal& journal);

// The nine views of NIC_KEYWORDS, in table order, for the dashboard.
std::vector<ItemView> adapter_display_items();

// What the hooks may have changed; a restore puts back nothing else.
bool adapter_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
