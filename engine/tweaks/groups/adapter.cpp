#include "engine/tweaks/groups/adapter.hpp"

namespace tarvex::engine {

std::vector<NicKeyChange> adapter_plan(Host&, std::string_view) { return {}; }

void adapter_capture(Host&, Snapshot&) {}

void adapter_apply(Host&, const Snapshot*) {}

bool adapter_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
