// The readers of outside JSON measured by what they allocate, which does not
// depend on how busy the machine is. A read linear in its input allocates a
// small fixed multiple of the input's size whatever its shape; one that copies
// a member each time its object's vector grows allocates hundreds of times the
// input on a large member followed by many siblings. This executable counts
// every allocation through a global allocator of its own
// (counting_allocator.hpp), so it runs apart from the other tests.
//
// TARVEX_PROPERTY_SEED sets the first generated document's seed ("random" for
// a random one; 1 by default, so that CI draws the same documents every time)
// and TARVEX_JSON_DOCUMENTS how many are drawn; a failure names the seed that
// draws its document: TARVEX_PROPERTY_SEED=<seed> TARVEX_JSON_DOCUMENTS=1.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/strict_json.hpp"
#include "engine/test_support/counting_allocator.hpp"
#include "engine/test_support/generated_json.hpp"
#include "engine/test_support/json_shapes.hpp"
#include "engine/test_support/property_settings.hpp"
#include "engine/tweaks/groups/app_settings_json.hpp"

namespace tarvex::json {
namespace {

struct Reader {
  const char* name;
  bool (*read)(std::string_view document);
  // The most one read, its result's teardown included, may allocate per byte
  // of its input: about four times the reader's node for the shortest text
  // that makes one (the buffers a vector takes as it grows sum to under twice
  // its last, which is under twice what it holds), with room to spare.
  std::size_t bytes_per_byte;
};

const Reader k_readers[] = {
    // A 16-byte value for each "0,", and as much again for nlohmann's
    // teardown, which moves every value onto a vector of its own.
    {"parse_document", [](std::string_view document) { return parse_document(document).has_value(); }, 96},
    // A 104-byte value for each "0,".
    {"parse_strict", [](std::string_view document) { return parse_strict(document).has_value(); }, 256},
    // An 88-byte member for each "\"a\":0,"; array items are not kept.
    {"json_bool_at",
     [](std::string_view document) { return engine::json_bool_at(document, {"x", "a"}).has_value(); }, 96},
};

// One read, which must allocate no more than its reader's bound; the process
// ends at once if it allocates far more.
void expect_linear_cost(const Reader& reader, std::string_view document, bool read, const std::string& what) {
  const std::size_t bound = reader.bytes_per_byte * document.size();
  const std::string reading = std::string(reader.name) + " of " + what;
  bool was_read = false;
  const std::size_t bytes =
      testing::bytes_allocated_by([&] { was_read = reader.read(document); }, 8 * bound, reading);
  EXPECT_EQ(was_read, read) << reading;
  EXPECT_LE(bytes, bound) << reading << ": " << bytes / document.size() << " bytes a byte";
}

// The counting allocator is the one in use: a read is seen allocating the
// tree it builds.
TEST(JsonReadCost, TheCountSeesWhatAReadAllocates) {
  std::optional<Value> tree;
  const std::size_t bytes = testing::bytes_allocated_by(
      [&] { tree = parse_strict(R"([[],{},"a text past any small-string buffer"])"); }, std::numeric_limits<std::size_t>::max(),
      "a small tree");
  ASSERT_TRUE(tree);
  EXPECT_GE(bytes, 4 * sizeof(Value));
}

TEST(JsonReadCost, EveryReaderAllocatesAFewTimesTheSizeOfEachHostileShape) {
  for (const testing::JsonShape& shape : testing::hostile_json_shapes()) {
    for (const Reader& reader : k_readers) expect_linear_cost(reader, shape.document, !shape.deep, shape.name);
  }
}

// The ceiling on the time of the same reads is for a cost that allocates
// nothing, such as a search of every member before it for each new one: that
// takes about a minute of a debug build on these documents, linear reads 2 s.
// Far from both, so that no busy machine trips it, it catches such a cost
// once it grows to minutes; the benchmark shows it sooner.
TEST(JsonReadCost, EveryReaderAllocatesAFewTimesTheSizeOfGeneratedShapesAtTheCap) {
  const std::uint64_t first_seed = testing::property_seed();
  const std::uint64_t documents = testing::property_count("TARVEX_JSON_DOCUMENTS", 4);
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t seed = first_seed; seed < first_seed + documents; ++seed) {
    testing::JsonGenerator generator(seed);
    const std::string document = generator.document(testing::k_json_shape_bytes);
    const std::string what = "seed " + std::to_string(seed) + ", " + generator.shape();
    ASSERT_LE(document.size(), testing::k_json_shape_bytes) << what;
    for (const Reader& reader : k_readers) expect_linear_cost(reader, document, true, what);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(240));
}

}  // namespace
}  // namespace tarvex::json
