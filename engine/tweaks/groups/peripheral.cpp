#include "engine/tweaks/groups/peripheral.hpp"

namespace tarvex::engine {

std::vector<RegTweak> peripheral_items() { return {}; }

void peripheral_capture(Host&, Snapshot&) {}

void peripheral_apply(Host&, const Snapshot*) {}

void peripheral_restore(Host&, const Snapshot&, Snapshot&) {}

bool peripheral_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
