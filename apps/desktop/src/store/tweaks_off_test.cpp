#include "apps/desktop/src/store/tweaks_off.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "apps/desktop/src/store/state_file_io.hpp"
#include "apps/desktop/src/test_support/file_time.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app {
namespace {

using tarvex::testing::read_file;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;
using tarvex::testing::write_file;

class TweaksOffFile : public ::testing::Test {
 protected:
  void put(std::string_view bytes) const {
    std::filesystem::create_directories(tweaks_off_path().parent_path());
    write_file(tweaks_off_path(), bytes);
  }
  std::string content() const { return read_file(tweaks_off_path()); }
  bool exists() const { return std::filesystem::exists(tweaks_off_path()); }

  TempDir dir_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path())};
};

// Each row switches one tweak on a prepared file and gives the answer and the
// file afterwards (the same bytes when nothing may be written).
TEST_F(TweaksOffFile, SwitchingTable) {
  struct Row {
    const char* before;  // nullptr: no file
    const char* group;
    const char* key;
    bool off;
    bool changed;
    const char* after;  // nullptr: still no file
  };
  const Row rows[] = {
      {nullptr, "gpu", "hklm|k|v", true, true, R"({"gpu":["hklm|k|v"]})"},
      {nullptr, "gpu", "hklm|k|v", false, false, nullptr},
      {"not json", "gpu", "hklm|k|v", true, true, R"({"gpu":["hklm|k|v"]})"},
      {R"({"gpu":["hklm|k|v"]})", "gpu", "hklm|k|v", true, false, R"({"gpu":["hklm|k|v"]})"},
      // Additions keep byte order: upper case and "|" before lower case, UTF-8 last.
      {R"({"gpu":["hklm|b"]})", "gpu", "hklm|a", true, true, R"({"gpu":["hklm|a","hklm|b"]})"},
      {R"({"gpu":["hklm|b"]})", "gpu", "hklm|B", true, true, R"({"gpu":["hklm|B","hklm|b"]})"},
      {R"({"gpu":["hklm|b"]})", "gpu", "hklm|é", true, true, R"({"gpu":["hklm|b","hklm|é"]})"},
      // An unsorted list is sorted by the next addition, a repeat kept.
      {R"({"gpu":["c","a","c"]})", "gpu", "b", true, true, R"({"gpu":["a","b","c","c"]})"},
      // Members are written in byte order of the group id.
      {R"({"services":["s"]})", "gpu", "g", true, true, R"({"gpu":["g"],"services":["s"]})"},
      {R"({"zz":[],"gpu":["g"]})", "apps", "a", true, true, R"({"apps":["a"],"gpu":["g"],"zz":[]})"},
      // Switching on removes every occurrence and drops an emptied member.
      {R"({"gpu":["a","b","a"]})", "gpu", "a", false, true, R"({"gpu":["b"]})"},
      {R"({"gpu":["a","a"]})", "gpu", "a", false, true, "{}"},
      {R"({"gpu":["a"],"network":["n"]})", "gpu", "a", false, true, R"({"network":["n"]})"},
      {R"({"gpu":["a"]})", "gpu", "A", false, false, R"({"gpu":["a"]})"},
      {R"({"gpu":["a"]})", "network", "a", false, false, R"({"gpu":["a"]})"},
      // An empty list that stands in the file stays when nothing was removed.
      {R"({"gpu":[]})", "gpu", "a", false, false, R"({"gpu":[]})"},
      // Any group name is taken; Persian text is written as UTF-8.
      {nullptr, "گروه", "کلید\\x", true, true, "{\"گروه\":[\"کلید\\\\x\"]}"},
  };
  for (const Row& row : rows) {
    std::filesystem::remove(tweaks_off_path());
    if (row.before) put(row.before);
    const Result<bool> changed = set_tweak_off(row.group, row.key, row.off);
    const std::string label = std::string(row.before ? row.before : "(none)") + " " + row.key;
    ASSERT_TRUE(changed.ok()) << label;
    EXPECT_EQ(changed.value(), row.changed) << label;
    if (row.after) {
      EXPECT_EQ(content(), row.after) << label;
    } else {
      EXPECT_FALSE(exists()) << label;
    }
  }
}

TEST_F(TweaksOffFile, KeysOfOneGroupAreSortedAndUnique) {
  put(R"({"gpu":["c","a","c"],"GPU":["x"],"network":["n"]})");
  EXPECT_EQ(tweaks_off_for_group("gpu"), (TweakKeySet{"a", "c"}));
  EXPECT_EQ(tweaks_off_for_group("GPU"), (TweakKeySet{"x"}));
  EXPECT_TRUE(tweaks_off_for_group("power").empty());
  put(R"({"gpu":["a"],"network":"n"})");
  EXPECT_TRUE(tweaks_off_for_group("gpu").empty());
}

TEST_F(TweaksOffFile, SwitchingOffTwiceWritesOnce) {
  ASSERT_TRUE(set_tweak_off("gpu", "hklm|k|v", true).value());
  testing::set_file_time_unix(tweaks_off_path(), 1000);
  EXPECT_FALSE(set_tweak_off("gpu", "hklm|k|v", true).value());
  EXPECT_EQ(file_time_unix(tweaks_off_path()), 1000);
  EXPECT_EQ(content(), R"({"gpu":["hklm|k|v"]})");
}

// The file reads, but nothing can be put in its place.
TEST_F(TweaksOffFile, AWriteErrorIsAnswered) {
  put(R"({"gpu":["b"]})");
  {
    const tarvex::testing::HeldFile held(tweaks_off_path(), tarvex::testing::HeldFile::Against::moves);
    const Result<bool> changed = set_tweak_off("gpu", "a", true);
    ASSERT_FALSE(changed.ok());
    EXPECT_NE(changed.error().find("(os error "), std::string::npos) << changed.error();
  }
  EXPECT_EQ(content(), R"({"gpu":["b"]})");
}

// Two threads switch off keys of their own on the same group at once; every
// key must be in the file afterwards.
TEST_F(TweaksOffFile, ConcurrentSwitchesKeepEveryChange) {
  constexpr int k_keys = 100;
  const auto switch_off = [](char prefix) {
    for (int i = 0; i < k_keys; ++i) {
      std::string key = std::to_string(i);
      key.insert(key.begin(), prefix);
      ASSERT_TRUE(set_tweak_off("gpu", key, true).ok());
    }
  };
  std::thread first(switch_off, 'a');
  std::thread second(switch_off, 'b');
  first.join();
  second.join();
  EXPECT_EQ(tweaks_off_for_group("gpu").size(), 2u * k_keys);
}

}  // namespace
}  // namespace tarvex::app
