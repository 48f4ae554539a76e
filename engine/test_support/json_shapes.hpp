#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::testing {

// The largest reply the assistant takes from a chat service.
inline constexpr std::size_t k_json_shape_bytes = 1024 * 1024;

struct JsonShape {
  const char* name;
  std::string document;
  bool deep = false;  // nested far beyond any reader's bound
};

// `open`, then as many `item`s as fit in `bytes` with `close` after them.
inline std::string repeated_json(std::size_t bytes, std::string_view open, std::string_view item,
                                 std::string_view close) {
  std::string document(open);
  while (document.size() + 1 + item.size() + close.size() <= bytes) {
    if (document.size() > open.size()) document += ',';
    document += item;
  }
  return document += close;
}

// A flat array of small numbers: the plain document the others are measured against.
inline std::string flat_json(std::size_t bytes = k_json_shape_bytes) { return repeated_json(bytes, "[", "0", "]"); }

// A large member 63 levels deep, each level closed by 208 more members,
// filling `bytes` (the levels alone take about 110,000): a vector of members
// that copies what it holds each time it grows copies the large one about
// 63 * (log2 208 + 1) times.
inline std::string large_member_json(std::size_t bytes = k_json_shape_bytes) {
  constexpr std::size_t k_levels = 63;
  std::string closing;
  for (std::size_t i = 0; i < 208; ++i) closing += ",\"k" + std::to_string(i) + "\":0";
  closing += '}';
  std::string document;
  for (std::size_t i = 0; i < k_levels; ++i) document += R"({"x":)";
  document += flat_json(bytes - document.size() - k_levels * closing.size());
  for (std::size_t i = 0; i < k_levels; ++i) document += closing;
  return document;
}

// Documents of one size shaped so that a reader whose time grows faster than
// its input shows it: what a broken or hostile peer may send within a cap.
inline std::vector<JsonShape> hostile_json_shapes(std::size_t bytes = k_json_shape_bytes) {
  std::string members = "{";
  for (std::size_t i = 0; members.size() + 16 + 1 <= bytes; ++i) {
    if (i > 0) members += ',';
    members += '"' + std::to_string(i) + "\":0";
  }
  members += '}';
  // A million levels opened, closed as far as the size allows.
  const std::size_t levels = std::min<std::size_t>(1'000'000, bytes);
  std::string nesting(levels, '[');
  nesting.append(bytes - levels, ']');
  return {
      {"array of {}", repeated_json(bytes, "[", "{}", "]")},
      {"array of []", repeated_json(bytes, "[", "[]", "]")},
      {"object of many members", std::move(members)},
      {"one member repeated", repeated_json(bytes, "{", "\"a\":{}", "}")},
      {"large member, siblings after", large_member_json(bytes)},
      {"a million levels", std::move(nesting), true},
  };
}

}  // namespace tarvex::testing
