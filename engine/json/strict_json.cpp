#include "engine/json/strict_json.hpp"

#include <limits>
#include <set>
#include <tuple>
#include <utility>

namespace tarvex::json {
namespace {

// Builds a Value tree from the parser's events, keeping repeated members.
// Each value is made in its place, the root or the end of its container, and
// never moved after.
class TreeBuilder final : public nlohmann::json_sax<Json> {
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

// Builds nlohmann's document from the parser's events in time close to linear
// in the text, whatever its shape. nlohmann's own builders are not: the one
// that takes a callback rescans a container each time a child of it closes,
// and an ordered object looks each new name up among all before it. Here a
// member goes straight onto its object's vector, and an object past a few
// members gets an index of its names. A repeated name keeps nlohmann's rule:
// the member stays where the name first came, with the last value.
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
  using Members = Json::object_t::Container;

  // Orders member places by their names, so an index holds places rather
  // than copies of the names.
  struct ByName {
    using is_transparent = void;
    const Members* members;
    std::string_view name(std::size_t place) const { return (*members)[place].first; }
    std::string_view name(std::string_view text) const { return text; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return name(a) < name(b);
    }
  };
  using Index = std::set<std::size_t, ByName>;

  struct Open {
    Json* container;
    Members* members;  // objects only
    Index index;       // empty until the object has k_scanned_members
  };

  // Objects this small are searched member by member; most are.
  static constexpr std::size_t k_scanned_members = 8;

  template <class Scalar>
  bool put(Scalar&& value) {
    slot() = Json(std::forward<Scalar>(value));
    return true;
  }

  bool open(Json::value_t kind) {
    if (open_.size() >= k_max_depth) return false;
    Json& container = slot();
    container = Json(kind);
    Members* members = container.is_object() ? container.get_ptr<Json::object_t*>() : nullptr;
    open_.push_back(Open{&container, members, Index(ByName{members})});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  // Where the next value goes: the root, a new item, or its member.
  Json& slot() {
    if (open_.empty()) return root_;
    Open& parent = open_.back();
    if (!parent.members) {
      Json::array_t& items = *parent.container->get_ptr<Json::array_t*>();
      items.emplace_back();
      return items.back();
    }
    return member(parent);
  }

  Json& member(Open& object) {
    Members& members = *object.members;
    if (object.index.empty() && members.size() < k_scanned_members) {
      for (auto& [name, value] : members) {
        if (name == key_) return value;
      }
      return added(members);
    }
    if (object.index.empty()) {
      for (std::size_t place = 0; place < members.size(); ++place) object.index.insert(place);
    }
    const auto found = object.index.lower_bound(std::string_view(key_));
    if (found != object.index.end() && members[*found].first == key_) return members[*found].second;
    Json& value = added(members);
    object.index.insert(found, members.size() - 1);
    return value;
  }

  Json& added(Members& members) {
    members.emplace_back(std::move(key_), nullptr);
    return members.back().second;
  }

  Json root_;
  std::vector<Open> open_;
  std::string key_;
};

}  // namespace

std::optional<Value> parse_strict(std::string_view bytes, ParseLimits limits) {
  // The parser would skip a byte-order mark silently; state files refuse it.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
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
