#include "engine/json/strict_json.hpp"

#include <iterator>
#include <limits>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tarvex::json {
namespace {

// Builds a Value tree from the parser's events, keeping repeated members.
// Each value is made in its place, the root or the end of its container. A
// container's vector that grows moves what it holds rather than copying it,
// which keeps a read linear however many members follow a large one.
class TreeBuilder final : public nlohmann::json_sax<Json> {
  static_assert(std::is_nothrow_move_constructible_v<Value::Member>);

 public:
  explicit TreeBuilder(ParseLimits limits) : limits_(limits) {}

  bool null() override { return scalar(Value::Kind::Null) != nullptr; }
  bool boolean(bool v) override {
    Value* value = scalar(Value::Kind::Bool);
    if (value) value->boolean = v;
    return value != nullptr;
  }
  bool number_integer(number_integer_t v) override {
    if (v >= 0) return number_unsigned(static_cast<number_unsigned_t>(v));
    Value* value = scalar(Value::Kind::Integer);
    if (value) value->integer = v;
    return value != nullptr;
  }
  bool number_unsigned(number_unsigned_t v) override {
    Value* value = scalar(Value::Kind::Unsigned);
    if (value) value->unsigned_ = v;
    return value != nullptr;
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(Value::Kind::Float) != nullptr; }
  bool string(string_t& v) override {
    Value* value = scalar(Value::Kind::String);
    if (value) value->text = std::move(v);
    return value != nullptr;
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Value::Kind::Object); }
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value::Kind::Array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  std::optional<Value> take_root() {
    if (!root_ || !open_.empty()) return std::nullopt;
    return std::move(root_);
  }

 private:
  // Counts one value; false once the document holds more than it may.
  bool count_one() { return ++values_ <= limits_.max_values; }

  Value* scalar(Value::Kind kind) {
    if (!count_one()) return nullptr;
    Value& value = slot();
    value.kind = kind;
    return &value;
  }

  bool open(Value::Kind kind) {
    if (open_.size() >= limits_.max_depth || !count_one()) return false;
    Value& value = slot();
    value.kind = kind;
    open_.push_back(&value);
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Value& slot() {
    if (open_.empty()) return root_.emplace();
    Value& parent = *open_.back();
    if (parent.kind == Value::Kind::Object) {
      return parent.members.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key_)),
                                         std::forward_as_tuple())
          .second;
    }
    return parent.items.emplace_back();
  }

  ParseLimits limits_;
  std::size_t values_ = 0;
  std::vector<Value*> open_;  // the containers around the next value
  std::string key_;
  std::optional<Value> root_;
};

// Builds nlohmann's document from the parser's events in time and memory
// close to linear in the text, whatever its shape. nlohmann's own builders are
// not: the one that takes a callback rescans a container each time a child of
// it closes, an ordered object looks each new name up among all before it, and
// its members' names are const, so the vector that holds them copies every
// member, subtrees and all, each time it grows. Here an open object gathers its
// members on a shared stack of movable pairs, with an index of their names past
// a few, and they move into its map once, when it closes. A repeated name keeps
// nlohmann's rule: the member stays where the name first came, with the last
// value.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
 public:
  DocumentBuilder() { open_.reserve(k_max_depth); }

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::value_t::object); }
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::value_t::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  std::optional<Json> take_root() {
    if (!open_.empty()) return std::nullopt;
    return std::move(root_);
  }

 private:
  using Member = std::pair<std::string, Json>;
  static_assert(std::is_nothrow_move_constructible_v<Member>);

  // Orders places on the stack of members by their names, so an index holds
  // places rather than copies of the names.
  struct ByName {
    using is_transparent = void;
    const std::vector<Member>* members;
    std::string_view name(std::size_t place) const { return (*members)[place].first; }
    std::string_view name(std::string_view text) const { return text; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return name(a) < name(b);
    }
  };
  using Index = std::set<std::size_t, ByName>;

  struct Open {
    Json container;     // an array's items go straight in; an object's at its close
    std::string name;   // its own, when the container around it is an object
    std::size_t first;  // an object's first place on the stack of members
    Index index;        // empty until the object has k_scanned_members
  };

  // Objects this small are searched member by member; most are.
  static constexpr std::size_t k_scanned_members = 8;

  template <class Scalar>
  bool put(Scalar&& value) {
    place(Json(std::forward<Scalar>(value)));
    return true;
  }

  bool open(Json::value_t kind) {
    if (open_.size() >= k_max_depth) return false;
    open_.push_back(Open{Json(kind), std::move(key_), members_.size(), Index(ByName{&members_})});
    return true;
  }

  bool close() {
    Open& closing = open_.back();
    if (closing.container.is_object()) {
      const auto first = members_.begin() + static_cast<std::ptrdiff_t>(closing.first);
      *closing.container.get_ptr<Json::object_t*>() =
          Json::object_t(std::make_move_iterator(first), std::make_move_iterator(members_.end()));
      members_.erase(first, members_.end());
    }
    Json value = std::move(closing.container);
    key_ = std::move(closing.name);
    open_.pop_back();
    place(std::move(value));
    return true;
  }

  // The value goes to the root, the end of its array, or its member.
  void place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return;
    }
    Open& parent = open_.back();
    if (parent.container.is_array()) {
      parent.container.get_ptr<Json::array_t*>()->push_back(std::move(value));
      return;
    }
    if (Json* same = named(parent)) {
      *same = std::move(value);
      return;
    }
    members_.emplace_back(std::move(key_), std::move(value));
    if (!parent.index.empty()) parent.index.insert(members_.size() - 1);
  }

  // The object's earlier member named key_, if any; the object gets its index
  // once it grows past a few members.
  Json* named(Open& object) {
    const std::size_t count = members_.size() - object.first;
    if (object.index.empty() && count < k_scanned_members) {
      for (std::size_t at = object.first; at < members_.size(); ++at) {
        if (members_[at].first == key_) return &members_[at].second;
      }
      return nullptr;
    }
    if (object.index.empty()) {
      for (std::size_t at = object.first; at < members_.size(); ++at) object.index.insert(at);
    }
    const auto found = object.index.find(std::string_view(key_));
    return found == object.index.end() ? nullptr : &members_[*found].second;
  }

  Json root_;
  std::vector<Open> open_;
  std::vector<Member> members_;  // of every open object, the innermost last
  std::string key_;
};

// nlohmann's lexer takes a NUL byte for the end of its input, so whatever
// follows one would never be looked at. JSON has no place for a raw NUL (in a
// string it must be escaped), so a document holding one is refused whole.
bool holds_nul(std::string_view bytes) { return bytes.find('\0') != std::string_view::npos; }

}  // namespace

std::optional<Value> parse_strict(std::string_view bytes, ParseLimits limits) {
  // The parser would skip a byte-order mark silently; state files refuse it.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  if (holds_nul(bytes)) return std::nullopt;
  try {
    TreeBuilder builder(limits);
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &builder, nlohmann::detail::input_format_t::json, true,
                         false)) {
      return std::nullopt;
    }
    return builder.take_root();
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Json> parse_document(std::string_view bytes) {
  if (holds_nul(bytes)) return std::nullopt;
  try {
    DocumentBuilder builder;
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &builder, nlohmann::detail::input_format_t::json, true,
                         false)) {
      return std::nullopt;
    }
    return builder.take_root();
  } catch (...) {
    return std::nullopt;
  }
}

std::string write_compact(const Json& document) {
  return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<bool> as_bool(const Value& value) {
  if (value.kind != Value::Kind::Bool) return std::nullopt;
  return value.boolean;
}

std::optional<std::string> as_string(const Value& value) {
  if (value.kind != Value::Kind::String) return std::nullopt;
  return value.text;
}

std::optional<std::uint64_t> as_u64(const Value& value) {
  if (value.kind != Value::Kind::Unsigned) return std::nullopt;
  return value.unsigned_;
}

std::optional<std::uint32_t> as_u32(const Value& value) {
  const auto wide = as_u64(value);
  if (!wide || *wide > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*wide);
}

std::optional<std::int64_t> as_i64(const Value& value) {
  if (value.kind == Value::Kind::Integer) return value.integer;
  if (value.kind == Value::Kind::Unsigned &&
      value.unsigned_ <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(value.unsigned_);
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> as_string_list(const Value& value) {
  if (value.kind != Value::Kind::Array) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(value.items.size());
  for (const Value& item : value.items) {
    if (item.kind != Value::Kind::String) return std::nullopt;
    list.push_back(item.text);
  }
  return list;
}

ObjectReader::ObjectReader(const Value& value) : object_(&value), ok_(value.is_object()) {}

const std::vector<Value::Member>& ObjectReader::members() const {
  static const std::vector<Value::Member> none;
  return ok_ ? object_->members : none;
}

const Value* ObjectReader::find(std::string_view name) {
  if (!ok_) return nullptr;
  const Value* found = nullptr;
  for (const auto& [key, member] : object_->members) {
    if (key != name) continue;
    if (found) {
      ok_ = false;
      return nullptr;
    }
    found = &member;
  }
  return found;
}

const Value* ObjectReader::require(std::string_view name) {
  const Value* member = find(name);
  if (!member) ok_ = false;
  return member;
}

template <class T, class Convert>
void ObjectReader::take(std::string_view name, T& out, Convert convert) {
  const Value* member = require(name);
  if (!member) return;
  auto converted = convert(*member);
  if (!converted) {
    ok_ = false;
    return;
  }
  out = std::move(*converted);
}

void ObjectReader::required(std::string_view name, bool& out) { take(name, out, as_bool); }
void ObjectReader::required(std::string_view name, std::string& out) { take(name, out, as_string); }
void ObjectReader::required(std::string_view name, std::uint32_t& out) { take(name, out, as_u32); }
void ObjectReader::required(std::string_view name, std::uint64_t& out) { take(name, out, as_u64); }
void ObjectReader::required(std::string_view name, std::int64_t& out) { take(name, out, as_i64); }
void ObjectReader::required(std::string_view name, std::vector<std::string>& out) {
  take(name, out, as_string_list);
}

}  // namespace tarvex::json
