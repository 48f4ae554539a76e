#include "engine/tweaks/groups/apps.hpp"

namespace tarvex::engine {

void apps_capture(Host&, Snapshot&) {}

void apps_apply(Host&, const Snapshot*) {}

void apps_restore(Host&, const Snapshot&, Snapshot&) {}

bool apps_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
