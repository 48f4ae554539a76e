/*
 * Tests the request file from both ends: what saving writes, and when taking accepts, refuses,
 * removes or leaves it. Some tests save and take with the real clock; the tables write the file by
 * hand and pass a fixed moment, so ages are exact to the second. The fixture redirects APPDATA and
 * fixes the domain and user name, which makes the expected user the same on every machine.
 */
#include "apps/desktop/src/store/elevation_request.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "apps/desktop/src/store/state_file_io.hpp"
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

// The moment given to the two-argument take; the rows count their ages back from it.
constexpr std::int64_t k_now = 1765000000;
constexpr const char* k_nonce = "0123456789abcdef0123456789abcdef";

class ElevationFile : public ::testing::Test {
 protected:
  void put(std::string_view bytes) const {
    // The folder may not exist yet, as a test can call this before anything was saved.
    std::filesystem::create_directories(elevation_request_path().parent_path());
    write_file(elevation_request_path(), bytes);
  }
  bool exists() const { return std::filesystem::exists(elevation_request_path()); }

  TempDir dir_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path())};
  ScopedEnv domain_{"USERDOMAIN", "DESKTOP-7Q"};
  ScopedEnv user_{"USERNAME", "Ali"};
};

TEST_F(ElevationFile, SavedRequestHasItsFormAndIsTakenOnce) {
  // Saving reads the real clock, so the stored time can only be bounded by a reading on each side.
  const std::int64_t before = unix_now();
  const Result<std::string> nonce = save_elevation_request({"gpu", "power", "unknown"});
  const std::int64_t after = unix_now();
  ASSERT_TRUE(nonce.ok()) << nonce.error();
  EXPECT_TRUE(std::regex_match(*nonce, std::regex("[0-9a-f]{32}"))) << *nonce;

  const std::string text = read_file(elevation_request_path());
  std::smatch match;
  // The whole text must match, which fixes the member order and the absence of spaces. The four
  // backslashes in the pattern match two in the file, the JSON escape of the single one in the
  // user name.
  ASSERT_TRUE(std::regex_match(
      text, match,
      std::regex(R"re(\{"at":([0-9]+),"nonce":"([0-9a-f]{32})","user":"desktop-7q\\\\ali","groups":\["gpu","power","unknown"\]\})re")))
      << text;
  const std::int64_t at = std::stoll(match[1].str());
  EXPECT_GE(at, before);
  EXPECT_LE(at, after);
  EXPECT_EQ(match[2].str(), *nonce);

  EXPECT_EQ(take_elevation_request(*nonce), (std::vector<std::string>{"gpu", "power", "unknown"}));
  EXPECT_FALSE(exists());
  EXPECT_FALSE(take_elevation_request(*nonce));
}

// A request that cannot be removed could be taken again: it is not acted on
// while another program holds it, and is taken once it is free.
TEST_F(ElevationFile, ARequestThatCannotBeRemovedIsNotTaken) {
  const Result<std::string> nonce = save_elevation_request({"gpu"});
  ASSERT_TRUE(nonce.ok()) << nonce.error();
  const std::string bytes = read_file(elevation_request_path());
  {
    // This hold lets the file be read but not removed, so the take gets as far as the removal and
    // gives up there.
    const tarvex::testing::HeldFile held(elevation_request_path(), tarvex::testing::HeldFile::Against::saves);
    EXPECT_FALSE(take_elevation_request(*nonce));
  }
  EXPECT_EQ(read_file(elevation_request_path()), bytes);
  EXPECT_EQ(take_elevation_request(*nonce), std::vector<std::string>{"gpu"});
  EXPECT_FALSE(exists());
}

TEST_F(ElevationFile, NoncesAreFreshAndANewRequestReplacesTheOld) {
  const Result<std::string> first = save_elevation_request({});
  const Result<std::string> second = save_elevation_request({"timer"});
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(*first, *second);
  // The first nonce meets the second request, since the save replaced the file. This refused take
  // also uses that request up.
  EXPECT_FALSE(take_elevation_request(*first));
  ASSERT_TRUE(save_elevation_request({}).ok());
  EXPECT_NE(read_file(elevation_request_path()).find(R"("groups":[])"), std::string::npos);
}

TEST_F(ElevationFile, AcceptanceTable) {
  // The stored nonce and user are pasted into the JSON as they stand, so the user needs its
  // backslash escaped for JSON and again for C++.
  struct Row {
    const char* label;
    std::int64_t age;  // now minus at
    const char* stored_nonce;
    const char* user;
    const char* given_nonce;
    bool accepted;
  };
  // Each refused row breaks a single condition and keeps the others valid, so a failure points to
  // the check that let it through. The 120 and 121 second rows mark both sides of the age limit.
  const Row rows[] = {
      {"just written", 0, k_nonce, "desktop-7q\\\\ali", k_nonce, true},
      {"120 s old", 120, k_nonce, "desktop-7q\\\\ali", k_nonce, true},
      {"121 s old", 121, k_nonce, "desktop-7q\\\\ali", k_nonce, false},
      {"a second in the future", -1, k_nonce, "desktop-7q\\\\ali", k_nonce, false},
      {"another account", 5, k_nonce, "desktop-7q\\\\reza", k_nonce, false},
      {"user in other case", 5, k_nonce, "DESKTOP-7Q\\\\Ali", k_nonce, false},
      {"one digit off", 5, k_nonce, "desktop-7q\\\\ali", "0123456789abcdef0123456789abcdee", false},
      {"upper-case given nonce", 5, "abcdef0123456789abcdef0123456789", "desktop-7q\\\\ali",
       "ABCDEF0123456789ABCDEF0123456789", false},
      {"shorter given nonce", 5, k_nonce, "desktop-7q\\\\ali", "0123456789abcdef0123456789abcde", false},
      {"empty stored and given nonce", 5, "", "desktop-7q\\\\ali", "", false},
  };
  for (const Row& row : rows) {
    // Age 121 gives an `at` of 1764999879, and age -1 gives 1765000001, one second after now.
    put("{\"at\":" + std::to_string(k_now - row.age) + ",\"nonce\":\"" + row.stored_nonce + "\",\"user\":\"" +
        row.user + "\",\"groups\":[\"gpu\",\"timer\"]}");
    const auto groups = take_elevation_request(row.given_nonce, k_now);
    EXPECT_EQ(groups.has_value(), row.accepted) << row.label;
    if (row.accepted) {
      EXPECT_EQ(*groups, (std::vector<std::string>{"gpu", "timer"})) << row.label;
    }
    // Holds for refused rows too: the file is removed before the checks.
    EXPECT_FALSE(exists()) << row.label;
  }
}

TEST_F(ElevationFile, ExtremeTimesDoNotOverflow) {
  // The lowest time is far too old and the highest lies in the future. Subtracting the lowest from
  // now would exceed 64 bits, so the age must not be computed that way.
  const std::int64_t rows[] = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  for (const std::int64_t at : rows) {
    put("{\"at\":" + std::to_string(at) + ",\"nonce\":\"" + k_nonce +
        "\",\"user\":\"desktop-7q\\\\ali\",\"groups\":[]}");
    EXPECT_FALSE(take_elevation_request(k_nonce, k_now)) << at;
  }
}

TEST_F(ElevationFile, AnUnreadableRequestStaysInPlace) {
  // In turn: not JSON, no groups, a fractional time, and `at` given twice. In the last three the
  // nonce and user would match, so it is the parse that turns them away, before the removal.
  const char* rows[] = {
      "not json",
      R"({"at":1,"nonce":"0123456789abcdef0123456789abcdef","user":"desktop-7q\\ali"})",
      R"({"at":1.5,"nonce":"0123456789abcdef0123456789abcdef","user":"desktop-7q\\ali","groups":[]})",
      R"({"at":1,"nonce":"0123456789abcdef0123456789abcdef","user":"desktop-7q\\ali","groups":["gpu"],"at":1})",
  };
  for (const char* bytes : rows) {
    put(bytes);
    EXPECT_FALSE(take_elevation_request(k_nonce, k_now)) << bytes;
    // The bytes are compared, not just the file's presence, so a rewrite would show as well.
    EXPECT_EQ(read_file(elevation_request_path()), bytes);
  }
}

TEST(CurrentUserName, DomainBackslashUserLowerCased) {
  struct Row {
    // Nothing here stands for an unset variable. It counts as empty while the backslash stays, so
    // no domain with "Ali" gives "\ali".
    std::optional<std::string> domain;
    std::optional<std::string> user;
    const char* expected;
  };
  // The later rows go beyond ASCII: "Ö" and the Cyrillic name must be lowered too, while the
  // Persian letters have no case and come back unchanged.
  const Row rows[] = {
      {"DESKTOP-7Q", "Ali", "desktop-7q\\ali"},
      {std::nullopt, "Ali", "\\ali"},
      {"WORK", std::nullopt, "work\\"},
      {std::nullopt, std::nullopt, "\\"},
      {"ÖRNEK", "ИВАН", "örnek\\иван"},
      {"خانه", "رضا", "خانه\\رضا"},
  };
  for (const Row& row : rows) {
    ScopedEnv domain("USERDOMAIN", row.domain);
    ScopedEnv user("USERNAME", row.user);
    EXPECT_EQ(current_user_name(), row.expected);
  }
}

}  // namespace
}  // namespace tarvex::app
