#include "engine/tweaks/groups/services.hpp"

namespace tarvex::engine {

void services_capture(Host&, Snapshot&) {}

void services_apply(Host&, const Snapshot*) {}

void services_restore(Host&, const Snapshot&, Snapshot&) {}

bool services_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
