#include "engine/tweaks/groups/debloat.hpp"

namespace tarvex::engine {

std::vector<RegTweak> debloat_items() { return {}; }

void debloat_capture(Host&, Snapshot&) {}

void debloat_apply(Host&, const Snapshot*) {}

void debloat_restore(Host&, const Snapshot&, Snapshot&) {}

bool debloat_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
