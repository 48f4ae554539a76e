/*
 * Checks the log's text shaping on plain strings and its file writes in temporary folders. The
 * file tests share a fixture that points LOCALAPPDATA and APPDATA at two separate folders, so a
 * test can tell which of them a line landed in. Between them the tests cover flattening, quoting,
 * cutting by characters, the order of the two variables, a failed append and concurrent writers.
 */
#include "apps/desktop/src/elevation/diagnostics_log.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "engine/common/utf8_path.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::app {
namespace {

using tarvex::testing::read_file;
using tarvex::testing::ScopedEnv;
using tarvex::testing::TempDir;

TEST(LogLineText, KeepsTextOnOneLineOfValidUtf8) {
  struct Row {
    std::string_view in;
    std::string_view out;
  };
  // The NUL row gives its length, as a view made from the bare literal would end at the NUL. The
  // U+2028 literal is split because the "a" of "arate" would otherwise be read as one more
  // hexadecimal digit of the escape.
  const Row rows[] = {
      {"plain", "plain"},
      {"a\nb", "a b"},
      {"a\r\nstart: elevated=true", "a  start: elevated=true"},
      {"tab\there", "tab here"},
      {std::string_view("nul\0x", 5), "nul x"},
      {"del\x7f", "del "},
      {"next\xC2\x85line", "next line"},           // U+0085
      {"sep\xE2\x80\xA8" "arate", "sep arate"},    // U+2028
      {"para\xE2\x80\xA9", "para "},               // U+2029
      {"\xD8\xAA\xD8\xA7\xD8\xB1\xD9\x88\xDA\xA9\xD8\xB3", "\xD8\xAA\xD8\xA7\xD8\xB1\xD9\x88\xDA\xA9\xD8\xB3"},
      {"bad\xFF", "bad\xEF\xBF\xBD"},
      {"emoji \xF0\x9F\x8E\xAE", "emoji \xF0\x9F\x8E\xAE"},
  };
  for (const Row& row : rows) EXPECT_EQ(log_line_text(row.in), row.out) << row.in;
}

TEST(LogListText, WritesABracketedListOfQuotedTexts) {
  EXPECT_EQ(log_list_text({}), "[]");
  EXPECT_EQ(log_list_text({"power"}), R"(["power"])");
  EXPECT_EQ(log_list_text({"power", "gpu"}), R"(["power", "gpu"])");
  EXPECT_EQ(log_list_text({R"(a"b\c)"}), R"(["a\"b\\c"])");
}

TEST(FirstCharacters, CutsByCharactersNeverInsideOne) {
  EXPECT_EQ(first_characters(std::string(300, 'x'), 200), std::string(200, 'x'));
  EXPECT_EQ(first_characters("short", 200), "short");
  // Two-byte Persian letters: 200 characters are 400 bytes.
  std::string persian;
  for (int i = 0; i < 300; ++i) persian += "\xD8\xAA";
  EXPECT_EQ(first_characters(persian, 200).size(), 400u);
  // The emoji's four bytes count as one character, so a count of 2 ends after byte 5, just before
  // the "b".
  EXPECT_EQ(first_characters("a\xF0\x9F\x8E\xAE" "b", 2), "a\xF0\x9F\x8E\xAE");
}

class DiagnosticsLog : public ::testing::Test {
 protected:
  std::filesystem::path log_under(const TempDir& dir) const { return dir.path() / "Tarvex" / "elevate.log"; }

  // The folders are declared before the overrides that read their paths, and members are destroyed
  // in reverse, so the overrides end while both folders still exist.
  TempDir local_;
  TempDir roaming_;
  ScopedEnv local_env_{"LOCALAPPDATA", path_to_utf8(local_.path())};
  ScopedEnv roaming_env_{"APPDATA", path_to_utf8(roaming_.path())};
};

TEST_F(DiagnosticsLog, AppendsLinesEndedByALineFeedUnderLocalAppData) {
  append_log_line("first");
  append_log_line("second\nforged: line");
  EXPECT_EQ(read_file(log_under(local_)), "first\nsecond forged: line\n");
  EXPECT_FALSE(std::filesystem::exists(log_under(roaming_)));
}

TEST_F(DiagnosticsLog, FallsBackToAppDataAndOtherwiseLogsNothing) {
  {
    // Shadows the fixture's value until the inner block ends; APPDATA is still set for the first
    // append and unset for the second.
    ScopedEnv unset{"LOCALAPPDATA", std::nullopt};
    append_log_line("roaming");
    EXPECT_EQ(read_file(log_under(roaming_)), "roaming\n");
    ScopedEnv unset_too{"APPDATA", std::nullopt};
    EXPECT_EQ(diagnostics_log_path(), std::nullopt);
    append_log_line("nowhere");
  }
  EXPECT_EQ(read_file(log_under(roaming_)), "roaming\n");
  EXPECT_FALSE(std::filesystem::exists(log_under(local_)));
}

TEST_F(DiagnosticsLog, AFailureDropsTheLineSilently) {
  // A folder standing where the log file belongs makes the append fail.
  std::filesystem::create_directories(log_under(local_));
  append_log_line("lost");
  EXPECT_TRUE(std::filesystem::is_directory(log_under(local_)));
}

TEST_F(DiagnosticsLog, ConcurrentWritersKeepEveryLineWhole) {
  constexpr int k_threads = 8;
  constexpr int k_lines = 50;
  std::vector<std::thread> writers;
  for (int t = 0; t < k_threads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < k_lines; ++i) append_log_line("writer " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::istringstream lines(read_file(log_under(local_)));
  // Thread and index make each of the 8 * 50 = 400 lines unique, so a lost or merged line lowers
  // the count. A set is used because the order among threads is open.
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) seen.insert(line);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(k_threads * k_lines));
  EXPECT_TRUE(seen.count("writer 7 line 49"));
}

}  // namespace
}  // namespace tarvex::app
