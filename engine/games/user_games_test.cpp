/*
 * Runs the user's game list against a real JSON file in a temporary data folder, with the Windows
 * folder set through environment variables. Most adds go through a fixture that answers the
 * existence test from a set of paths, so no executable has to exist; a derived fixture creates
 * real files for the platform's own test. The tests compare the file's bytes before and after a
 * call as well as the returned values, because a refused or failed change must leave the file as
 * it was. Held files and captured diagnostic lines cover lists that cannot be read, set aside or
 * written.
 */
#include "engine/games/user_games.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "engine/common/utf8_path.hpp"
#include "engine/games/game_file.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/set_aside_record.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::read_file;
using testing::write_file;

using AddResult = AddedUserGame;

// The letter takes two bytes in UTF-8, so 40 of them fill the 80-byte name limit exactly and 41
// make 82.
std::string persian_letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "ب";
  return text;
}

// A data folder of its own, the Windows folder at C:\Windows, and files that
// exist only where a test says so.
class UserGames : public ::testing::Test {
 protected:
  AddResult add(std::string_view exe, std::optional<std::string_view> name = std::nullopt,
                Genre genre = Genre::other) {
    // The set matches byte for byte, case included, so a test must enter each spelling it wants to
    // exist.
    return add_user_game(exe, name, genre, [this](std::string_view path) { return files.count(std::string(path)) > 0; });
  }
  std::string path_of(const std::filesystem::path& path) const { return path_to_utf8(path); }

  // The order of these members counts: appdata takes its value from dir, so dir must be built
  // first, and it is destroyed last. SystemRoot is left without a value so that the machine's own
  // Windows folder cannot decide a result.
  TempDir dir;
  ScopedEnv appdata{"APPDATA", path_to_utf8(dir.path())};
  ScopedEnv windir{"WINDIR", "C:\\Windows"};
  ScopedEnv system_root{"SystemRoot", std::nullopt};
  std::set<std::string> files;
};

TEST_F(UserGames, AnAddedGameIsStoredInTheFileForm) {
  files = {"C:\\Games\\Foo.EXE", "C:\\Games\\\"Bar\".exe"};
  const AddResult foo = add("C:\\Games\\Foo.EXE", std::nullopt, Genre::racing);
  ASSERT_TRUE(std::holds_alternative<UserGame>(foo));
  // The id is written out, not computed, so a change in how user_game_id derives it shows up here.
  // Such a change would stop matching the ids in lists already saved.
  EXPECT_EQ(std::get<UserGame>(foo), (UserGame{"user:de5d236661c12fb5", "Foo", "C:\\Games\\Foo.EXE", Genre::racing}));
  EXPECT_EQ(read_file(user_games_path()),
            R"([{"id":"user:de5d236661c12fb5","name":"Foo","exe":"C:\\Games\\Foo.EXE","genre":"racing"}])");

  // The quotes in the path must be escaped in the JSON and come back unchanged.
  ASSERT_TRUE(std::holds_alternative<UserGame>(add("C:\\Games\\\"Bar\".exe", "  بازی من\t", Genre::mmorpg)));
  const std::vector<UserGame> games = load_user_games();
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].name, "Foo");  // game order: Latin before Persian
  EXPECT_EQ(games[1].name, "بازی من");
  EXPECT_EQ(games[1].exe, "C:\\Games\\\"Bar\".exe");
  EXPECT_EQ(parse_user_games(user_games_json(games)), games);
  EXPECT_EQ(user_games_json({}), "[]");
}

TEST_F(UserGames, ChecksComeInTheirOrder) {
  // The folder is 3 + 251 + 1 = 255 bytes long, so adding "x.exe" gives 260, the limit itself, and
  // "xy.exe" gives 261.
  const std::string long_dir = "C:\\" + std::string(251, 'a') + "\\";
  // The explicit length of 16 keeps the NUL and what follows it; without it the string would end
  // after "C:\Games\a".
  const std::string with_nul("C:\\Games\\a\0b.exe", 16);
  // Even where the existence test would answer yes, a control character
  // refuses the path.
  files = {"C:\\Games\\Foo.exe", "C:\\Games\\Foo.EXE", "C:\\Games\\.exe",  "C:\\Games\\Foo.txt",
           "C:\\Windows\\System32\\cmd.exe", long_dir + "x.exe", long_dir + "xy.exe", with_nul,
           "C:\\Games\\a\nb.exe", "C:\\Games\\a\x7f" "b.exe", "C:\\Games\\a\xc2\x85" "b.exe"};
  struct Row {
    std::string exe;
    std::optional<UserGameError> error;  // nothing: accepted
  };
  // The rows share one list and run in order: the last is AlreadyListed only because the row
  // before it was accepted. The 200 Persian letters make 407 bytes in 207 characters, which shows
  // that bytes are counted, and that path is not in the set, so its length is judged before its
  // existence. Missing.txt likewise shows the extension judged before existence. Some literals are
  // split because the "b" after a hex escape would be read as another hex digit.
  const Row rows[] = {
      {"", UserGameError::NotFound},
      {long_dir + "x.exe", std::nullopt},                // 260 bytes
      {long_dir + "xy.exe", UserGameError::Unusable},    // 261 bytes
      {"C:\\" + persian_letters(200) + ".exe", UserGameError::Unusable},
      {"C:\\Games\\Foo.exe.bak", UserGameError::NotExe},
      {"C:\\Games\\.exe", UserGameError::NotExe},
      {"C:\\Games\\Foo.txt", UserGameError::NotExe},
      {"C:\\Games\\Missing.txt", UserGameError::NotExe},
      {"C:\\Games\\Foo.ex", UserGameError::NotExe},
      {"C:\\Games\\Foo", UserGameError::NotExe},
      {"C:\\Games\\Missing.exe", UserGameError::NotFound},
      {with_nul, UserGameError::NotFound},
      {"C:\\Games\\a\nb.exe", UserGameError::NotFound},
      {"C:\\Games\\a\x7f" "b.exe", UserGameError::NotFound},
      {"C:\\Games\\a\xc2\x85" "b.exe", UserGameError::NotFound},
      {"C:\\Windows\\System32\\cmd.exe", UserGameError::Unusable},
      {"C:\\Games\\Foo.exe", std::nullopt},
      {"C:\\Games\\Foo.EXE", UserGameError::AlreadyListed},
  };
  for (const Row& row : rows) {
    // No file exists until the first accepted row, so a missing file counts as empty text. A
    // refusal that created a file with anything in it would then show as a difference.
    const std::string before = std::filesystem::exists(user_games_path()) ? read_file(user_games_path()) : "";
    const AddResult result = add(row.exe);
    if (row.error) {
      ASSERT_TRUE(std::holds_alternative<UserGameError>(result)) << row.exe;
      EXPECT_EQ(std::get<UserGameError>(result), *row.error) << row.exe;
      const std::string after = std::filesystem::exists(user_games_path()) ? read_file(user_games_path()) : "";
      EXPECT_EQ(after, before) << row.exe;
    } else {
      EXPECT_TRUE(std::holds_alternative<UserGame>(result)) << row.exe;
    }
  }
  // The two accepted rows are the 260-byte path and Foo.exe.
  EXPECT_EQ(load_user_games().size(), 2u);
}

TEST_F(UserGames, NamesAreTrimmedOrTakenFromTheFileAndLimitedTo80Bytes) {
  struct Row {
    std::string exe;
    std::optional<std::string> name;
    std::optional<std::string> stored;  // nothing: Unusable
  };
  // A blank name counts as none and gives way to the stem, which for "d.x.exe" is "d.x". The limit
  // applies to the trimmed name and to a name taken from the file alike: the last path is only 90
  // bytes long, so its 81-byte stem is what refuses it.
  const Row rows[] = {
      {"C:\\G\\a.exe", "  Half-Life \u3000", "Half-Life"},
      {"C:\\G\\b.exe", std::nullopt, "b"},
      {"C:\\G\\c.exe", " \t\n", "c"},
      {"C:\\G\\d.x.exe", "", "d.x"},
      {"C:\\G\\e.exe", std::string(80, 'n'), std::string(80, 'n')},
      {"C:\\G\\f.exe", std::string(81, 'n'), std::nullopt},
      {"C:\\G\\g.exe", persian_letters(40), persian_letters(40)},
      {"C:\\G\\h.exe", persian_letters(41), std::nullopt},
      {"C:\\G\\" + std::string(81, 's') + ".exe", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    files.insert(row.exe);
    const AddResult result = add(row.exe, row.name);
    if (row.stored) {
      ASSERT_TRUE(std::holds_alternative<UserGame>(result)) << row.exe;
      EXPECT_EQ(std::get<UserGame>(result).name, *row.stored);
      // The lookup reads the file again, so this compares what was stored with what the add
      // returned.
      EXPECT_EQ(find_user_game(user_game_id(row.exe)), std::get<UserGame>(result));
    } else {
      ASSERT_TRUE(std::holds_alternative<UserGameError>(result)) << row.exe;
      EXPECT_EQ(std::get<UserGameError>(result), UserGameError::Unusable);
      EXPECT_FALSE(find_user_game(user_game_id(row.exe)));
    }
  }
}

TEST_F(UserGames, SystemPathsAreThoseUnderTheWindowsFoldersSystemSubfolders) {
  // The folder must match as a whole component with something below it: "System32x.exe" only
  // begins like one, and "C:\Windows\System32" has no separator after it.
  const std::pair<const char*, bool> rows[] = {
      {"c:/windows/system32/notepad.exe", true},
      {"C:\\WINDOWS\\SysWOW64\\x.exe", true},
      {"C:\\Windows\\WinSxS\\a\\b.exe", true},
      {"C:\\Windows\\notepad.exe", false},
      {"C:\\Windows\\System32x.exe", false},
      {"C:\\Windows\\System32", false},
      {"D:\\Windows\\System32\\x.exe", false},
      {"C:\\Games\\System32\\x.exe", false},
  };
  for (const auto& [path, system] : rows) EXPECT_EQ(is_system_path(path), system) << path;

  // WINDIR still names C:\Windows, so this path matches only if the second variable is tried after
  // the first fails. The trailing backslash must not prevent the match.
  ScopedEnv other_root{"SystemRoot", "D:\\WinNT\\"};
  EXPECT_TRUE(is_system_path("d:\\winnt\\system32\\x.exe"));
  // Each of these roots is empty once its separators are stripped. If an empty root were compared,
  // "\system32\x.exe" would count as a system path.
  for (const char* root : {"\\", "", "/"}) {
    ScopedEnv windir_root{"WINDIR", root};
    ScopedEnv system_root_root{"SystemRoot", root};
    EXPECT_FALSE(is_system_path("\\system32\\x.exe")) << root;
    EXPECT_FALSE(is_system_path("C:\\Windows\\System32\\x.exe")) << root;
  }
}

TEST(UserGameTexts, StemsAndErrorTexts) {
  // A name that is all extension keeps its full text as the stem, though add_user_game would
  // refuse such a path. The fallback name is for paths with no last component.
  const std::pair<const char*, const char*> stems[] = {
      {"C:\\Games\\Foo.exe", "Foo"}, {"C:\\Games\\Foo.tar.exe", "Foo.tar"}, {"Foo.exe", "Foo"},
      {"C:/Games/.exe", ".exe"},     {"C:\\", "بازی"},                      {"", "بازی"},
  };
  for (const auto& [path, stem] : stems) EXPECT_EQ(exe_stem_name(path), stem) << path;
  // Each text is checked against its own enumerator, so a table put in another order fails here.
  EXPECT_EQ(add_game_error_text(UserGameError::NotFound), "این فایل پیدا نشد؛ شاید جابه\u200cجا یا حذف شده باشد.");
  EXPECT_EQ(add_game_error_text(UserGameError::NotExe), "فقط فایل اجرایی با پسوند exe. قابل افزودن است.");
  EXPECT_EQ(add_game_error_text(UserGameError::Unusable),
            "این مسیر یا نام قابل استفاده نیست؛ نام کوتاه\u200cتری بنویسید.");
  EXPECT_EQ(add_game_error_text(UserGameError::AlreadyListed), "این بازی از قبل در فهرست شما هست.");
}

TEST_F(UserGames, UnreadableFilesReadAsEmptyAndAreNeverRewrittenByAReader) {
  // In turn: a missing member, a genre in the wrong case, a number for a path, a repeated member,
  // a good element followed by null, an object in place of the array, a byte order mark, text
  // after the array, and an empty file.
  const char* rows[] = {
      R"([{"id":"user:1","name":"a","exe":"C:\\a.exe"}])",
      R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"Racing"}])",
      R"([{"id":"user:1","name":"a","exe":1,"genre":"racing"}])",
      R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"racing","genre":"racing"}])",
      R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"racing"},null])",
      R"({"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"racing"})",
      "\xEF\xBB\xBF[]",
      "[] x",
      "",
  };
  for (const char* bytes : rows) {
    write_file(user_games_path(), bytes);
    EXPECT_TRUE(load_user_games().empty()) << bytes;
    EXPECT_FALSE(find_user_game("user:1"));
    // Most of these rows contain the id, yet the removal finds nothing, because the list as a
    // whole reads as empty. It must not save that empty list over the file, which the next
    // comparison checks.
    EXPECT_EQ(remove_user_game("user:1").value(), false);
    EXPECT_EQ(read_file(user_games_path()), bytes);
  }
  // Blanks around the array, members in another order and an unknown member are all accepted.
  write_file(user_games_path(), R"( [{"x":[1],"genre":"sandbox","exe":"e","name":"n","id":"user:1"}] )");
  EXPECT_EQ(load_user_games(), (std::vector<UserGame>{{"user:1", "n", "e", Genre::sandbox}}));
}

TEST_F(UserGames, AnAddSetsAnUnreadableListAsideBeforeReplacingItAndLogsIt) {
  // One element with a genre a newer version might write.
  const char* const unreadable = R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"rhythm"}])";
  write_file(user_games_path(), unreadable);
  files = {"D:\\Games\\b.exe"};
  testing::DiagnosticLines log;
  ASSERT_TRUE(std::holds_alternative<UserGame>(add("D:\\Games\\b.exe")));
  EXPECT_EQ(load_user_games().size(), 1u);
  // The copy must hold the old bytes exactly, since the new list contains nothing of the game it
  // replaced.
  EXPECT_EQ(testing::set_aside_copies(user_games_path()), std::vector<std::string>{unreadable});
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("user-games-unreadable-"), std::string::npos) << log.lines()[0];

  // A readable list is replaced in place, with nothing more set aside.
  files.insert("D:\\Games\\c.exe");
  ASSERT_TRUE(std::holds_alternative<UserGame>(add("D:\\Games\\c.exe")));
  EXPECT_EQ(load_user_games().size(), 2u);
  EXPECT_EQ(testing::set_aside_copies(user_games_path()).size(), 1u);
  EXPECT_EQ(log.lines().size(), 1u);
}

// A NUL byte ends nlohmann's input; what follows it still makes the list
// unreadable, so the add sets it aside rather than writing over it.
TEST_F(UserGames, AListFollowedByANulAndJunkIsSetAsideByAnAdd) {
  using namespace std::string_literals;
  // The s suffix makes this a std::string, so the NUL can be appended as a character and the text
  // after it is kept.
  const std::string unreadable = R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"racing"}])"s + '\0' + "junk";
  write_file(user_games_path(), unreadable);
  EXPECT_TRUE(load_user_games().empty());
  files = {"D:\\Games\\b.exe"};
  ASSERT_TRUE(std::holds_alternative<UserGame>(add("D:\\Games\\b.exe")));
  EXPECT_EQ(load_user_games().size(), 1u);
  EXPECT_EQ(testing::set_aside_copies(user_games_path()), std::vector<std::string>{unreadable});
}

TEST_F(UserGames, AListThatCannotBeReadOrSetAsideFailsTheChangeWithItsErrorAndStaysAsItWas) {
  const char* const valid = R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"racing"}])";
  const char* const unreadable = R"([{"id":"user:1","name":"a","exe":"C:\\a.exe","genre":"rhythm"}])";
  const struct {
    const char* name;
    const char* bytes;
    testing::HeldFile::Against against;
    const char* error_start;
    std::size_t log_lines;
  } rows[] = {
      {"a valid list that cannot be read", valid, testing::HeldFile::Against::reads,
       "user-games.json could not be read: ", 0},
      {"an unreadable list that cannot be set aside", unreadable, testing::HeldFile::Against::moves,
       "user-games.json could not be set aside: ", 1},
  };
  files = {"D:\\Games\\b.exe"};
  for (const auto& row : rows) {
    write_file(user_games_path(), row.bytes);
    testing::DiagnosticLines log;
    {
      // The inner block releases the file before the checks below, which have to read it again.
      const testing::HeldFile held(user_games_path(), row.against);
      const AddResult added = add("D:\\Games\\b.exe");
      ASSERT_TRUE(std::holds_alternative<Error>(added)) << row.name;
      EXPECT_TRUE(std::get<Error>(added).text.starts_with(row.error_start)) << std::get<Error>(added).text;
      const Result<bool> removed = remove_user_game("user:1");
      // Only the list that cannot be read must make the removal fail. The unreadable one counts as
      // empty, so the removal finds no such id and has nothing to save.
      if (row.against == testing::HeldFile::Against::reads) {
        ASSERT_FALSE(removed.ok()) << row.name;
        EXPECT_EQ(removed.error(), std::get<Error>(added).text);
      }
    }
    EXPECT_EQ(read_file(user_games_path()), row.bytes) << row.name;
    EXPECT_TRUE(testing::set_aside_copies(user_games_path()).empty()) << row.name;
    EXPECT_EQ(log.lines().size(), row.log_lines) << row.name;
  }
}

TEST_F(UserGames, RemovingDropsEveryEntryOfTheIdAndKeepsTheOthersInOrder) {
  // Removing from a list that does not exist must not create the file.
  EXPECT_EQ(remove_user_game("user:1").value(), false);
  EXPECT_FALSE(std::filesystem::exists(user_games_path()));

  const std::vector<UserGame> games = {{"user:1", "a", "a.exe", Genre::other},
                                       {"user:2", "b", "b.exe", Genre::moba},
                                       {"user:1", "c", "c.exe", Genre::other},
                                       {"user:3", "d", "d.exe", Genre::racing}};
  // The list is saved directly because add_user_game would refuse the second "user:1". A lookup
  // gives the first of the two, while the removal drops both and leaves elements 1 and 3.
  ASSERT_TRUE(save_user_games(games));
  EXPECT_EQ(find_user_game("user:1"), games[0]);
  EXPECT_FALSE(find_user_game("USER:1"));
  EXPECT_EQ(remove_user_game("user:1").value(), true);
  EXPECT_EQ(load_user_games(), (std::vector<UserGame>{games[1], games[3]}));

  // A folder where the file must go: the save fails and says why, and an
  // add cannot read the list.
  std::filesystem::remove(user_games_path());
  // This makes user-games.json itself a folder, with another folder inside it.
  std::filesystem::create_directories(user_games_path() / "x");
  ASSERT_TRUE(save_user_games({}).ok() == false);
  files.insert("C:\\Games\\Foo.exe");
  const AddResult blocked = add("C:\\Games\\Foo.exe");
  ASSERT_TRUE(std::holds_alternative<Error>(blocked));
  EXPECT_EQ(std::get<Error>(blocked).text, "user-games.json could not be read: not a regular file");

  // A list that reads but cannot be replaced: the failed write says why,
  // naming the file, whatever holds it.
  std::filesystem::remove_all(user_games_path());
  write_file(user_games_path(), "[]");
  // The list reads well here, so nothing has to be set aside, and even a file held against moves
  // gives the error of the write.
  for (const auto against : {testing::HeldFile::Against::moves, testing::HeldFile::Against::saves}) {
    const testing::HeldFile held(user_games_path(), against);
    const AddResult unsaved = add("C:\\Games\\Foo.exe");
    ASSERT_TRUE(std::holds_alternative<Error>(unsaved));
    EXPECT_TRUE(std::get<Error>(unsaved).text.starts_with("user-games.json could not be written: "))
        << std::get<Error>(unsaved).text;
  }
  EXPECT_EQ(read_file(user_games_path()), "[]");
}

// Real files through the platform's own existence test.
class UserGameFiles : public UserGames {
 protected:
  std::string fixture(std::string_view name) {
    write_file(dir / name, "MZ");
    return path_of(dir / name);
  }
};

TEST_F(UserGameFiles, TheExistenceTestKnowsFilesFromFolders) {
  const std::string foo = fixture("Foo.EXE");
  // A folder named like an executable passes the extension check, so only the existence test can
  // refuse it.
  std::filesystem::create_directories(dir / "x.exe");
  EXPECT_TRUE(is_existing_file(foo));
  EXPECT_FALSE(is_existing_file(path_of(dir / "x.exe")));
  EXPECT_FALSE(is_existing_file(path_of(dir / "missing.exe")));

  const AddResult added = add_user_game(foo, std::nullopt, Genre::sandbox);
  ASSERT_TRUE(std::holds_alternative<UserGame>(added));
  std::string escaped;
  // JSON doubles each backslash, and the temporary folder's path is known only at run time, so the
  // expected text is built here.
  for (const char c : foo) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(read_file(user_games_path()),
            R"([{"id":")" + user_game_id(foo) + R"(","name":"Foo","exe":")" + escaped + R"(","genre":"sandbox"}])");
  // Whether the file system takes this as the same file or a second one, both spellings give one
  // id. The different name does not make it another game.
  const std::string again = fixture("foo.exe");
  const AddResult twice = add_user_game(again, "Other", Genre::other);
  ASSERT_TRUE(std::holds_alternative<UserGameError>(twice));
  EXPECT_EQ(std::get<UserGameError>(twice), UserGameError::AlreadyListed);
  EXPECT_EQ(std::get<UserGameError>(add_user_game(path_of(dir / "x.exe"), std::nullopt, Genre::other)),
            UserGameError::NotFound);

  // This replaces the fixture's WINDIR for the rest of the test. The file really exists, so the
  // refusal comes from where it lies.
  ScopedEnv windows{"WINDIR", path_of(dir / "Windows")};
  const std::string system = fixture("Windows/System32/x.exe");
  EXPECT_EQ(std::get<UserGameError>(add_user_game(system, std::nullopt, Genre::other)), UserGameError::Unusable);
  EXPECT_EQ(load_user_games().size(), 1u);
}

TEST_F(UserGameFiles, ConcurrentAddsAllLand) {
  std::vector<std::string> paths;
  for (int i = 0; i < 32; ++i) paths.push_back(fixture("game" + std::to_string(i) + ".exe"));
  std::vector<std::thread> threads;
  std::atomic<int> added{0};
  for (const std::string& path : paths) {
    // Each thread copies its path and shares only the atomic counter. Without the lock around
    // load, change and save, two threads could read the same list and the later save would drop
    // the other's game, leaving fewer than 32.
    threads.emplace_back([&, path] {
      if (std::holds_alternative<UserGame>(add_user_game(path, std::nullopt, Genre::other))) ++added;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(added, 32);
  const std::vector<UserGame> games = load_user_games();
  ASSERT_EQ(games.size(), 32u);
  // The strict comparison rules out a repeated name as well as a wrong order. It compares text,
  // not numbers, so "game10" comes before "game2".
  for (std::size_t i = 1; i < games.size(); ++i) EXPECT_LT(games[i - 1].name, games[i].name);
}

}  // namespace
}  // namespace tarvex::engine
