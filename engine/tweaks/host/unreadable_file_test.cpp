#include "engine/tweaks/host/unreadable_file.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/test_support/held_file.hpp"
#include "engine/test_support/set_aside_record.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::engine {
namespace {

using testing::HeldFile;
using testing::TempDir;
using testing::read_file;
using testing::write_file;

// Any content that starts "ok" parses.
std::optional<std::string> parse_ok(std::string_view bytes) {
  if (!bytes.starts_with("ok")) return std::nullopt;
  return std::string(bytes);
}

StateFileRead<std::string> read_state(const std::filesystem::path& path) {
  return read_state_file<std::string>(path, parse_ok);
}

class StateFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path file = dir / "state.json";
};

TEST_F(StateFileTest, ALoadTellsMissingValidRefusedAndNotReadApart) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> arrange;
    StateFileState state;
    std::string value;
    const char* error_start;
  } rows[] = {
      {"missing", [](const auto&) {}, StateFileState::Missing, "", ""},
      {"valid", [](const auto& path) { write_file(path, "ok 1"); }, StateFileState::Valid, "ok 1", ""},
      {"refused by the parser", [](const auto& path) { write_file(path, "bad"); }, StateFileState::Unreadable, "", ""},
      {"a folder in its place", [](const auto& path) { std::filesystem::create_directories(path); },
       StateFileState::ReadFailed, "", "state.json could not be read: "},
  };
  for (const auto& row : rows) {
    std::filesystem::remove_all(file);
    row.arrange(file);
    const StateFileRead<std::string> read = read_state(file);
    EXPECT_EQ(read.state, row.state) << row.name;
    EXPECT_EQ(read.value, row.value) << row.name;
    EXPECT_TRUE(read.error.starts_with(row.error_start)) << row.name << ": " << read.error;
  }
}

TEST_F(StateFileTest, AValidFileThatCannotBeReadIsNeverReplacedNorSetAside) {
  write_file(file, "ok held");
  testing::DiagnosticLines log;
  {
    const HeldFile held(file, HeldFile::Against::reads);
    StateFileRead<std::string> read = read_state(file);
    ASSERT_EQ(read.state, StateFileState::ReadFailed);
    EXPECT_TRUE(read.error.starts_with("state.json could not be read: ")) << read.error;
    EXPECT_NE(read.error.find("(os error "), std::string::npos) << read.error;
    const Status saved = replace_state_file(file, read, "ok new");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), read.error);
    EXPECT_EQ(read.state, StateFileState::ReadFailed);
  }
  EXPECT_EQ(read_file(file), "ok held");
  EXPECT_TRUE(testing::set_aside_copies(file).empty());
  EXPECT_TRUE(log.lines().empty());
}

// Set aside, the file is gone from its name as a removal takes it: one held
// against removals, as a backup tool holds it, stays where it is as one held
// against moves does.
TEST_F(StateFileTest, AnUnreadableFileThatCannotBeSetAsideStaysAndTheFailureIsLoggedAndAnswered) {
  std::vector<std::string> set_aside;
  for (const HeldFile::Against against : {HeldFile::Against::moves, HeldFile::Against::saves}) {
    SCOPED_TRACE(against == HeldFile::Against::moves ? "held against moves" : "held against removals");
    write_file(file, "bad");
    testing::DiagnosticLines log;
    StateFileRead<std::string> read = read_state(file);
    ASSERT_EQ(read.state, StateFileState::Unreadable);
    {
      const HeldFile held(file, against);
      const Status saved = replace_state_file(file, read, "ok new");
      ASSERT_FALSE(saved.ok());
      EXPECT_TRUE(saved.error().starts_with("state.json could not be set aside: ")) << saved.error();
      EXPECT_EQ(read.state, StateFileState::Unreadable);
    }
    EXPECT_EQ(read_file(file), "bad");
    EXPECT_EQ(testing::set_aside_copies(file), set_aside);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("state file: state.json is unreadable and could not be set aside: "))
        << log.lines()[0];

    // Once the hold ends, the same save sets it aside and writes.
    ASSERT_TRUE(replace_state_file(file, read, "ok new").ok());
    EXPECT_EQ(read.state, StateFileState::Valid);
    EXPECT_EQ(read_file(file), "ok new");
    set_aside.emplace_back("bad");
    EXPECT_EQ(testing::set_aside_copies(file), set_aside);
  }
}

}  // namespace
}  // namespace tarvex::engine
