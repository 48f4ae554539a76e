#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/common/unicode_lower.hpp"

namespace tarvex::engine {

// Whether (name_a, id_a) comes before (name_b, id_b): the names after full
// Unicode lower-casing, byte by byte on their UTF-8 forms (a prefix first),
// then the ids the same way.
bool game_order(std::string_view name_a, std::string_view id_a, std::string_view name_b, std::string_view id_b);

// The same order for two records that each have `name` and `id`.
template <class A, class B>
bool game_order(const A& a, const B& b) {
  return game_order(a.name, a.id, b.name, b.id);
}

// A stable sort of records by game_order, lower-casing each name once.
template <class Record>
void sort_by_game_order(std::vector<Record>& records) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) keys.emplace_back(unicode_lower(records[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return std::string_view(records[a.second].id) < std::string_view(records[b.second].id);
  });
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (const auto& key : keys) sorted.push_back(std::move(records[key.second]));
  records = std::move(sorted);
}

}  // namespace tarvex::engine
