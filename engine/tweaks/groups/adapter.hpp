#pragma once

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::engine {

// The network adapter group: advanced driver properties of the network adapters.

// One planned change of one adapter's driver property.
struct NicKeyChange {
  std::string path;
  RegValue previous;
  RegValue value;
  std::string keyword;
  bool operator==(const NicKeyChange&) const = default;
};

// The changes tuning one adapter (four-digit subkey) would make, each with
// the value read now. The engine's tune_adapter runs the transaction around
// it: an empty plan leaves everything as it was; otherwise the stored adapter
// snapshot is put back, the plan is taken again, its previous values are
// stored, and then its values are written.
std::vector<NicKeyChange> adapter_plan(Host& host, std::string_view subkey);

void adapter_capture(Host& host, Snapshot& snapshot);
void adapter_apply(Host& host, const Snapshot* stored);

// What the hooks may have changed; a restore puts back nothing else.
bool adapter_may_restore(const RestoreEntry& entry);

}  // namespace tarvex::engine
