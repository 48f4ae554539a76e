#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json/json_limits.hpp"
#include "engine/test_support/json_shapes.hpp"

namespace tarvex::testing {

// Draws valid JSON documents in the shapes that make a reader's cost grow
// faster than its input: a chain of arrays and objects, mixed, nested to a
// random depth up to the shared bound, each holding the next (the large
// member) at a random place among a random number of small siblings, the
// innermost holding a large filling of one of a few kinds. Members get short
// names that repeat, long names past any small-string buffer, escaped and
// Persian ones, and now and then a sibling before the large member takes its
// name.
class JsonGenerator {
 public:
  explicit JsonGenerator(std::uint64_t seed) : random_(seed) {}

  // A document of at most `bytes` bytes (when they are more than the chain
  // around the filling takes), nested no deeper than json::k_max_depth.
  std::string document(std::size_t bytes) {
    // The filling's items may be containers, one level below the filling.
    const std::size_t deepest = json::k_max_depth - 2;
    const std::size_t chain = chance(4) ? deepest : below(deepest + 1);
    const std::size_t sibling_bytes = bytes * below(61) / 100;
    const std::size_t level_bytes = chain == 0 ? 0 : sibling_bytes / chain;
    shape_ = std::to_string(chain) + " levels:";

    std::string document;
    std::vector<std::string> closings;
    for (std::size_t level = 0; level < chain; ++level) {
      const bool object = chance(2);
      const std::size_t wanted = static_cast<std::size_t>(std::exp2(real(0, 11))) - 1;
      const std::string large_name = object ? large_member_name(level, level_bytes > 400) : std::string();
      std::vector<std::string> siblings;
      std::size_t taken = large_name.size();
      while (siblings.size() < wanted && taken < level_bytes) {
        std::string sibling = object ? name(taken + 300 < level_bytes) + ':' : "";
        sibling += sibling_value();
        taken += sibling.size() + 1;
        siblings.push_back(std::move(sibling));
      }
      const std::size_t place = below(siblings.size() + 1);
      // A sibling before the large member may take its name, and so its
      // place; one after would replace its value with a small one.
      if (object && place > 0 && chance(4)) {
        std::string& sibling = siblings[below(place)];
        sibling.replace(0, sibling.find(':'), large_name);
      }
      shape_ += ' ';
      shape_ += object ? '{' : '[';
      shape_ += std::to_string(place) + "/" + std::to_string(siblings.size());

      document += object ? '{' : '[';
      for (std::size_t i = 0; i < place; ++i) document += siblings[i] + ',';
      if (object) document += large_name + ':';
      std::string closing;
      for (std::size_t i = place; i < siblings.size(); ++i) closing += ',' + siblings[i];
      closing += object ? '}' : ']';
      closings.push_back(std::move(closing));
    }
    std::size_t closing_bytes = 0;
    for (const std::string& closing : closings) closing_bytes += closing.size();
    const std::size_t room = bytes > document.size() + closing_bytes ? bytes - document.size() - closing_bytes : 0;
    document += filling(room);
    for (auto closing = closings.rbegin(); closing != closings.rend(); ++closing) document += *closing;
    return document;
  }

  // How the last document was drawn: each level's kind and the large
  // member's place among its siblings, then the filling.
  const std::string& shape() const { return shape_; }

 private:
  bool chance(std::uint32_t in) { return below(in) == 0; }
  std::size_t below(std::size_t end) { return std::uniform_int_distribution<std::size_t>(0, end - 1)(random_); }
  double real(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }

  // A sibling's name, quoted as JSON writes it. Each draw is a statement of
  // its own, so that one seed draws the same names whatever order a compiler
  // evaluates operands in.
  std::string name(bool long_allowed) {
    switch (below(long_allowed ? 5 : 4)) {
      case 0: {
        const std::size_t length = 1 + below(2);
        return '"' + std::string(length, static_cast<char>('a' + below(3))) + '"';
      }
      case 1: return "\"k" + std::to_string(below(300)) + '"';
      case 2: return "\"\\u0641\\\"" + std::to_string(below(50)) + '"';
      case 3: return "\"\xD9\x86\xD8\xA7\xD9\x85" + std::to_string(below(50)) + '"';
      default: {
        const std::string stem(16 + below(240), 'n');
        return '"' + stem + std::to_string(below(20)) + '"';
      }
    }
  }

  // One no sibling takes unless told to: "l" and the level, or a long one.
  std::string large_member_name(std::size_t level, bool long_allowed) {
    const std::string stem = long_allowed && chance(2) ? std::string(16 + below(240), 'l') : "l";
    return '"' + stem + std::to_string(level) + '"';
  }

  std::string_view sibling_value() {
    static constexpr std::string_view values[] = {
        "0", "-7", "1.5e3", "true", "false", "null", "\"s\"", "{}", "[]", "[0,1]", R"({"a":0})", R"({"a":0,"a":[]})",
    };
    return values[below(std::size(values))];
  }

  // The large member itself, `bytes` long at most (once `bytes` allows one).
  std::string filling(std::size_t bytes) {
    switch (below(7)) {
      case 0: shape_ += "; zeros"; return repeated_json(bytes, "[", "0", "]");
      case 1: shape_ += "; empty objects"; return repeated_json(bytes, "[", "{}", "]");
      case 2: shape_ += "; empty arrays"; return repeated_json(bytes, "[", "[]", "]");
      case 3: shape_ += "; strings"; return repeated_json(bytes, "[", "\"\xD9\x81\"", "]");
      case 4: shape_ += "; one member repeated"; return repeated_json(bytes, "{", "\"a\":0", "}");
      case 5: shape_ += "; members of short names"; return distinct_members(bytes, "k");
      default: shape_ += "; members of long names"; return distinct_members(bytes, std::string(40, 'm'));
    }
  }

  static std::string distinct_members(std::size_t bytes, const std::string& stem) {
    std::string members = "{";
    for (std::size_t i = 0;; ++i) {
      std::string member = '"' + stem + std::to_string(i) + "\":[]";
      if (members.size() + member.size() + 2 > bytes) break;
      if (i > 0) members += ',';
      members += member;
    }
    return members += '}';
  }

  std::mt19937_64 random_;
  std::string shape_;
};

}  // namespace tarvex::testing
