/*
 * Turns the JSON description of a simulated machine into a SimMachine and back, and offers the
 * look-ups that work on one in memory. Reading goes from strict JSON through Fields, which checks
 * each object's members, into read_machine; the first thing wrong throws BadMachine with the path
 * to it, and parse_machine returns that as an error. Writing uses the same name tables, so names
 * read and written agree. Registry keys keep their subkeys sorted by lower-case name, and the
 * binary searches in SimRegKey depend on that order. machine_lines gives a sorted text form for
 * comparing machines.
 */
#include "engine/sim/sim_machine.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/common/utf8.hpp"
#include "engine/json/strict_json.hpp"

namespace tarvex::engine {
namespace {

using json::Json;
using json::Value;

// Thrown only inside this file; machine_from_json turns it into an error text.
struct BadMachine : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn lets functions with a result, such as enum_from, end in a call to this without a
// return after it.
[[noreturn]] void bad(const std::string& where, const std::string& what) { throw BadMachine(where + ": " + what); }

// An object's members, each name at most once and from the allowed set.
class Fields {
 public:
  // Stores pointers into `value`, which must therefore outlive this object. Unknown and repeated
  // names are refused before any member is read, so a misspelt optional member is an error instead
  // of being silently skipped.
  Fields(const Value& value, std::string where, std::initializer_list<std::string_view> allowed)
      : where_(std::move(where)) {
    if (!value.is_object()) bad(where_, "expected an object");
    for (const auto& [name, member] : value.members) {
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) bad(where_, "unknown member \"" + name + "\"");
      // A plain scan is enough, since a repeat throws and the list can never grow longer than the
      // allowed set.
      for (const auto& [seen, _] : members_) {
        if (seen == name) bad(where_, "repeated member \"" + name + "\"");
      }
      members_.emplace_back(name, &member);
    }
  }

  // Gives nullptr for an absent member but a real pointer for one that is null; callers that treat
  // both alike test is_null themselves.
  const Value* find(std::string_view name) const {
    for (const auto& [seen, member] : members_) {
      if (seen == name) return member;
    }
    return nullptr;
  }
  const Value& require(std::string_view name) const {
    const Value* member = find(name);
    if (!member) bad(where_, "missing member \"" + std::string(name) + "\"");
    return *member;
  }
  // Builds the place named in error texts by adding to the parent's, for example "machine.cpu" and
  // then "machine.cpu.cores".
  std::string at(std::string_view name) const { return where_ + "." + std::string(name); }

  std::string text(std::string_view name) const { return as_text(require(name), at(name)); }
  // Null counts as absent, because machine_to_json writes null for a text or number that is not
  // there.
  std::optional<std::string> optional_text(std::string_view name) const {
    const Value* member = find(name);
    if (!member || member->is_null()) return std::nullopt;
    return as_text(*member, at(name));
  }
  // The fallback is for an absent member only; a null is passed on to as_bool like any other
  // value.
  bool flag(std::string_view name, bool fallback) const {
    const Value* member = find(name);
    if (!member) return fallback;
    const auto b = json::as_bool(*member);
    if (!b) bad(at(name), "expected true or false");
    return *b;
  }
  std::optional<std::uint64_t> optional_number(std::string_view name) const {
    const Value* member = find(name);
    if (!member || member->is_null()) return std::nullopt;
    return as_number(*member, at(name));
  }

  static std::string as_text(const Value& value, const std::string& where) {
    auto s = json::as_string(value);
    if (!s) bad(where, "expected a string");
    return *s;
  }
  static std::uint64_t as_number(const Value& value, const std::string& where) {
    const auto n = json::as_u64(value);
    if (!n) bad(where, "expected a whole number from 0 up");
    return *n;
  }

 private:
  std::string where_;
  std::vector<std::pair<std::string, const Value*>> members_;
};

// Compares the text exactly, case included. Taking the table by reference to an array lets the
// compiler work out N, so a table can grow without a count to update.
template <class Enum, std::size_t N>
Enum enum_from(const std::pair<Enum, const char*> (&table)[N], const std::string& text, const std::string& where) {
  for (const auto& [value, name] : table) {
    if (text == name) return value;
  }
  bad(where, "unknown value \"" + text + "\"");
}

// A value missing from its table comes out as "?", which enum_from would refuse on reading, so a
// new enumerator needs its table row before a machine using it can be written and read again.
template <class Enum, std::size_t N>
const char* enum_text(const std::pair<Enum, const char*> (&table)[N], Enum value) {
  for (const auto& [v, name] : table) {
    if (v == value) return name;
  }
  return "?";
}

// This table and those below serve both directions. Each value and each name must appear once, or
// a machine written out would not read back the same.
constexpr std::pair<SimServiceState, const char*> k_service_states[] = {
    {SimServiceState::Stopped, "stopped"},         {SimServiceState::StartPending, "start_pending"},
    {SimServiceState::StopPending, "stop_pending"}, {SimServiceState::Running, "running"},
    {SimServiceState::ContinuePending, "continue_pending"}, {SimServiceState::PausePending, "pause_pending"},
    {SimServiceState::Paused, "paused"},
};
constexpr std::pair<SimStartOutcome, const char*> k_start_outcomes[] = {
    {SimStartOutcome::Runs, "runs"},
    {SimStartOutcome::StopsAgain, "stops_again"},
    {SimStartOutcome::Hangs, "hangs"},
    {SimStartOutcome::Refuses, "refuses"},
};
constexpr std::pair<SimStopOutcome, const char*> k_stop_outcomes[] = {
    {SimStopOutcome::Stops, "stops"},
    {SimStopOutcome::Hangs, "hangs"},
    {SimStopOutcome::Refuses, "refuses"},
};
constexpr std::pair<PriorityClass, const char*> k_priorities[] = {
    {PriorityClass::Idle, "idle"}, {PriorityClass::BelowNormal, "below_normal"},
    {PriorityClass::Normal, "normal"}, {PriorityClass::AboveNormal, "above_normal"},
    {PriorityClass::High, "high"}, {PriorityClass::Realtime, "realtime"},
};
constexpr std::pair<DiskMedia, const char*> k_media[] = {
    {DiskMedia::SolidState, "solid_state"},
    {DiskMedia::HardDisk, "hard_disk"},
    {DiskMedia::Other, "other"},
};
// Types without a row here are still kept: they are read and written by their numeric code.
constexpr std::pair<std::uint32_t, const char*> k_reg_types[] = {
    {k_reg_none, "none"},
    {k_reg_sz, "sz"},
    {k_reg_expand_sz, "expand_sz"},
    {k_reg_binary, "binary"},
    {k_reg_dword, "dword"},
    {k_reg_dword_big_endian, "dword_big_endian"},
    {k_reg_link, "link"},
    {k_reg_multi_sz, "multi_sz"},
    {k_reg_qword, "qword"},
};

std::string hex_of(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // A plain char may be negative, and shifting it would then give an index outside `digits`. As
    // unsigned, the byte 0xEC gives 14 and 12, so "ec".
    const auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Takes digits of either case, while hex_of writes lower case. "0B" becomes 0 * 16 + 11, the
// single byte 11.
std::string bytes_of_hex(const std::string& hex, const std::string& where) {
  // Checked before the loop, which takes two digits at a time and counts on each pair being whole.
  if (hex.size() % 2 != 0) bad(where, "odd number of hexadecimal digits");
  const auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    bad(where, "not a hexadecimal digit");
  };
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) out.push_back(static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  return out;
}

// Lowest byte first: 0x12345678 with a count of 4 gives 78 56 34 12. Bits beyond `count` bytes are
// dropped, so callers check the range first.
std::string le_bytes(std::uint64_t value, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// The reverse of le_bytes. It starts at the last byte, the highest, and shifts left for each one
// before it. More than 8 bytes would push the high ones out, so callers pass 4 or 8.
std::uint64_t le_value(std::string_view bytes) {
  std::uint64_t value = 0;
  // The test looks at i before lowering it, so the loop ends after index 0 although an unsigned i
  // can never be negative.
  for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

std::string multi_sz_bytes(const std::vector<std::string>& strings) {
  std::string out;
  for (const std::string& s : strings) out += utf16le_with_nul(s);
  // The list ends with a two-byte zero of its own after the last string; an empty list is that
  // zero alone.
  out += std::string(2, '\0');
  return out;
}

// Splits the decoded text at each zero character and keeps empty pieces, so it does not judge
// whether the bytes were well formed. reg_data_to_json finds that out by encoding the result
// again.
std::vector<std::string> multi_sz_strings(std::string_view bytes) {
  const std::string text = decode_utf16le(bytes);
  std::vector<std::string> out;
  // Without this, the loop would turn an empty text into a list holding one empty string.
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nul = text.find('\0', start);
    out.push_back(text.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  return out;
}

// Accepts two short forms, a bare string for sz and a bare number for dword, and otherwise an
// object with a type and one form of data. The number 5 becomes the bytes 05 00 00 00.
RegData reg_data_from_json(const Value& value, const std::string& where) {
  if (value.kind == Value::Kind::String) return RegData{k_reg_sz, utf16le_with_nul(value.text)};
  if (value.kind == Value::Kind::Unsigned) {
    if (value.unsigned_ > 0xFFFFFFFFu) bad(where, "a DWORD must be below 2^32");
    return RegData{k_reg_dword, le_bytes(value.unsigned_, 4)};
  }
  // Whatever is neither a string nor an unsigned number ends up here, and Fields refuses it unless
  // it is an object.
  const Fields f(value, where, {"type", "hex", "text", "strings", "value"});
  const Value& type_value = f.require("type");
  std::uint32_t type = 0;
  if (type_value.kind == Value::Kind::String) {
    bool known = false;
    for (const auto& [code, name] : k_reg_types) {
      if (type_value.text == name) type = code, known = true;
    }
    if (!known) bad(f.at("type"), "unknown registry type \"" + type_value.text + "\"");
  } else {
    // A numeric code is taken without looking it up, so data of a type that has no name here can
    // still be described.
    const auto code = json::as_u32(type_value);
    if (!code) bad(f.at("type"), "expected a type name or code");
    type = *code;
  }
  // Counts presence, not content: a form given as null still counts as one and then fails when it
  // is read.
  const int forms = (f.find("hex") ? 1 : 0) + (f.find("text") ? 1 : 0) + (f.find("strings") ? 1 : 0) +
                    (f.find("value") ? 1 : 0);
  if (forms != 1) bad(where, "give exactly one of \"hex\", \"text\", \"strings\", \"value\"");
  // Goes with any type and has no length check, so it can also describe data that does not fit its
  // type, such as a dword of three bytes.
  if (f.find("hex")) return RegData{type, bytes_of_hex(f.text("hex"), f.at("hex"))};
  if (f.find("text")) {
    if (type != k_reg_sz && type != k_reg_expand_sz) bad(where, "\"text\" is for sz and expand_sz");
    return RegData{type, utf16le_with_nul(f.text("text"))};
  }
  if (f.find("strings")) {
    if (type != k_reg_multi_sz) bad(where, "\"strings\" is for multi_sz");
    const auto strings = json::as_string_list(f.require("strings"));
    if (!strings) bad(f.at("strings"), "expected a list of strings");
    return RegData{type, multi_sz_bytes(*strings)};
  }
  const std::uint64_t number = Fields::as_number(f.require("value"), f.at("value"));
  // Comes before the 2^32 check because a qword may use all 64 bits.
  if (type == k_reg_qword) return RegData{type, le_bytes(number, 8)};
  if (number > 0xFFFFFFFFu) bad(f.at("value"), "must be below 2^32");
  if (type == k_reg_dword) return RegData{type, le_bytes(number, 4)};
  if (type == k_reg_dword_big_endian) {
    std::string bytes = le_bytes(number, 4);
    // The high byte goes first for this type: 1 is 01 00 00 00 from le_bytes and 00 00 00 01 once
    // reversed.
    std::reverse(bytes.begin(), bytes.end());
    return RegData{type, bytes};
  }
  bad(where, "\"value\" is for dword, dword_big_endian and qword");
}

// Gives nullptr for a code without a name, and callers then show the number.
const char* reg_type_name(std::uint32_t type) {
  for (const auto& [code, name] : k_reg_types) {
    if (code == type) return name;
  }
  return nullptr;
}

// Picks the most readable form that reg_data_from_json turns back into exactly the same bytes, and
// falls back to hex when none does. Writing a machine and reading it again therefore keeps
// malformed registry data as it was.
Json reg_data_to_json(const RegData& data) {
  const std::string text = decode_utf16le(data.bytes);
  // Decoding may lose something, so the text is trusted only if encoding it gives the same bytes.
  // Data with an odd number of bytes can never pass, since UTF-16 text always has an even number.
  const bool canonical_text = utf16le_with_nul(text) == data.bytes;
  if (data.type == k_reg_sz && canonical_text) return text;
  // The size check matters because a dword of another length would come back as four bytes.
  if (data.type == k_reg_dword && data.bytes.size() == 4) return le_value(data.bytes);
  Json out = Json::object();
  const char* name = reg_type_name(data.type);
  if (name) {
    out["type"] = name;
  } else {
    out["type"] = data.type;
  }
  if (data.type == k_reg_expand_sz && canonical_text) {
    // Text of this type needs the object form, as a bare string would be read back as sz.
    out["text"] = text;
  } else if (data.type == k_reg_multi_sz && multi_sz_bytes(multi_sz_strings(data.bytes)) == data.bytes) {
    out["strings"] = multi_sz_strings(data.bytes);
  } else if (data.type == k_reg_qword && data.bytes.size() == 8) {
    out["value"] = le_value(data.bytes);
  } else if (data.type == k_reg_dword_big_endian && data.bytes.size() == 4) {
    std::string reversed = data.bytes;
    std::reverse(reversed.begin(), reversed.end());
    out["value"] = le_value(reversed);
  } else {
    // Also reached by a known type whose bytes failed its check above, so the type's name stays
    // beside the raw bytes.
    out["hex"] = hex_of(data.bytes);
  }
  return out;
}

bool canonical_sz(const RegData& data) { return utf16le_with_nul(decode_utf16le(data.bytes)) == data.bytes; }

std::string reg_data_line(const RegData& data) {
  const std::optional<RegValue> decoded = decode_reg_data(data.type, data.bytes);
  const char* name = reg_type_name(data.type);
  std::string type = name ? name : "type " + std::to_string(data.type);
  if (decoded && decoded->is_dword()) return type + " " + std::to_string(decoded->as_dword());
  // Text is shown only when it stands for the exact bytes. Otherwise two values with different
  // bytes could give the same line and look equal.
  if (decoded && canonical_sz(data)) return type + " \"" + decoded->as_sz() + "\"";
  return type + " hex " + hex_of(data.bytes);
}

// A key of a hive being read. Its children are found by their lower-case
// names through an index and put in order once, when the hive is read, so a
// key with many siblings costs one look-up rather than an insert that moves
// every later sibling.
struct KeyDraft {
  SimRegKey key;  // name and values; its subkeys come from `children`
  std::string lower;
  // Places rather than pointers, because the drafts move in memory as their vector grows.
  std::vector<std::size_t> children;  // places in the drafts, in the order read
  std::unordered_map<std::string, std::size_t> child_by_lower;
};

// Reads the hive's key paths into `root`, which holds nothing yet.
void read_registry_hive(const Value& value, SimRegKey& root, const std::string& where) {
  if (!value.is_object()) bad(where, "expected an object of key paths");
  std::vector<KeyDraft> drafts(1);  // the root first; each key after its parent
  for (const auto& [path, values] : value.members) {
    const std::string at = where + "[\"" + path + "\"]";
    const auto parts = split_reg_path(path);
    if (!parts) bad(at, "invalid key path");
    // Place 0 is the root. An empty path splits into no parts, so its values go to the root
    // itself.
    std::size_t key = 0;
    for (const std::string_view part : *parts) {
      std::string name = sanitize_utf8(part);
      std::string lower = ascii_lower(name);
      // The number offered for a new child is the place the push_back below will give it. With
      // only the root present, the path "A\B" puts A at 1 and B at 2. If the name is known in any
      // ASCII case, the existing child is used and keeps its first spelling.
      const auto [found, added] = drafts[key].child_by_lower.try_emplace(lower, drafts.size());
      // Read out before the push_back, which may move the draft that owns the map.
      const std::size_t child = found->second;
      if (added) {
        drafts[key].children.push_back(child);
        KeyDraft draft;
        draft.key.name = std::move(name);
        draft.lower = std::move(lower);
        drafts.push_back(std::move(draft));
      }
      key = child;
    }
    if (!values.is_object()) bad(at, "expected an object of values");
    // This reference is taken once the whole path is walked; no draft is added while it is in use,
    // so it stays valid.
    std::map<std::string, SimRegEntry>& entries = drafts[key].key.values;
    for (const auto& [name, data] : values.members) {
      const std::string lower = ascii_lower(name);
      // Two spellings of one key path lead to the same draft, so this also catches a value
      // repeated between them.
      if (entries.count(lower)) bad(at, "repeated value \"" + name + "\"");
      // The map key is in lower case for look-ups, while the entry keeps the name as written for
      // output.
      entries.emplace(lower, SimRegEntry{name, reg_data_from_json(data, at + "[\"" + name + "\"]")});
    }
  }
  // Children come after their parent, so going backwards finds each key whole
  // before its parent takes it.
  for (std::size_t place = drafts.size(); place-- > 0;) {
    KeyDraft& draft = drafts[place];
    // find_subkey searches by halves and needs this order by lower-case name: "b" and "A" become
    // "A", "b".
    std::sort(draft.children.begin(), draft.children.end(),
              [&](std::size_t a, std::size_t b) { return drafts[a].lower < drafts[b].lower; });
    draft.key.subkeys.reserve(draft.children.size());
    for (const std::size_t child : draft.children) draft.key.subkeys.push_back(std::move(drafts[child].key));
  }
  // Place 0 is finished last, so by now the whole tree hangs below it. The name of `root` is left
  // alone.
  root.subkeys = std::move(drafts[0].key.subkeys);
  root.values = std::move(drafts[0].key.values);
}

// Writes a key only if it has values or has no subkeys. A key that merely leads to others is left
// out, since reading their longer paths creates it again; an empty key must be written or it would
// be lost.
void write_registry_hive(const SimRegKey& key, const std::string& path, Json& out) {
  if (!key.values.empty() || (key.subkeys.empty() && !path.empty())) {
    Json values = Json::object();
    for (const auto& [_, entry] : key.values) values[entry.name] = reg_data_to_json(entry.data);
    out[path] = std::move(values);
  }
  // The root adds no name and no backslash, because split_reg_path refuses a path that starts with
  // one.
  for (const SimRegKey& sub : key.subkeys) write_registry_hive(sub, path.empty() ? sub.name : path + "\\" + sub.name, out);
}

// An empty root also gets a line here, unlike in write_registry_hive. A key with subkeys but no
// values shows only through the paths below it.
void registry_lines(const SimRegKey& key, const std::string& path, std::vector<std::string>& out) {
  if (key.values.empty() && key.subkeys.empty()) out.push_back(path + " (empty key)");
  for (const auto& [_, entry] : key.values) out.push_back(path + " | " + entry.name + " = " + reg_data_line(entry.data));
  for (const SimRegKey& sub : key.subkeys) registry_lines(sub, path + "\\" + sub.name, out);
}

std::string optional_number_text(const std::optional<std::uint64_t>& n) { return n ? std::to_string(*n) : "none"; }

// An optional whole number of at most `max`; 0 when absent.
std::uint16_t small_number(const Fields& f, std::string_view name, std::uint64_t max) {
  // Null gives 0 as well. The cast below keeps the whole number as long as `max` is at most
  // 0xFFFF, which holds for the callers here.
  const auto n = f.optional_number(name).value_or(0);
  if (n > max) bad(f.at(name), "must be at most " + std::to_string(max));
  return static_cast<std::uint16_t>(n);
}

// Four hexadecimal digits ("0B05"); 0 when absent.
std::uint16_t hex16(const Fields& f, std::string_view name) {
  const auto text = f.optional_text(name);
  if (!text) return 0;
  // Exactly four digits guarantee the two bytes used below.
  if (text->size() != 4) bad(f.at(name), "expected four hexadecimal digits");
  const std::string bytes = bytes_of_hex(*text, f.at(name));
  // The first two digits are the high byte: "0B05" gives 11 * 256 + 5 = 2821.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
}

std::string hex16_text(std::uint16_t value) {
  // Four digits and the closing zero; a 16-bit value never needs more.
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

// Fills a machine from the root object. Optional members that are absent mostly leave what
// SimMachine starts with, and the first error ends the whole read, so no half-filled machine is
// returned.
SimMachine read_machine(const Value& root) {
  const Fields f(root, "machine",
                 {"elevated", "self_pid", "cpu", "memory_mb", "battery", "disks", "power", "services", "tasks",
                  "windows_folder", "processes", "hid", "smbios", "registry", "data_protection_key"});
  SimMachine m;
  m.elevated = f.flag("elevated", true);
  if (const auto pid = f.optional_number("self_pid")) {
    // Checked before the cast, which would quietly drop the high bits.
    if (*pid > 0xFFFFFFFFu) bad(f.at("self_pid"), "must be below 2^32");
    m.self_pid = static_cast<std::uint32_t>(*pid);
  }
  // No cpu at all differs from an empty cpu object: the first leaves m.cpu unset, the second sets
  // it with four missing fields.
  if (const Value* cpu = f.find("cpu"); cpu && !cpu->is_null()) {
    const Fields c(*cpu, f.at("cpu"), {"name", "manufacturer", "cores", "logical_processors"});
    m.cpu = SimCpu{c.optional_text("name"), c.optional_text("manufacturer"), c.optional_number("cores"),
                   c.optional_number("logical_processors")};
  }
  m.memory_mb = f.optional_number("memory_mb");
  m.battery = f.flag("battery", false);
  if (const auto key = f.optional_text("data_protection_key")) {
    // Stricter than bytes_of_hex, which would also take capitals and other lengths. The text is
    // stored as given and not turned into bytes.
    if (key->size() != 64 || key->find_first_not_of("0123456789abcdef") != std::string::npos) {
      bad(f.at("data_protection_key"), "must be 64 lower-case hexadecimal digits");
    }
    m.data_protection_key = *key;
  }

  // What each list holds so far, so a repeat costs one look-up however long
  // the list; names and paths compare without regard to ASCII case, as the
  // machine's own look-ups do.
  std::unordered_set<std::string> scheme_guids;
  std::unordered_set<std::string> service_names;
  std::unordered_set<std::string> task_paths;
  std::unordered_set<std::uint32_t> pids;
  // Runs `each` on every item with its place, such as "machine.disks[0]". An absent list is left
  // empty, but null is refused because it is not an array.
  const auto list = [&](std::string_view name, auto each) {
    const Value* items = f.find(name);
    if (!items) return;
    if (!items->is_array()) bad(f.at(name), "expected a list");
    for (std::size_t i = 0; i < items->items.size(); ++i) each(items->items[i], f.at(name) + "[" + std::to_string(i) + "]");
  };
  list("disks", [&](const Value& v, const std::string& at) {
    const Fields d(v, at, {"name", "media"});
    const auto media = d.optional_text("media");
    m.disks.push_back(DiskInfo{d.text("name"), media ? enum_from(k_media, *media, d.at("media")) : DiskMedia::Other});
  });
  if (const Value* power = f.find("power")) {
    const Fields p(*power, f.at("power"), {"active", "schemes", "next_serial"});
    if (const Value* schemes = p.find("schemes")) {
      if (!schemes->is_array()) bad(p.at("schemes"), "expected a list");
      for (std::size_t i = 0; i < schemes->items.size(); ++i) {
        const Fields s(schemes->items[i], p.at("schemes") + "[" + std::to_string(i) + "]", {"guid", "name"});
        const auto guid = parse_guid(s.text("guid"));
        if (!guid) bad(s.at("guid"), "not a GUID");
        // The GUID is put in one standard spelling first, so two spellings of the same one count
        // as a repeat. find_scheme relies on this, as it compares the stored text exactly.
        if (!scheme_guids.insert(guid_text(*guid)).second) bad(s.at("guid"), "repeated scheme");
        m.power_schemes.push_back(SimPowerScheme{guid_text(*guid), s.optional_text("name")});
      }
    }
    // The active scheme is not looked up among the schemes, so it may name one that the list does
    // not hold.
    if (const auto active = p.optional_text("active")) {
      const auto guid = parse_guid(*active);
      if (!guid) bad(p.at("active"), "not a GUID");
      m.active_scheme = guid_text(*guid);
    }
    if (const auto serial = p.optional_number("next_serial")) m.next_scheme_serial = *serial;
  }
  list("services", [&](const Value& v, const std::string& at) {
    const Fields s(v, at, {"name", "state", "start", "stop"});
    SimService service;
    service.name = s.text("name");
    // find_service ignores ASCII case and returns the first match, so a second spelling of a name
    // could never be reached.
    if (!service_names.insert(ascii_lower(service.name)).second) bad(at, "repeated service \"" + service.name + "\"");
    // A state or outcome that is absent keeps what a new SimService starts with.
    if (const auto state = s.optional_text("state")) service.state = enum_from(k_service_states, *state, s.at("state"));
    if (const auto start = s.optional_text("start")) service.on_start = enum_from(k_start_outcomes, *start, s.at("start"));
    if (const auto stop = s.optional_text("stop")) service.on_stop = enum_from(k_stop_outcomes, *stop, s.at("stop"));
    m.services.push_back(std::move(service));
  });
  list("tasks", [&](const Value& v, const std::string& at) {
    const Fields t(v, at, {"path", "enabled"});
    SimTask task{t.text("path"), t.flag("enabled", true)};
    if (!task_paths.insert(ascii_lower(task.path)).second) bad(at, "repeated task \"" + task.path + "\"");
    m.tasks.push_back(std::move(task));
  });
  if (const auto folder = f.optional_text("windows_folder")) m.windows_folder = *folder;
  list("processes", [&](const Value& v, const std::string& at) {
    const Fields p(v, at, {"pid", "exe", "priority", "affinity", "protected", "user", "image", "created"});
    SimProcess process;
    const std::uint64_t pid = Fields::as_number(p.require("pid"), p.at("pid"));
    // Must come before the cast: 4294967297 would turn into pid 1 and could clash with a real one.
    if (pid > 0xFFFFFFFFu) bad(p.at("pid"), "must be below 2^32");
    process.pid = static_cast<std::uint32_t>(pid);
    if (!pids.insert(process.pid).second) bad(at, "repeated pid");
    process.exe = p.text("exe");
    if (const auto priority = p.optional_text("priority")) process.priority = enum_from(k_priorities, *priority, p.at("priority"));
    // Absent and null both become 0, so the two cannot be told apart from a written 0 later.
    process.affinity = p.optional_number("affinity").value_or(0);
    process.is_protected = p.flag("protected", false);
    process.user = p.flag("user", false);
    process.image = p.optional_text("image").value_or("");
    process.created = p.optional_number("created").value_or(0);
    m.processes.push_back(std::move(process));
  });
  // Pids are unique by now, so the result is the same whatever order the document lists the
  // processes in.
  std::sort(m.processes.begin(), m.processes.end(), [](const SimProcess& a, const SimProcess& b) { return a.pid < b.pid; });
  list("hid", [&](const Value& v, const std::string& at) {
    const Fields h(v, at,
                   {"path", "product", "vendor_id", "product_id", "usage_page", "usage", "input_report_length",
                    "output_report_length", "opens", "controller"});
    SimHidInterface i;
    i.path = h.text("path");
    i.product = h.optional_text("product").value_or("");
    i.vendor_id = hex16(h, "vendor_id");
    i.product_id = hex16(h, "product_id");
    i.usage_page = hex16(h, "usage_page");
    i.usage = hex16(h, "usage");
    i.input_report_length = small_number(h, "input_report_length", 0xFFFF);
    i.output_report_length = small_number(h, "output_report_length", 0xFFFF);
    i.opens = h.flag("opens", true);
    // An empty controller object still makes a controller, one that answers with no name and zero
    // counts. Absent or null leaves the interface without one.
    if (const Value* controller = h.find("controller"); controller && !controller->is_null()) {
      const Fields c(*controller, h.at("controller"), {"silent", "firmware", "argb", "rgb"});
      i.controller = SimController{c.flag("silent", false), c.optional_text("firmware").value_or(""),
                                   static_cast<std::uint8_t>(small_number(c, "argb", 0xFF)),
                                   static_cast<std::uint8_t>(small_number(c, "rgb", 0xFF))};
    }
    m.hid.push_back(std::move(i));
  });
  // Kept as raw bytes and not examined; hex_of turns them back into digits for output.
  if (const auto smbios = f.optional_text("smbios")) m.smbios = bytes_of_hex(*smbios, f.at("smbios"));
  if (const Value* registry = f.find("registry")) {
    const Fields r(*registry, f.at("registry"), {"HKCU", "HKLM"});
    // Either hive may be absent and then stays empty. Both are still unfilled here, as
    // read_registry_hive requires.
    if (const Value* hkcu = r.find("HKCU")) read_registry_hive(*hkcu, m.hkcu, r.at("HKCU"));
    if (const Value* hklm = r.find("HKLM")) read_registry_hive(*hklm, m.hklm, r.at("HKLM"));
  }
  return m;
}

}  // namespace

// Searches by halves, ignoring ASCII case, and returns nullptr if there is no such subkey. The
// pointer leads into the vector, so adding or removing a sibling can make it invalid.
const SimRegKey* SimRegKey::find_subkey(std::string_view name) const {
  const std::string lower = ascii_lower(name);
  const auto it = std::lower_bound(subkeys.begin(), subkeys.end(), lower,
                                   [](const SimRegKey& k, const std::string& n) { return ascii_lower(k.name) < n; });
  // lower_bound gives the first name not below the wanted one, which may be a different name or
  // the end, so equality is tested separately.
  return it != subkeys.end() && ascii_lower(it->name) == lower ? &*it : nullptr;
}

SimRegKey* SimRegKey::find_subkey(std::string_view name) {
  // Removing const is sound because this overload is called on an object that is not const.
  return const_cast<SimRegKey*>(static_cast<const SimRegKey*>(this)->find_subkey(name));
}

// Returns the existing subkey in its own spelling or adds an empty one. The reference holds until
// another subkey is added to or removed from the same parent.
SimRegKey& SimRegKey::subkey_or_create(std::string_view name) {
  const std::string lower = ascii_lower(name);
  const auto it = std::lower_bound(subkeys.begin(), subkeys.end(), lower,
                                   [](const SimRegKey& k, const std::string& n) { return ascii_lower(k.name) < n; });
  if (it != subkeys.end() && ascii_lower(it->name) == lower) return *it;
  SimRegKey key;
  key.name = sanitize_utf8(name);
  // Inserting at the place the search found keeps the subkeys in order without sorting again.
  return *subkeys.insert(it, std::move(key));
}

bool SimRegKey::remove_subkey(std::string_view name) {
  const SimRegKey* key = find_subkey(name);
  if (!key) return false;
  // The pointer's distance from the start of the vector is its index. Erasing the key also drops
  // everything below it.
  subkeys.erase(subkeys.begin() + (key - subkeys.data()));
  return true;
}

// An empty path gives an empty list, meaning the root, while nothing at all means the path is
// invalid. The parts are views into `path` and must not outlive its characters.
std::optional<std::vector<std::string_view>> split_reg_path(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('\\', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // An empty part comes from a backslash at the start, at the end or doubled, so "A\" is refused
    // while "A\B" gives two parts.
    if (part.empty()) return std::nullopt;
    parts.push_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Gives nullptr both for an invalid path and for a key that does not exist; an empty path gives
// the hive's root.
const SimRegKey* SimMachine::find_key(Hive hive, std::string_view path) const {
  const auto parts = split_reg_path(path);
  if (!parts) return nullptr;
  const SimRegKey* key = &root(hive);
  for (const std::string_view part : *parts) {
    key = key->find_subkey(part);
    if (!key) return nullptr;
  }
  return key;
}

SimRegKey* SimMachine::find_key(Hive hive, std::string_view path) {
  return const_cast<SimRegKey*>(static_cast<const SimMachine*>(this)->find_key(hive, path));
}

SimRegKey* SimMachine::create_key(Hive hive, std::string_view path) {
  const auto parts = split_reg_path(path);
  // The whole path is checked before anything is created, so a bad one leaves no partial keys
  // behind.
  if (!parts) return nullptr;
  SimRegKey* key = &root(hive);
  // Each step adds only to the subkeys of the key it stands on, so the pointers taken on the way
  // down are not disturbed.
  for (const std::string_view part : *parts) key = &key->subkey_or_create(part);
  return key;
}

// Like the three look-ups below, this returns a pointer into the machine's own list, which holds
// until that list changes size or order.
SimService* SimMachine::find_service(std::string_view name) {
  for (SimService& s : services) {
    if (iequals_ascii(s.name, name)) return &s;
  }
  return nullptr;
}

SimTask* SimMachine::find_task(std::string_view path) {
  for (SimTask& t : tasks) {
    if (iequals_ascii(t.path, path)) return &t;
  }
  return nullptr;
}

// Compares the text as it stands, so `guid` must be spelt the way guid_text writes it.
SimPowerScheme* SimMachine::find_scheme(std::string_view guid) {
  for (SimPowerScheme& s : power_schemes) {
    if (s.guid == guid) return &s;
  }
  return nullptr;
}

SimProcess* SimMachine::find_process(std::uint32_t pid) {
  for (SimProcess& p : processes) {
    if (p.pid == pid) return &p;
  }
  return nullptr;
}

// Catches every std::exception and not just BadMachine, so an error thrown by a library during
// reading also becomes a text.
Result<SimMachine> parse_machine(std::string_view text) {
  try {
    const std::optional<Value> root = json::parse_strict(text);
    if (!root) return Error{"machine: not strict JSON"};
    return read_machine(*root);
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
}

// For callers that need no reason: the error text of parse_machine is dropped.
std::optional<SimMachine> machine_from_json(std::string_view text) {
  Result<SimMachine> machine = parse_machine(text);
  if (!machine) return std::nullopt;
  return std::move(machine).value();
}

// Writes the members that read_machine accepts. A new member must be added to both and to the list
// of allowed names, or the output would be refused on reading.
std::string machine_to_json(const SimMachine& m) {
  Json out = Json::object();
  out["elevated"] = m.elevated;
  out["self_pid"] = m.self_pid;
  if (m.cpu) {
    Json cpu = Json::object();
    // An empty Json is null, which the optional readers take as absent, so a missing field
    // survives the round trip.
    cpu["name"] = m.cpu->name ? Json(*m.cpu->name) : Json();
    cpu["manufacturer"] = m.cpu->manufacturer ? Json(*m.cpu->manufacturer) : Json();
    cpu["cores"] = m.cpu->cores ? Json(*m.cpu->cores) : Json();
    cpu["logical_processors"] = m.cpu->logical_processors ? Json(*m.cpu->logical_processors) : Json();
    out["cpu"] = std::move(cpu);
  } else {
    out["cpu"] = nullptr;
  }
  out["memory_mb"] = m.memory_mb ? Json(*m.memory_mb) : Json();
  out["battery"] = m.battery;
  out["disks"] = Json::array();
  // Braces holding pairs that each start with a string make a JSON object, not a list of lists.
  for (const DiskInfo& d : m.disks) out["disks"].push_back(Json{{"name", d.name}, {"media", enum_text(k_media, d.media)}});
  Json power = Json::object();
  power["active"] = m.active_scheme ? Json(*m.active_scheme) : Json();
  power["schemes"] = Json::array();
  for (const SimPowerScheme& s : m.power_schemes) {
    power["schemes"].push_back(Json{{"guid", s.guid}, {"name", s.name ? Json(*s.name) : Json()}});
  }
  power["next_serial"] = m.next_scheme_serial;
  out["power"] = std::move(power);
  out["services"] = Json::array();
  for (const SimService& s : m.services) {
    out["services"].push_back(Json{{"name", s.name},
                                   {"state", enum_text(k_service_states, s.state)},
                                   {"start", enum_text(k_start_outcomes, s.on_start)},
                                   {"stop", enum_text(k_stop_outcomes, s.on_stop)}});
  }
  out["tasks"] = Json::array();
  for (const SimTask& t : m.tasks) out["tasks"].push_back(Json{{"path", t.path}, {"enabled", t.enabled}});
  out["windows_folder"] = m.windows_folder;
  out["processes"] = Json::array();
  for (const SimProcess& p : m.processes) {
    out["processes"].push_back(Json{{"pid", p.pid},
                                    {"exe", p.exe},
                                    {"priority", enum_text(k_priorities, p.priority)},
                                    {"affinity", p.affinity},
                                    {"protected", p.is_protected},
                                    {"user", p.user},
                                    {"image", p.image},
                                    {"created", p.created}});
  }
  out["hid"] = Json::array();
  for (const SimHidInterface& i : m.hid) {
    Json item{{"path", i.path},
              {"product", i.product},
              {"vendor_id", hex16_text(i.vendor_id)},
              {"product_id", hex16_text(i.product_id)},
              {"usage_page", hex16_text(i.usage_page)},
              {"usage", hex16_text(i.usage)},
              {"input_report_length", i.input_report_length},
              {"output_report_length", i.output_report_length},
              {"opens", i.opens}};
    // Left out rather than written as null; read_machine treats the two alike.
    if (i.controller) {
      item["controller"] = Json{{"silent", i.controller->silent},
                                {"firmware", i.controller->firmware},
                                {"argb", i.controller->argb},
                                {"rgb", i.controller->rgb}};
    }
    out["hid"].push_back(std::move(item));
  }
  out["smbios"] = m.smbios ? Json(hex_of(*m.smbios)) : Json();
  Json registry = Json::object();
  registry["HKCU"] = Json::object();
  registry["HKLM"] = Json::object();
  // The empty path marks the root, so the key names start without a backslash and without the
  // hive's name.
  write_registry_hive(m.hkcu, "", registry["HKCU"]);
  write_registry_hive(m.hklm, "", registry["HKLM"]);
  out["registry"] = std::move(registry);
  if (!m.data_protection_key.empty()) out["data_protection_key"] = m.data_protection_key;
  // Indents by two and leaves other alphabets as UTF-8. Text that is not valid UTF-8 gets
  // replacement characters where dump would otherwise throw, so such text does not read back
  // unchanged.
  return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Each fact becomes a line of its own, so comparing two lists shows what differs. The serial for
// the next power scheme has no line, so a change in it does not show.
std::vector<std::string> machine_lines(const SimMachine& m) {
  std::vector<std::string> out;
  out.push_back(std::string("elevated ") + (m.elevated ? "true" : "false"));
  out.push_back("self_pid " + std::to_string(m.self_pid));
  if (m.cpu) {
    out.push_back("cpu name " + m.cpu->name.value_or("none") + ", manufacturer " + m.cpu->manufacturer.value_or("none") +
                  ", cores " + optional_number_text(m.cpu->cores) + ", logical processors " +
                  optional_number_text(m.cpu->logical_processors));
  } else {
    out.push_back("cpu not reported by WMI");
  }
  out.push_back("memory_mb " + optional_number_text(m.memory_mb));
  out.push_back(std::string("battery ") + (m.battery ? "true" : "false"));
  // Tells only that a key is set, so machines with different keys give the same line.
  if (!m.data_protection_key.empty()) out.push_back("data protection key set");
  for (const DiskInfo& d : m.disks) out.push_back("disk " + d.name + " " + enum_text(k_media, d.media));
  out.push_back("power active " + m.active_scheme.value_or("none"));
  for (const SimPowerScheme& s : m.power_schemes) {
    out.push_back("power scheme " + s.guid + " " + (s.name ? "\"" + *s.name + "\"" : "(name unreadable)"));
  }
  for (const SimService& s : m.services) {
    out.push_back("service " + s.name + " " + service_state_text(s.state) + ", start " + enum_text(k_start_outcomes, s.on_start) +
                  ", stop " + enum_text(k_stop_outcomes, s.on_stop));
  }
  for (const SimTask& t : m.tasks) out.push_back("task " + t.path + (t.enabled ? " enabled" : " disabled"));
  out.push_back("windows folder " + m.windows_folder);
  for (const SimProcess& p : m.processes) {
    // Room enough for "0x", the 16 digits of a 64-bit mask and the closing zero, 19 characters in
    // all.
    char mask[32];
    std::snprintf(mask, sizeof mask, "0x%llx", static_cast<unsigned long long>(p.affinity));
    out.push_back("process " + std::to_string(p.pid) + " " + p.exe + ", priority " + priority_text(p.priority) +
                  ", affinity " + mask + (p.is_protected ? ", protected" : "") + (p.user ? ", user" : "") +
                  ", image " + (p.image.empty() ? "unreadable" : p.image) + ", created " + std::to_string(p.created));
  }
  for (const SimHidInterface& i : m.hid) {
    std::string line = "hid " + i.path + " \"" + i.product + "\" " + hex16_text(i.vendor_id) + ":" +
                       hex16_text(i.product_id) + " usage " + hex16_text(i.usage_page) + ":" + hex16_text(i.usage) +
                       " reports " + std::to_string(i.input_report_length) + "/" +
                       std::to_string(i.output_report_length) + (i.opens ? "" : ", does not open");
    if (i.controller) {
      // A silent controller shows nothing else, so differences in its firmware name or counts do
      // not appear.
      line += i.controller->silent ? ", silent controller"
                                   : ", controller \"" + i.controller->firmware + "\" argb " +
                                         std::to_string(i.controller->argb) + " rgb " + std::to_string(i.controller->rgb);
    }
    out.push_back(std::move(line));
  }
  out.push_back("smbios " + (m.smbios ? hex_of(*m.smbios) : std::string("none")));
  registry_lines(m.hkcu, "HKCU", out);
  registry_lines(m.hklm, "HKLM", out);
  // Makes the result independent of the order in the machine's lists. The order is by characters,
  // so "process 10" comes before "process 9".
  std::sort(out.begin(), out.end());
  return out;
}

// These two give other files the names, since the tables and enum_text are visible only in this
// one.
const char* service_state_text(SimServiceState state) { return enum_text(k_service_states, state); }
const char* priority_text(PriorityClass priority) { return enum_text(k_priorities, priority); }

}  // namespace tarvex::engine
