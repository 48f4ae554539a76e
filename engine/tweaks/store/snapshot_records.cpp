/*
 * Turns a group id into a pointer to the store member holding that group's snapshot, with one
 * switch serving both const and mutable stores.
 */
#include "engine/tweaks/store/snapshot_records.hpp"

namespace tarvex::engine {

std::optional<Snapshot>* snapshot_field(GroupSnapshot& store, GroupId id) {
  switch (id) {
    case GroupId::game_mode: return &store.game_mode;
    case GroupId::power: return &store.power;
    case GroupId::network: return &store.network;
    case GroupId::storage: return &store.storage;
    case GroupId::gpu: return &store.gpu;
    case GroupId::adapter: return &store.adapter;
    case GroupId::peripheral: return &store.peripheral;
    case GroupId::services: return &store.services;
    case GroupId::bios_tuner: return &store.bios_tuner;
    case GroupId::debloat: return &store.debloat;
    case GroupId::apps: return &store.apps;
    // These two ids have no member in the store, so callers must check for nullptr before
    // dereferencing.
    case GroupId::timer:
    case GroupId::islc: break;
  }
  return nullptr;
}

const std::optional<Snapshot>* snapshot_field(const GroupSnapshot& store, GroupId id) {
  // The called overload only takes an address, and const returns with the result type.
  return snapshot_field(const_cast<GroupSnapshot&>(store), id);
}

}  // namespace tarvex::engine
