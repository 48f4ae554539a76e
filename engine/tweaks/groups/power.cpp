#include "engine/tweaks/groups/power.hpp"

namespace tarvex::engine {

void power_capture(Host&, Snapshot&) {}

void power_apply(Host&, const Snapshot*) {}

void power_restore(Host&, const Snapshot&, Snapshot&) {}

bool power_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
