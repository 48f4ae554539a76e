// The simulated machine file read at its cap, measured by what it allocates
// (see json_read_cost_test.cpp), over lists of one kind each: a read that
// checks each item against every one before it, or inserts each key among
// its sorted siblings, allocates no more but takes minutes on these, where a
// linear one takes seconds; the ceiling on each one's processor time, which
// a busy machine does not stretch as it does the time on the clock, lies far
// from both, and a read past it ends the test as it passes it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_machine.hpp"
#include "engine/test_support/counting_allocator.hpp"

namespace tarvex::engine {
namespace {

// A machine of one list, `open` then items made by `item` with a comma
// between them, then `close`, filled to at most `bytes`.
std::string machine_of(std::size_t bytes, std::string_view open, std::string_view close,
                       const std::function<std::string(std::size_t)>& item) {
  std::string text(open);
  for (std::size_t index = 0;; ++index) {
    const std::string next = (index == 0 ? "" : ",") + item(index);
    if (text.size() + next.size() + close.size() > bytes) break;
    text += next;
  }
  return text.append(close);
}

// The most one read may allocate per byte of the file: the strict parser's
// tree (json_read_cost_test.cpp) and the machine built from it.
constexpr std::size_t k_machine_bytes_per_byte = 384;
constexpr std::size_t k_machine_item_count = 999999;  // descending names keep one width
constexpr double k_processor_seconds_per_read = 60;

TEST(SimMachineReadCost, EveryListAtTheCapCostsAFewTimesItsSize) {
  const std::size_t cap = k_max_machine_file_bytes;
  const struct {
    const char* name;
    std::string machine;
  } shapes[] = {
      {"services", machine_of(cap, R"({"services":[)", "]}",
                              [](std::size_t i) { return R"({"name":"S)" + std::to_string(i) + "\"}"; })},
      {"tasks", machine_of(cap, R"({"tasks":[)", "]}",
                           [](std::size_t i) { return R"({"path":"\\T)" + std::to_string(i) + "\"}"; })},
      {"processes", machine_of(cap, R"({"processes":[)", "]}",
                               [](std::size_t i) {
                                 return R"({"pid":)" + std::to_string(i + 1) + R"(,"exe":"a.exe"})";
                               })},
      {"sibling keys in descending order", machine_of(cap, R"({"registry":{"HKCU":{)", "}}}",
                                                      [](std::size_t i) {
                                                        return "\"Software\\\\K" + std::to_string(k_machine_item_count - i) +
                                                               "\":{}";
                                                      })},
  };
  for (const auto& shape : shapes) {
    const std::size_t size = shape.machine.size();
    ASSERT_LE(size, cap) << shape.name;
    const std::string what = std::string("the machine of ") + shape.name;
    bool read = false;
    const std::size_t bytes =
        testing::bytes_allocated_by([&] { read = parse_machine(shape.machine).ok(); },
                                    8 * k_machine_bytes_per_byte * size, what, k_processor_seconds_per_read);
    EXPECT_TRUE(read) << what;
    EXPECT_LE(bytes, k_machine_bytes_per_byte * size) << what << ": " << bytes / size << " bytes a byte";
  }
}

}  // namespace
}  // namespace tarvex::engine
