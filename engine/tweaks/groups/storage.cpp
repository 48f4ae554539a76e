#include "engine/tweaks/groups/storage.hpp"

namespace tarvex::engine {

std::vector<RegTweak> storage_items() { return {}; }

void storage_capture(Host&, Snapshot&) {}

void storage_apply(Host&, const Snapshot*) {}

bool storage_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
