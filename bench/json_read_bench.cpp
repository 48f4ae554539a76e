// Times the readers of outside JSON, the shared parse_document and
// parse_strict and the reader of other programs' settings files, on hostile
// shapes at the assistant's reply cap (1 MiB), beside a plain nlohmann parse
// of a flat array of the same size (the floor: a read linear in its input
// stays within a small factor of it, whatever the shape). Then the simulated
// machine file read at its 4 MiB cap, lists of services, tasks, processes
// and sibling registry keys, beside a flat machine of the same size, a list
// of disks, which the reader takes without looking anything up (the floor: a
// read that finds each repeat in one look-up costs about the same).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/json/strict_json.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_machine.hpp"
#include "engine/test_support/generated_json.hpp"
#include "engine/test_support/json_shapes.hpp"
#include "engine/tweaks/groups/app_settings_json.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The fastest of three reads, or of as many as fit in half a second.
double best_seconds(const std::function<bool()>& read, bool& accepted) {
  double best = 0;
  const auto start = Clock::now();
  for (int runs = 0; runs < 3 || Clock::now() - start < std::chrono::milliseconds(500); ++runs) {
    const auto one = Clock::now();
    accepted = read();
    const double seconds = std::chrono::duration<double>(Clock::now() - one).count();
    best = runs == 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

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

void time_machine_reads() {
  using namespace tarvex;
  const std::size_t cap = engine::k_max_machine_file_bytes;
  constexpr std::size_t k_count = 999999;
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
      {"sibling keys, descending", machine_of(cap, R"({"registry":{"HKCU":{)", "}}}",
                                              [](std::size_t i) {
                                                return "\"Software\\\\K" + std::to_string(k_count - i) + "\":{}";
                                              })},
  };
  bool accepted = false;
  const std::string flat = machine_of(cap, R"({"disks":[)", "]}",
                                      [](std::size_t i) { return R"({"name":"D)" + std::to_string(i) + "\"}"; });
  const double floor = best_seconds([&] { return engine::parse_machine(flat).ok(); }, accepted);
  std::printf("machine of disks (the floor)            %8.2f ms  %s\n", floor * 1e3, accepted ? "read" : "refused");
  for (const auto& shape : shapes) {
    const double seconds = best_seconds([&] { return engine::parse_machine(shape.machine).ok(); }, accepted);
    std::printf("machine of %-28s %8.2f ms  %-8s ratio to floor %6.2f\n", shape.name, seconds * 1e3,
                accepted ? "read" : "refused", seconds / floor);
  }
}

}  // namespace

int main() {
  using namespace tarvex;
  const std::string flat = testing::flat_json();
  bool accepted = false;
  const double floor = best_seconds(
      [&] { return !json::Json::parse(flat, nullptr, false).is_discarded(); }, accepted);
  std::printf("floor: Json::parse of a flat array, %zu bytes: %.2f ms\n", flat.size(), floor * 1e3);

  const struct {
    const char* name;
    std::function<bool(const std::string&)> read;
  } readers[] = {
      {"parse_document", [](const std::string& bytes) { return json::parse_document(bytes).has_value(); }},
      {"parse_strict", [](const std::string& bytes) { return json::parse_strict(bytes).has_value(); }},
      {"json_bool_at",
       [](const std::string& bytes) { return engine::json_bool_at(bytes, {"x", "a"}).has_value(); }},
  };
  std::vector<testing::JsonShape> shapes = testing::hostile_json_shapes();
  shapes.insert(shapes.begin(), {"flat array", flat});
  // The first documents the cost test draws at the cap.
  constexpr const char* k_generated[] = {"generated, seed 1", "generated, seed 2", "generated, seed 3"};
  for (std::uint64_t seed = 1; seed <= std::size(k_generated); ++seed) {
    shapes.push_back({k_generated[seed - 1], testing::JsonGenerator(seed).document(testing::k_json_shape_bytes)});
  }
  for (const auto& reader : readers) {
    for (const testing::JsonShape& shape : shapes) {
      const double seconds = best_seconds([&] { return reader.read(shape.document); }, accepted);
      std::printf("%-14s %-28s %8.2f ms  %-8s ratio to floor %6.2f\n", reader.name, shape.name, seconds * 1e3,
                  accepted ? "read" : "refused", seconds / floor);
    }
  }
  time_machine_reads();
  return 0;
}
