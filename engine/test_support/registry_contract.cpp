/*
 * Checks that a Host's registry operations behave as one fixed set of cases demands, so that
 * different hosts can be held to the same rules. run_registry_contract walks the case table, gives
 * each case a key of its own under the prefix, and gathers the messages the case reports through
 * its scope. The cases write, read, delete and list under HKCU through the expect_ helpers, which
 * report a mismatch and carry on. Raw cases first plant bytes past reg_write, through a hook. The
 * prefix must be unused at the start, because several cases expect an exact list of subkeys.
 */
#include "engine/test_support/registry_contract.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

#include "engine/common/process_id.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::testing {
namespace {

using engine::Hive;
using engine::RegValue;

// Appends its parts: GCC 12 at -O3 warns falsely on literal + std::string.
template <class... Parts>
std::string cat(const Parts&... parts) {
  // Each part must convert to std::string_view, so numbers go through std::to_string first.
  // Temporaries passed in live until the call ends, and the result owns its bytes.
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

// Text over 60 bytes is cut so that a failure stays readable; the size shown is that of the whole
// text, which tells two long values with the same beginning apart when their lengths differ.
std::string describe(const std::optional<RegValue>& value) {
  if (!value) return "nothing";
  if (value->is_dword()) return cat("dword ", std::to_string(value->as_dword()));
  std::string text = value->as_sz();
  if (text.size() > 60) text = cat(text.substr(0, 60), "... (", std::to_string(value->as_sz().size()), " bytes)");
  return cat("sz \"", text, "\"");
}

std::string describe(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) out += cat(i ? ", \"" : "\"", names[i], "\"");
  return out + "]";
}

// An expected nullopt means the read must find nothing usable, whether the value is missing or is
// stored in a form the host does not return.
void expect_read(const RegistryContractScope& s, std::string_view path, std::string_view name,
                 const std::optional<RegValue>& expected, std::string_view what) {
  const std::optional<RegValue> actual = s.host.reg_read(Hive::Hkcu, path, name);
  if (actual != expected) {
    s.fail(cat(what, ": read ", describe(actual), ", expected ", describe(expected)));
  }
}

// Checks only the answer of the write. The cases follow it with a read or a listing where the
// stored result matters.
void expect_write(const RegistryContractScope& s, std::string_view path, std::string_view name, const RegValue& value) {
  if (!s.host.reg_write(Hive::Hkcu, path, name, value)) s.fail(cat("writing ", describe(value), " answered false"));
}

// Subkey lists are compared as sets: enumeration order is Windows' business.
void expect_subkeys(const RegistryContractScope& s, std::string_view path, std::vector<std::string> expected,
                    std::string_view what) {
  std::vector<std::string> actual = s.host.reg_subkeys(Hive::Hkcu, path);
  // Sorting does not drop duplicates, so a key listed twice still fails, and names are compared
  // with their exact case.
  std::sort(actual.begin(), actual.end());
  std::sort(expected.begin(), expected.end());
  if (actual != expected) s.fail(cat(what, ": subkeys ", describe(actual), ", expected ", describe(expected)));
}

// Stores a type and bytes of the case's choosing, which reg_write cannot do with its RegValue. The
// hook must be set; the runner skips the cases that need it otherwise.
void plant(const RegistryContractScope& s, std::string_view name, std::uint32_t type, std::string_view bytes) {
  if (!s.hooks.plant_raw(s.key, name, type, bytes)) s.fail(cat("planting raw value ", name, " failed"));
}

std::string utf16(std::u16string_view units) {
  std::string bytes;
  for (const char16_t u : units) {
    // Low byte first, as Windows stores UTF-16: U+0628 becomes 28 06. No terminator is added, so
    // each caller decides how many NULs follow.
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

void dword_round_trip(const RegistryContractScope& s) {
  // 256 shows a swapped byte order, and the last two have the top bit set, which a signed
  // conversion could spoil. All share one name, so each write also replaces the one before.
  for (const std::uint32_t v : {0u, 1u, 256u, 0x80000000u, 0xFFFFFFFFu}) {
    expect_write(s, s.key, "Number", RegValue::dword(v));
    expect_read(s, s.key, "Number", RegValue::dword(v), cat("dword ", std::to_string(v)));
  }
}

void sz_round_trip(const RegistryContractScope& s) {
  // The emoji lies outside the basic plane and needs a surrogate pair in UTF-16; %TEMP% must come
  // back as written, not expanded.
  const char* texts[] = {"", "plain", "سلام دنیا", "C:\\Games\\a b.exe", "\xF0\x9F\x8E\xAE emoji", "%TEMP%\\x"};
  for (const char* text : texts) {
    expect_write(s, s.key, "Text", RegValue::sz(text));
    expect_read(s, s.key, "Text", RegValue::sz(text), cat("sz ", text));
  }
}

void long_sz_round_trip(const RegistryContractScope& s) {
  std::string text;
  // Makes 26,890 bytes of UTF-8, or 18,890 UTF-16 units, so a host that reads into a short fixed
  // buffer fails here.
  for (int i = 0; i < 2000; ++i) text += cat("بازی-", std::to_string(i), ";");
  expect_write(s, s.key, "Long", RegValue::sz(text));
  expect_read(s, s.key, "Long", RegValue::sz(text), "long text");
}

// A name holds one value at a time: a write replaces the type along with the data, in both
// directions.
void overwrite_changes_type(const RegistryContractScope& s) {
  expect_write(s, s.key, "Mixed", RegValue::sz("1"));
  expect_write(s, s.key, "Mixed", RegValue::dword(1));
  expect_read(s, s.key, "Mixed", RegValue::dword(1), "sz overwritten by dword");
  expect_write(s, s.key, "Mixed", RegValue::sz("0"));
  expect_read(s, s.key, "Mixed", RegValue::sz("0"), "dword overwritten by sz");
}

void default_and_odd_value_names(const RegistryContractScope& s) {
  expect_write(s, s.key, "", RegValue::sz("default"));
  // Backslashes separate keys in a path but are ordinary characters in a value name; the subkey
  // check below would catch a host that splits the name.
  expect_write(s, s.key, "with\\backslash and space", RegValue::dword(7));
  expect_write(s, s.key, "*InterruptModeration", RegValue::sz("1"));
  expect_read(s, s.key, "", RegValue::sz("default"), "default value");
  expect_read(s, s.key, "with\\backslash and space", RegValue::dword(7), "name with a backslash");
  expect_read(s, s.key, "*InterruptModeration", RegValue::sz("1"), "name with a star");
  expect_subkeys(s, s.key, {}, "a backslash in a value name makes no key");
}

void missing_values_and_keys_read_nothing(const RegistryContractScope& s) {
  // This value exists one level above the missing key, so a read that fell back to the parent
  // would return 1 and fail.
  expect_write(s, s.key, "Present", RegValue::dword(1));
  expect_read(s, s.key, "Absent", std::nullopt, "missing value");
  expect_read(s, s.sub("NoSuchKey"), "Present", std::nullopt, "missing key");
  expect_read(s, s.sub("NoSuchKey\\Deeper"), "", std::nullopt, "missing nested key");
}

void write_creates_every_missing_key(const RegistryContractScope& s) {
  expect_write(s, s.sub("a\\b\\c"), "v", RegValue::dword(3));
  expect_subkeys(s, s.key, {"a"}, "top");
  expect_subkeys(s, s.sub("a"), {"b"}, "middle");
  expect_subkeys(s, s.sub("a\\b"), {"c"}, "bottom");
  expect_subkeys(s, s.sub("a\\b\\c"), {}, "leaf");
  expect_read(s, s.sub("a\\b\\c"), "v", RegValue::dword(3), "nested value");
}

// The answer tells whether a value was removed: true the first time, false when the same name is
// deleted again or was never there.
void delete_value(const RegistryContractScope& s) {
  expect_write(s, s.key, "Gone", RegValue::dword(1));
  expect_write(s, s.key, "Kept", RegValue::dword(2));
  if (!s.host.reg_delete_value(Hive::Hkcu, s.key, "Gone")) s.fail("deleting an existing value answered false");
  expect_read(s, s.key, "Gone", std::nullopt, "deleted value");
  expect_read(s, s.key, "Kept", RegValue::dword(2), "neighbour of the deleted value");
  if (s.host.reg_delete_value(Hive::Hkcu, s.key, "Gone")) s.fail("deleting it again answered true");
  if (s.host.reg_delete_value(Hive::Hkcu, s.key, "NeverThere")) s.fail("deleting a missing value answered true");
}

void delete_in_missing_key_creates_it(const RegistryContractScope& s) {
  // Showing that no subkey exists yet proves that the ones found below come from the delete alone.
  expect_subkeys(s, s.key, {}, "before");
  // The two results are independent: the answer is false because no value was removed, yet the
  // whole key path exists afterwards.
  if (s.host.reg_delete_value(Hive::Hkcu, s.sub("Created\\Empty"), "v")) {
    s.fail("deleting in a missing key answered true");
  }
  expect_subkeys(s, s.key, {"Created"}, "the missing key was created");
  expect_subkeys(s, s.sub("Created"), {"Empty"}, "with every key above it");
  expect_read(s, s.sub("Created\\Empty"), "v", std::nullopt, "the created key is empty");
}

// A missing key lists as empty, just like a key without children, so a caller cannot tell the two
// apart by this list.
void subkeys_of_missing_key(const RegistryContractScope& s) {
  expect_subkeys(s, s.sub("Missing"), {}, "missing key");
  expect_subkeys(s, s.sub("Missing\\Deeper"), {}, "missing nested key");
}

void subkeys_list_children_only(const RegistryContractScope& s) {
  for (const char* name : {"0000", "0001", "Properties", "x y"}) expect_write(s, s.sub(name), "v", RegValue::dword(1));
  // Neither this deeper key nor the value written next may appear in the list, which holds direct
  // child keys.
  expect_write(s, s.sub("0000\\Grandchild"), "v", RegValue::dword(1));
  expect_write(s, s.key, "ValueNotKey", RegValue::dword(1));
  expect_subkeys(s, s.key, {"0000", "0001", "Properties", "x y"}, "children");
}

void lookups_ignore_case_and_keep_it(const RegistryContractScope& s) {
  expect_write(s, s.sub("MixedCase"), "ValueName", RegValue::dword(1));
  expect_read(s, s.sub("mixedcase"), "valuename", RegValue::dword(1), "lower-case lookup");
  expect_read(s, s.sub("MIXEDCASE"), "VALUENAME", RegValue::dword(1), "upper-case lookup");
  expect_write(s, s.sub("MIXEDCASE"), "VALUENAME", RegValue::dword(2));
  expect_read(s, s.sub("MixedCase"), "ValueName", RegValue::dword(2), "write through another case");
  // The list is compared with exact case, so both a second key and a renamed first one would fail.
  expect_subkeys(s, s.key, {"MixedCase"}, "one key, first case kept");
  if (!s.host.reg_delete_value(Hive::Hkcu, s.sub("mixedCASE"), "valueNAME")) s.fail("delete through another case failed");
  expect_read(s, s.sub("MixedCase"), "ValueName", std::nullopt, "deleted through another case");
}

void raw_dword_forms(const RegistryContractScope& s) {
  // The explicit length matters, since a plain literal would end at its first zero byte. Read low
  // byte first, 00 01 00 00 is 256; the big-endian form below puts the same 1 in its third byte.
  plant(s, "Le", engine::k_reg_dword, std::string("\x00\x01\x00\x00", 4));
  plant(s, "Be", engine::k_reg_dword_big_endian, std::string("\x00\x00\x01\x00", 4));
  // A wrong size reads as nothing instead of being padded to 1. The eight-byte value below is
  // refused too, although its number would fit a dword.
  plant(s, "Short", engine::k_reg_dword, std::string("\x01\x00\x00", 3));
  plant(s, "Qword", engine::k_reg_qword, std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
  expect_read(s, s.key, "Le", RegValue::dword(256), "REG_DWORD 00 01 00 00");
  expect_read(s, s.key, "Be", RegValue::dword(256), "REG_DWORD_BIG_ENDIAN 00 00 01 00");
  expect_read(s, s.key, "Short", std::nullopt, "REG_DWORD of 3 bytes");
  expect_read(s, s.key, "Qword", std::nullopt, "REG_QWORD");
}

void raw_text_forms(const RegistryContractScope& s) {
  plant(s, "Expand", engine::k_reg_expand_sz, utf16(u"%SystemRoot%\\Temp") + std::string(2, '\0'));
  // Two zero bytes make one UTF-16 NUL: one ends "a", and the last four bytes end "b" and then the
  // list. The parts are joined by a newline, with none after the last.
  plant(s, "Multi", engine::k_reg_multi_sz, utf16(u"a") + std::string(2, '\0') + utf16(u"b") + std::string(4, '\0'));
  // Without a terminator the last character must survive, so a reader cannot simply drop the final
  // unit.
  plant(s, "NoNul", engine::k_reg_sz, utf16(u"abc"));
  plant(s, "ManyNuls", engine::k_reg_sz, utf16(u"abc") + std::string(6, '\0'));
  plant(s, "Persian", engine::k_reg_sz, utf16(u"\u0628\u0627\u0632\u06CC") + std::string(2, '\0'));
  expect_read(s, s.key, "Expand", RegValue::sz("%SystemRoot%\\Temp"), "REG_EXPAND_SZ stays unexpanded");
  expect_read(s, s.key, "Multi", RegValue::sz("a\nb"), "REG_MULTI_SZ a, b");
  expect_read(s, s.key, "NoNul", RegValue::sz("abc"), "REG_SZ without a NUL");
  expect_read(s, s.key, "ManyNuls", RegValue::sz("abc"), "REG_SZ with trailing NULs");
  expect_read(s, s.key, "Persian", RegValue::sz("بازی"), "REG_SZ in Persian");
}

void raw_other_types(const RegistryContractScope& s) {
  // These are the bytes of a little-endian dword 1, yet the read gives nothing: the stored type
  // decides, not the size.
  plant(s, "Binary", engine::k_reg_binary, std::string("\x01\x00\x00\x00", 4));
  plant(s, "None", engine::k_reg_none, std::string());
  expect_read(s, s.key, "Binary", std::nullopt, "REG_BINARY");
  expect_read(s, s.key, "None", std::nullopt, "REG_NONE");
  expect_write(s, s.key, "Binary", RegValue::dword(5));
  expect_read(s, s.key, "Binary", RegValue::dword(5), "a write replaces a raw value");
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Each name is also the case's key under the prefix and the start of its failure messages,
// so names must differ and hold no backslash. The flag marks cases that need plant_raw.
const std::vector<RegistryContractCase>& registry_contract_cases() {
  static const std::vector<RegistryContractCase> cases = {
      {"dword_round_trip", false, dword_round_trip},
      {"sz_round_trip", false, sz_round_trip},
      {"long_sz_round_trip", false, long_sz_round_trip},
      {"overwrite_changes_type", false, overwrite_changes_type},
      {"default_and_odd_value_names", false, default_and_odd_value_names},
      {"missing_values_and_keys_read_nothing", false, missing_values_and_keys_read_nothing},
      {"write_creates_every_missing_key", false, write_creates_every_missing_key},
      {"delete_value", false, delete_value},
      {"delete_in_missing_key_creates_it", false, delete_in_missing_key_creates_it},
      {"subkeys_of_missing_key", false, subkeys_of_missing_key},
      {"subkeys_list_children_only", false, subkeys_list_children_only},
      {"lookups_ignore_case_and_keep_it", false, lookups_ignore_case_and_keep_it},
      {"raw_dword_forms", true, raw_dword_forms},
      {"raw_text_forms", true, raw_text_forms},
      {"raw_other_types", true, raw_other_types},
  };
  return cases;
}

// The process id separates programs running at once, the time separates runs that get the same id,
// and the atomic serial separates calls in one process that read the same clock value.
std::string unique_contract_prefix() {
  static std::atomic<unsigned> serial{0};
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return cat("Software\\TarvexContractTest\\", std::to_string(current_process_id()), "-", std::to_string(nanos), "-",
             std::to_string(serial++));
}

// Returns one message per mismatch. An empty list means that no case that ran reported anything;
// cases skipped for want of plant_raw leave no trace in it.
std::vector<std::string> run_registry_contract(engine::Host& host, std::string_view prefix,
                                               const RegistryContractHooks& hooks) {
  std::vector<std::string> failures;
  for (const RegistryContractCase& c : registry_contract_cases()) {
    if (c.needs_plant_raw && !hooks.plant_raw) continue;
    std::vector<std::string> case_failures;
    const RegistryContractScope scope{host, hooks, cat(prefix, "\\", c.name), case_failures};
    c.run(scope);
    for (const std::string& message : case_failures) failures.push_back(cat(c.name, ": ", message));
  }
  // Cleanup waits until the cases are done, because they share the prefix. Without this hook their
  // keys stay behind.
  if (hooks.remove_tree) hooks.remove_tree(prefix);
  return failures;
}

}  // namespace tarvex::testing
