/*
 * Finds one boolean in a JSON text and splices a new value in by byte offset. A recursive-descent
 * parser checks the whole text and builds a tree that notes where members and values begin and
 * end; the lookups walk that tree, and the edits copy the original text around those offsets
 * instead of writing JSON out again. Offsets belong to the very text that was parsed, so a tree
 * must not be used on an edited text. That is why json_restore_bool parses again before each
 * further removal.
 */
#include "engine/tweaks/groups/app_settings_json.hpp"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/common/utf8.hpp"
#include "engine/json/json_limits.hpp"

namespace tarvex::engine {
namespace {

// Declared ahead because Node and Member contain each other. A vector may name an incomplete type
// as long as the type is complete before the vector is used.
struct Member;

// One value of the text with its byte span [begin, end).
struct Node {
  // Other stands for strings, numbers, null and arrays alike; the edits need to tell just objects
  // and the two booleans apart.
  enum class Kind { Object, Other, True, False } kind = Kind::Other;
  // Offsets count from the start of the whole text, a byte order mark included.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<Member> members;  // objects only, in text order
};

struct Member {
  std::string key;  // decoded
  // Position of the key's opening quote, where a removal starts when the member is the first of
  // its object.
  std::size_t key_begin = 0;
  Node value;
};

// An object's vector that grows moves its members rather than copying them,
// subtrees and all, which keeps a read linear however many follow a large one.
static_assert(std::is_nothrow_move_constructible_v<Member>);

// Makes one forward pass, and on failure pos_ stays where parsing stopped, so a Parser serves a
// single document() call. It views the caller's text, while the tree holds offsets and its own key
// strings and can outlive the Parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<Node> document() {
    // The mark is stepped over, not cut off, so that offsets still fit the caller's text.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    Node root;
    skip_space();
    if (!value(root, 0)) return std::nullopt;
    skip_space();
    // Anything after the one value, as in "{} x", makes the whole text invalid.
    if (pos_ != text_.size()) return std::nullopt;
    return root;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  // Moves pos_ only on a match. substr is clipped at the end of the text, so a cut-off "tru" fails
  // without reading past it.
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // `depth` counts the arrays and objects around the value; nesting beyond
  // the shared bound is refused rather than risking the stack.
  bool value(Node& node, std::size_t depth) {
    if (at_end()) return false;
    node.begin = pos_;
    const char c = peek();
    // Tested before descending, and for containers alone: a number or string inside the deepest
    // permitted array is still accepted.
    if ((c == '{' || c == '[') && depth >= json::k_max_depth) return false;
    bool ok = false;
    if (c == '{') {
      node.kind = Node::Kind::Object;
      ok = object(node, depth);
    } else if (c == '[') {
      ok = array(depth);
    } else if (c == '"') {
      // Decoded just to check the string; an edit never needs its content.
      std::string ignored;
      ok = string(ignored);
    } else if (c == 't') {
      node.kind = Node::Kind::True;
      ok = literal("true");
    } else if (c == 'f') {
      node.kind = Node::Kind::False;
      ok = literal("false");
    } else if (c == 'n') {
      ok = literal("null");
    } else {
      ok = number();
    }
    node.end = pos_;
    return ok;
  }

  bool object(Node& node, std::size_t depth) {
    ++pos_;
    skip_space();
    if (!at_end() && peek() == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      skip_space();
      // A comma leads back here, where a quote is required, so a trailing comma is refused.
      // Repeated keys are kept as separate members and left for find_member to decide.
      Member member;
      member.key_begin = pos_;
      if (at_end() || peek() != '"' || !string(member.key)) return false;
      skip_space();
      if (at_end() || peek() != ':') return false;
      ++pos_;
      skip_space();
      if (!value(member.value, depth + 1)) return false;
      // The order of the text must be kept: without_member finds a member's neighbours by index.
      node.members.push_back(std::move(member));
      skip_space();
      if (at_end()) return false;
      if (peek() == '}') {
        ++pos_;
        return true;
      }
      if (peek() != ',') return false;
      ++pos_;
    }
  }

  bool array(std::size_t depth) {
    ++pos_;
    skip_space();
    if (!at_end() && peek() == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      skip_space();
      // Items are checked and then dropped, since no key path leads into an array.
      Node item;
      if (!value(item, depth + 1)) return false;
      skip_space();
      if (at_end()) return false;
      if (peek() == ']') {
        ++pos_;
        return true;
      }
      if (peek() != ',') return false;
      ++pos_;
    }
  }

  // Encodes a code point in one to four bytes. U+0641 takes two: 0xC0 | 0x19 gives D9 and 0x80 |
  // 0x01 gives 81. Surrogates must not reach this point; string() refuses or joins them first.
  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::optional<std::uint32_t> hex4() {
    // pos_ never passes the end of the text, so the subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return v;
  }

  bool string(std::string& out) {
    ++pos_;
    while (!at_end()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
      // negative there and be taken for control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_end()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::optional<std::uint32_t> cp = hex4();
          if (!cp) return false;
          if (*cp >= 0xDC00 && *cp <= 0xDFFF) return false;
          // A high surrogate needs its low half right behind it. For D83D DE00: 0x3D << 10 is
          // 0xF400, plus 0x200 and 0x10000 gives U+1F600.
          if (*cp >= 0xD800 && *cp <= 0xDBFF) {
            if (!literal("\\u")) return false;
            const std::optional<std::uint32_t> low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
            *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
          }
          append_utf8(out, *cp);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  bool digits() {
    const std::size_t start = pos_;
    while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  bool number() {
    if (!at_end() && peek() == '-') ++pos_;
    if (at_end()) return false;
    // A leading zero stands alone: of "01" only the 0 is consumed, and the caller then fails on
    // the 1, where it expects a comma, a bracket or the end.
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (!digits()) return false;
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<Node> parse(std::string_view text) {
  // Checked up front because the parser copies bytes from 0x80 upwards without looking at them.
  if (!is_valid_utf8(text)) return std::nullopt;
  return Parser(text).document();
}

// Scans to the end instead of stopping at the first match, so the last of several equal keys wins.
// The pointer refers into the object's own vector, as without_member requires.
const Member* find_member(const Node& object, std::string_view key) {
  const Member* found = nullptr;
  for (const Member& member : object.members) {
    if (member.key == key) found = &member;
  }
  return found;
}

std::string json_string(std::string_view key) {
  std::string out = "\"";
  for (const char c : key) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[(c >> 4) & 0xF];
      out += hex[c & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string_view bool_text(bool value) { return value ? "true" : "false"; }

// Swaps the bytes [begin, end) for `with`: equal offsets insert, an empty `with` deletes.
std::string replaced(std::string_view text, std::size_t begin, std::size_t end, std::string_view with) {
  std::string out(text.substr(0, begin));
  out += with;
  out += text.substr(end);
  return out;
}

// A new member goes after the object's last one (or just inside an empty
// object), so removing it later gives back the very same bytes.
std::string with_member(std::string_view text, const Node& object, std::string_view key, std::string_view value) {
  std::string member;
  if (!object.members.empty()) member += ',';
  member += json_string(key);
  member += ':';
  member += value;
  // In {"a":1} the new member goes in at offset 6, right after the value, and any space before the
  // closing brace stays behind it. In an empty object it goes in at the offset after the opening
  // brace.
  const std::size_t at = object.members.empty() ? object.begin + 1 : object.members.back().value.end;
  return replaced(text, at, at, member);
}

std::string without_member(std::string_view text, const Node& object, const Member& member) {
  // The index comes from the address, so `member` must be an element of this object's vector and
  // not a copy.
  const std::size_t i = static_cast<std::size_t>(&member - object.members.data());
  // Cuts from the end of the value before, which takes the comma along: removing b from
  // {"a":1,"b":2} drops offsets 6 to 12 and leaves {"a":1}. A first member is instead cut up to
  // the next key, and a sole one has no comma to take.
  if (i > 0) return replaced(text, object.members[i - 1].value.end, member.value.end, "");
  if (object.members.size() > 1) return replaced(text, member.key_begin, object.members[1].key_begin, "");
  return replaced(text, member.key_begin, member.value.end, "");
}

// The object the keys before the last lead to; nothing when one is missing or
// no object.
const Node* parent_of(const Node& root, const std::vector<std::string>& keys) {
  if (root.kind != Node::Kind::Object || keys.empty()) return nullptr;
  const Node* node = &root;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    const Member* member = find_member(*node, keys[i]);
    if (member == nullptr || member->value.kind != Node::Kind::Object) return nullptr;
    node = &member->value;
  }
  return node;
}

// Overwrites a value of whatever type the member holds, so "yes" becomes false as well.
std::string set_in(std::string_view text, const Node& parent, std::string_view key, bool value) {
  if (const Member* member = find_member(parent, key)) {
    return replaced(text, member->value.begin, member->value.end, bool_text(value));
  }
  return with_member(text, parent, key, bool_text(value));
}

}  // namespace

std::optional<std::optional<bool>> json_bool_at(std::string_view text, const std::vector<std::string>& keys) {
  const std::optional<Node> root = parse(text);
  if (!root) return std::nullopt;
  const Node* parent = parent_of(*root, keys);
  // Wrapped on purpose: a bare nullopt here would set the outer optional to nothing and report
  // valid text as invalid.
  if (parent == nullptr) return std::optional<bool>();
  const Member* member = find_member(*parent, keys.back());
  if (member == nullptr) return std::optional<bool>();
  if (member->value.kind == Node::Kind::True) return std::optional<bool>(true);
  if (member->value.kind == Node::Kind::False) return std::optional<bool>(false);
  return std::optional<bool>();
}

std::optional<std::string> json_set_bool(std::string_view text, const std::vector<std::string>& keys, bool value) {
  const std::optional<Node> root = parse(text);
  if (!root || root->kind != Node::Kind::Object || keys.empty()) return std::nullopt;
  const Node* node = &*root;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Member* member = find_member(*node, keys[i]);
    // Comes before the test for a missing member because set_in handles both cases, replacing a
    // value or adding the member.
    if (i + 1 == keys.size()) return set_in(text, *node, keys[i], value);
    if (member == nullptr) {
      // The missing objects are added as one member holding the rest.
      std::string nested(bool_text(value));
      // Wraps from the inside out. For keys a, b, c with a missing, false becomes {"c":false},
      // then {"b":{"c":false}}, which is then added under a.
      for (std::size_t k = keys.size() - 1; k > i; --k) {
        std::string wrapped = "{";
        wrapped += json_string(keys[k]);
        wrapped += ':';
        wrapped += nested;
        wrapped += '}';
        nested = std::move(wrapped);
      }
      return with_member(text, *node, keys[i], nested);
    }
    if (member->value.kind != Node::Kind::Object) return std::nullopt;
    node = &member->value;
  }
  return std::nullopt;
}

std::optional<std::string> json_restore_bool(std::string_view text, const std::vector<std::string>& keys,
                                             std::optional<bool> previous) {
  const std::optional<Node> root = parse(text);
  if (!root) return std::nullopt;
  const Node* parent = parent_of(*root, keys);
  if (parent == nullptr) return std::nullopt;
  if (previous) return set_in(text, *parent, keys.back(), *previous);

  // Stays as it was when the member is already gone; the pruning below still runs.
  std::string out(text);
  if (const Member* member = find_member(*parent, keys.back())) out = without_member(text, *parent, *member);
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    // The last removal may have shifted the offsets, so the tree is built anew for each key.
    const std::optional<Node> now = parse(out);
    if (!now) return std::nullopt;
    const Member* member = find_member(*now, keys[i]);
    if (member != nullptr && member->value.kind == Node::Kind::Object && member->value.members.empty()) {
      out = without_member(out, *now, *member);
    }
  }
  return out;
}

}  // namespace tarvex::engine
