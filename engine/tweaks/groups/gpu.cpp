#include "engine/tweaks/groups/gpu.hpp"

namespace tarvex::engine {

std::vector<RegTweak> gpu_items() { return {}; }

void gpu_capture(Host&, Snapshot&) {}

void gpu_apply(Host&, const Snapshot*) {}

bool gpu_may_restore(const RestoreEntry&) { return false; }

}  // namespace tarvex::engine
