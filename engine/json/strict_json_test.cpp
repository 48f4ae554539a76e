#include "engine/json/strict_json.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include "engine/test_support/generated_json.hpp"
#include "engine/test_support/json_shapes.hpp"
#include "engine/test_support/property_settings.hpp"
#include "engine/test_support/small_stack.hpp"
#include "engine/tweaks/groups/app_settings_json.hpp"

namespace tarvex::json {
namespace {

// A record shaped like the state files: every kind of field they use.
struct Sample {
  bool on = false;
  std::uint32_t dword = 0;
  std::uint64_t day = 0;
  std::int64_t at = 0;
  std::string name;
  std::vector<std::string> groups;
  std::optional<std::string> note;

  bool operator==(const Sample&) const = default;
};

std::optional<Sample> read_sample(const Value& root) {
  ObjectReader reader(root);
  Sample sample;
  reader.required("on", sample.on);
  reader.required("dword", sample.dword);
  reader.required("day", sample.day);
  reader.required("at", sample.at);
  reader.required("name", sample.name);
  reader.required("groups", sample.groups);
  if (const Value* note = reader.find("note"); note && !note->is_null()) {
    sample.note = as_string(*note);
    if (!sample.note) reader.fail();
  }
  if (!reader.ok()) return std::nullopt;
  return sample;
}

std::string write_sample(const Sample& sample) {
  Json doc = Json::object();
  doc["on"] = sample.on;
  doc["dword"] = sample.dword;
  doc["day"] = sample.day;
  doc["at"] = sample.at;
  doc["name"] = sample.name;
  doc["groups"] = sample.groups;
  doc["note"] = sample.note ? Json(*sample.note) : Json(nullptr);
  return write_compact(doc);
}

constexpr const char* k_good =
    R"({"on":true,"dword":4294967295,"day":18446744073709551615,"at":-9223372036854775808,"name":"x","groups":["a"],"note":null})";

TEST(StrictJson, ReadsAGoodDocumentWithWhiteSpaceAndUnknownMembers) {
  const auto sample = read_document(std::string(" \t\r\n") + k_good + "\n ", read_sample);
  ASSERT_TRUE(sample);
  EXPECT_TRUE(sample->on);
  EXPECT_EQ(sample->dword, 4294967295u);
  EXPECT_EQ(sample->day, 18446744073709551615ull);
  EXPECT_EQ(sample->at, INT64_MIN);
  EXPECT_FALSE(sample->note);

  const auto extra = read_document(
      R"({"extra":[1,{"x":1.5}],"on":false,"dword":0,"day":0,"at":0,"name":"","groups":[],"on2":1})", read_sample);
  ASSERT_TRUE(extra);
  EXPECT_FALSE(extra->on);
}

TEST(StrictJson, BadDocumentsReadAsNothing) {
  const std::string base = k_good;
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string doc = base;
    doc.replace(doc.find(from), from.size(), to);
    return doc;
  };
  const struct {
    const char* why;
    std::string document;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF" + base},
      {"repeated member", replace(R"("on":true)", R"("on":true,"on":true)")},
      {"fraction for an integer", replace("\"dword\":4294967295", "\"dword\":1.0")},
      {"exponent for an integer", replace("\"dword\":4294967295", "\"dword\":1e3")},
      {"out of range u32", replace("\"dword\":4294967295", "\"dword\":4294967296")},
      {"negative for unsigned", replace("\"day\":18446744073709551615", "\"day\":-1")},
      {"above u64", replace("\"day\":18446744073709551615", "\"day\":18446744073709551616")},
      {"below i64", replace("\"at\":-9223372036854775808", "\"at\":-9223372036854775809")},
      {"missing field", replace(R"("name":"x",)", "")},
      {"wrong type", replace(R"("on":true)", R"("on":1)")},
      {"string list with a number", replace(R"(["a"])", R"(["a",1])")},
      {"null for a list", replace(R"(["a"])", "null")},
      {"trailing text", base + "x"},
      {"second value", base + "{}"},
      {"comment", "/*c*/" + base},
      {"root is an array", "[" + base + "]"},
      {"root is a string", R"("text")"},
      {"empty", ""},
      {"spaces only", "   "},
      {"invalid utf-8", replace(R"("name":"x")", "\"name\":\"\xC3\x28\"")},
      {"truncated", base.substr(0, base.size() - 1)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read_document(c.document, read_sample)) << c.why;
  }
}

TEST(StrictJson, WriterIsCompactOrderedAndEscapesOnlyWhatJsonNeeds) {
  Sample sample;
  sample.on = true;
  sample.dword = 200;
  sample.day = 20000;
  sample.at = -5;
  sample.name = "C:\\Users\\علی\\\"x\"\n\t\x01/";
  sample.groups = {"ذخیره‌سازی", "b"};
  EXPECT_EQ(write_sample(sample),
            "{\"on\":true,\"dword\":200,\"day\":20000,\"at\":-5,"
            "\"name\":\"C:\\\\Users\\\\علی\\\\\\\"x\\\"\\n\\t\\u0001/\","
            "\"groups\":[\"ذخیره‌سازی\",\"b\"],\"note\":null}");

  const auto back = read_document(write_sample(sample), read_sample);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, sample);
}

TEST(StrictJson, ObjectReaderKeepsRepeatsVisibleAndRefusesNonObjects) {
  const auto root = parse_strict(R"({"a":1,"a":2,"b":[]})");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->members.size(), 3u);
  ObjectReader reader(*root);
  EXPECT_NE(reader.find("b"), nullptr);
  EXPECT_EQ(reader.find("a"), nullptr);
  EXPECT_FALSE(reader.ok());

  const auto array = parse_strict("[]");
  ASSERT_TRUE(array);
  EXPECT_FALSE(ObjectReader(*array).ok());
}

TEST(StrictJson, ReaderExceptionsBecomeNothing) {
  const auto thrower = [](const Value&) -> std::optional<int> { throw std::runtime_error("boom"); };
  EXPECT_FALSE(read_document("{}", thrower));
}

TEST(StrictJson, DepthCapRefusesDeeperNesting) {
  EXPECT_TRUE(parse_strict(R"({"a":[{"b":1}]})", {.max_depth = 3}));
  EXPECT_FALSE(parse_strict(R"({"a":[{"b":[]}]})", {.max_depth = 3}));
  EXPECT_FALSE(parse_strict("[[[[", {.max_depth = 3}));
  EXPECT_TRUE(parse_strict("\"flat\"", {.max_depth = 0}));
  EXPECT_FALSE(parse_strict("{}", {.max_depth = 0}));
  // A million levels: refused at once, not built and torn down recursively.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  EXPECT_FALSE(parse_strict(deep, {.max_depth = 32}));
}

// `levels` arrays, or objects, each holding the next.
std::string nested(std::size_t levels, bool objects) {
  if (!objects) return std::string(levels, '[') + std::string(levels, ']');
  std::string document;
  for (std::size_t i = 1; i < levels; ++i) document += R"({"a":)";
  return document + "{}" + std::string(levels - 1, '}');
}

// Run on a small stack: a tree built 100,000 levels deep and torn down or
// written back recursively overflows it at once.
TEST(StrictJson, EveryReaderRefusesNestingBeyondTheSharedBound) {
  const struct {
    const char* reader;
    std::function<bool(std::string_view)> reads;
  } readers[] = {
      {"parse_strict", [](std::string_view bytes) { return parse_strict(bytes).has_value(); }},
      {"read_document",
       [](std::string_view bytes) {
         return read_document(bytes, [](const Value&) { return std::optional<int>(1); }).has_value();
       }},
      {"parse_document", [](std::string_view bytes) { return parse_document(bytes).has_value(); }},
  };
  const struct {
    std::size_t levels;
    bool read;
  } depths[] = {{1, true}, {k_max_depth, true}, {k_max_depth + 1, false}, {100'000, false}};
  for (const auto& reader : readers) {
    for (const bool objects : {false, true}) {
      for (const auto& depth : depths) {
        const std::string document = nested(depth.levels, objects);
        bool read = !depth.read;
        ASSERT_TRUE(tarvex::testing::run_on_small_stack([&] { read = reader.reads(document); }));
        EXPECT_EQ(read, depth.read) << reader.reader << (objects ? " objects " : " arrays ") << depth.levels;
      }
    }
  }
}

TEST(StrictJson, ValueCapCountsEveryValueAndContainer) {
  EXPECT_TRUE(parse_strict(R"({"a":[1,null]})", {.max_values = 4}));
  EXPECT_FALSE(parse_strict(R"({"a":[1,null]})", {.max_values = 3}));
  EXPECT_FALSE(parse_strict(R"({"a":[1,[]]})", {.max_values = 3}));
  EXPECT_TRUE(parse_strict("\"flat\"", {.max_values = 1}));
  EXPECT_FALSE(parse_strict("[]", {.max_values = 0}));
}

TEST(StrictJson, DocumentReaderTakesOneValueOfValidText) {
  const std::optional<Json> good = parse_document(" {\"b\":[1,2.5,\"\xD9\x81\"],\"a\":null}\n");
  ASSERT_TRUE(good);
  EXPECT_EQ(write_compact(*good), "{\"b\":[1,2.5,\"\xD9\x81\"],\"a\":null}");
  for (const std::string_view bad : {"", "{} x", "{\"a\":\"\xC3\"}", "[1,]", "/*c*/{}"}) {
    EXPECT_FALSE(parse_document(bad)) << bad;
  }
}

// nlohmann's lexer takes a NUL byte for the end of its input; a document
// with one outside a string must still read as one value and nothing else.
TEST(StrictJson, BothReadersRefuseANulByte) {
  using namespace std::string_view_literals;
  for (const std::string_view bad : {"[0]\0garbage"sv, "{\"a\":1}\0{\"b\":2}"sv, "[0]\0"sv, "[0] \0 "sv, "\0[0]"sv,
                                     "[\"a\0b\"]"sv, "{\"a\0\":1}"sv}) {
    const std::string shown = ::testing::PrintToString(std::string(bad));
    EXPECT_FALSE(parse_strict(bad)) << shown;
    EXPECT_FALSE(parse_document(bad)) << shown;
  }
  EXPECT_TRUE(parse_strict(R"(["a\u0000b"])"));
  EXPECT_TRUE(parse_document(R"(["a\u0000b"])"));
}

// nlohmann's own parser is the reference: the document reader builds the same
// value, repeated names included (first place, last value), and refuses the
// same texts.
TEST(StrictJson, DocumentReaderBuildsWhatNlohmannsParserBuilds) {
  const std::string_view documents[] = {
      R"({"a":1,"b":2,"a":3})",
      R"({"a":[1],"b":2,"a":{"x":1,"x":2}})",
      R"({"1":0,"2":0,"3":0,"4":0,"5":0,"6":0,"7":0,"8":0,"9":0,"10":0,"3":{"z":1},"10":[],"11":"x","1":null})",
      R"({"k":{"a":{},"b":[],"c":[{},[]],"d":{"e":{"f":"\u0641\ud83d\ude00"}}},"z":true,"y":false})",
      "\xEF\xBB\xBF {\"bom\":1}",
      "[0,-1,18446744073709551615,-9223372036854775808,1.5,-0.0,2e3,\"\",null]",
      "\"\xD9\x81\"",
      "17",
      "[1,2",
      "{\"a\":1,}",
      "[1e400]",
      "\"\\ud800\"",
      "{\"a\" 1}",
  };
  for (const std::string_view document : documents) {
    const std::optional<Json> read = parse_document(document);
    const Json reference = Json::parse(document, nullptr, false);
    ASSERT_EQ(read.has_value(), !reference.is_discarded()) << document;
    if (read) {
      EXPECT_EQ(write_compact(*read), write_compact(reference)) << document;
    }
  }
  const std::optional<Json> numbers = parse_document("[1,-1,1.0]");
  ASSERT_TRUE(numbers);
  EXPECT_TRUE(numbers->at(0).is_number_unsigned());
  EXPECT_TRUE(numbers->at(1).is_number_integer() && !numbers->at(1).is_number_unsigned());
  EXPECT_TRUE(numbers->at(2).is_number_float());
}

// Generated documents, small enough for nlohmann's own parser to read
// quickly whatever their shape: the document reader builds what it builds,
// member order and repeated names included, and the other readers take them.
// TARVEX_PROPERTY_SEED sets the first document's seed; a failure names the
// seed that draws that document.
TEST(StrictJson, DocumentReaderBuildsWhatNlohmannsParserBuildsOfGeneratedShapes) {
  const std::uint64_t first_seed = tarvex::testing::property_seed();
  for (std::uint64_t seed = first_seed; seed < first_seed + 64; ++seed) {
    tarvex::testing::JsonGenerator generator(seed);
    const std::string document = generator.document(8 * 1024);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + generator.shape());
    const std::optional<Json> read = parse_document(document);
    const Json reference = Json::parse(document, nullptr, false);
    ASSERT_FALSE(reference.is_discarded()) << document;
    ASSERT_TRUE(read) << document;
    EXPECT_EQ(write_compact(*read), write_compact(reference)) << document;
    EXPECT_TRUE(parse_strict(document)) << document;
    EXPECT_TRUE(engine::json_bool_at(document, {"x"})) << document;
  }
}

// Every value of the tree, its root included.
std::size_t values_in(const Value& value) {
  std::size_t count = 1;
  for (const Value& item : value.items) count += values_in(item);
  for (const auto& [name, member] : value.members) count += values_in(member);
  return count;
}

// A read whose time grows with the square of its input spends minutes on
// these shapes at the assistant's reply cap (1 MiB; over an hour in a debug
// build), a linear one a few seconds for the table under the sanitizers
// (about 35 s while a busy machine runs every other test beside it) and
// milliseconds in a release build. The ceiling is far from both, and under
// the test runner's own limit of 300 s.
TEST(StrictJson, BothReadersTakeHostileShapesAtTheReplyCapInLinearTime) {
  const auto start = std::chrono::steady_clock::now();
  for (const tarvex::testing::JsonShape& shape : tarvex::testing::hostile_json_shapes()) {
    const std::optional<Json> document = parse_document(shape.document);
    const std::optional<Value> value = parse_strict(shape.document);
    EXPECT_EQ(document.has_value(), !shape.deep) << shape.name;
    EXPECT_EQ(value.has_value(), !shape.deep) << shape.name;
    if (!document || !value) continue;
    // Every member kept by the strict reader, repeats folded by the other.
    std::set<std::string_view> names;
    for (const auto& [name, member] : value->members) names.insert(name);
    const std::size_t entries = value->is_object() ? value->members.size() : value->items.size();
    EXPECT_GT(values_in(*value), 10'000u) << shape.name;
    EXPECT_EQ(document->size(), value->is_object() ? names.size() : entries) << shape.name;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(240));
}

}  // namespace
}  // namespace tarvex::json
