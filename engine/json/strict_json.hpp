#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json/json_limits.hpp"

namespace tarvex::json {

// Documents are written from ordered_json, so members keep their declared order.
using Json = nlohmann::ordered_json;

// A parsed document that keeps every member as written, repeats included, so
// each record can decide whether a repeated name makes it invalid.
struct Value {
  enum class Kind { Null, Bool, Integer, Unsigned, Float, String, Array, Object };
  using Member = std::pair<std::string, Value>;

  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;     // Kind::Integer: a negative whole number
  std::uint64_t unsigned_ = 0;  // Kind::Unsigned: a whole number from 0 up
  std::string text;
  std::vector<Value> items;
  std::vector<Member> members;

  bool is_null() const { return kind == Kind::Null; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
};

// A reader of one file kind may tighten these, never loosen the depth.
struct ParseLimits {
  std::size_t max_depth = k_max_depth;
  // Values of every kind the document may hold, arrays and objects included.
  std::size_t max_values = std::numeric_limits<std::size_t>::max();
};

// One JSON value with only JSON white space around it, read in time and
// memory close to linear in its length whatever its shape. A byte-order mark,
// comments, invalid UTF-8, a NUL byte, trailing text or a document beyond
// `limits` give nothing; the parser stops at the first value past a limit, so
// a hostile document never builds a tree too deep or too large.
std::optional<Value> parse_strict(std::string_view bytes, ParseLimits limits = {});

// One JSON value as nlohmann's document, for readers that walk it with that
// API, read in time and memory close to linear in its length whatever its
// shape. Invalid UTF-8, a NUL byte, trailing text or nesting deeper than
// `k_max_depth` give nothing; the parser stops at the first container past
// that depth. A repeated name keeps its first place and its last value.
std::optional<Json> parse_document(std::string_view bytes);

// Compact form: no white space, members in order, UTF-8 written raw, only the
// quotation mark, the backslash and control characters escaped.
std::string write_compact(const Json& document);

// Exact conversions of one value; anything else is nothing. Integers never
// come from a fraction or exponent form.
std::optional<bool> as_bool(const Value& value);
std::optional<std::string> as_string(const Value& value);
std::optional<std::uint64_t> as_u64(const Value& value);
std::optional<std::uint32_t> as_u32(const Value& value);
std::optional<std::int64_t> as_i64(const Value& value);
std::optional<std::vector<std::string>> as_string_list(const Value& value);

// Reads the fields of one record from an object. Every check that fails marks
// the reader; the record is taken only when `ok()` is still true at the end.
class ObjectReader {
 public:
  explicit ObjectReader(const Value& value);

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

  // The member of that exact name when it occurs once; nullptr when absent.
  // A repeated name marks the reader (records refuse repeated fields). Each
  // call walks every member: a record asks for a fixed handful of names, and
  // a reader of an open-ended set of names walks `members()` once instead.
  const Value* find(std::string_view name);

  // The member, which must be present; marks the reader when it is not.
  const Value* require(std::string_view name);

  void required(std::string_view name, bool& out);
  void required(std::string_view name, std::string& out);
  void required(std::string_view name, std::uint32_t& out);
  void required(std::string_view name, std::uint64_t& out);
  void required(std::string_view name, std::int64_t& out);
  void required(std::string_view name, std::vector<std::string>& out);

  const std::vector<Value::Member>& members() const;

 private:
  template <class T, class Convert>
  void take(std::string_view name, T& out, Convert convert);

  const Value* object_;
  bool ok_;
};

// Parses `bytes` and hands the root to `read`, which answers the record or
// nothing. Every failure, an exception from the reader included, is nothing.
template <class Read>
auto read_document(std::string_view bytes, Read read) -> decltype(read(std::declval<const Value&>())) {
  try {
    const std::optional<Value> root = parse_strict(bytes);
    if (!root) return std::nullopt;
    return read(*root);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tarvex::json
