#pragma once

#include <cstddef>
#include <functional>

#include "engine/tweaks/groups/group_table.hpp"

namespace tarvex::testing {

// A journal for calling a group's apply hook without the engine: what the
// hook records lands in one snapshot of its own; `refuse` plays a store
// that cannot be saved.
class RecordingJournal final : public engine::ApplyJournal {
 public:
  bool record(const std::function<void(engine::Snapshot&)>& change) override {
    ++records;
    if (refuse) return false;
    change(snapshot);
    return true;
  }

  engine::Snapshot snapshot;
  std::size_t records = 0;
  bool refuse = false;
};

}  // namespace tarvex::testing
