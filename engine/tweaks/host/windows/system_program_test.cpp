/*
 * Checks argument quoting, program runs and system-folder paths against the real system. The
 * quoting test uses the parser that Windows itself exports, so it needs no second copy of the
 * rules, and the run test starts cmd.exe with and without capture.
 */
#include "engine/tweaks/host/windows/system_program.hpp"

#include <gtest/gtest.h>

#include "engine/common/windows/win_text.hpp"
#include "engine/tweaks/host/windows/system_folder.hpp"

namespace tarvex::engine {
namespace {

using CommandLineToArgvWFn = LPWSTR*(WINAPI*)(LPCWSTR command_line, int* count);

// Every quoted argument comes back whole from the system's own parser.
TEST(SystemProgram, QuotedArgumentsSurviveTheCommandLineParser) {
  // `parse` points into this DLL, so `shell` has to live as long as the calls.
  const SystemLibrary shell = SystemLibrary::load(L"shell32.dll");
  const auto parse = shell.function<CommandLineToArgvWFn>("CommandLineToArgvW");
  ASSERT_TRUE(parse);
  const std::wstring arguments[] = {
      L"/Query",
      L"\\Microsoft\\Windows\\Application Experience\\ProgramDataUpdater",
      L"",
      L"a\"b",
      L"trailing\\",
      L"trailing space\\",
      L"two\\\\\"quotes\"",
      L"tab\there",
      L"\\\\server\\share",
      L"فارسی با فاصله",
  };
  for (const std::wstring& argument : arguments) {
    // A program name comes first because the parser treats the first token by different rules; the
    // argument under test is then argv[1].
    const std::wstring command_line = L"program.exe " + quote_argument(argument);
    int count = 0;
    LPWSTR* argv = parse(command_line.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(count, 2) << to_utf8(command_line);
    if (count == 2) {
      EXPECT_EQ(std::wstring(argv[1]), argument) << to_utf8(command_line);
    }
    LocalFree(argv);
  }
  // Text that needs no quoting must come back without added quotes.
  EXPECT_EQ(quote_argument(L"/TN"), L"/TN");
  EXPECT_EQ(quote_argument(L"a b"), L"\"a b\"");
}

TEST(SystemProgram, RunsFromTheSystemFolderAndCapturesOutput) {
  const auto echoed = run_system_program(L"cmd.exe", {L"/c", L"echo tarvex"}, true);
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->exit_code, 0u);
  EXPECT_NE(echoed->output.find("tarvex"), std::string::npos) << echoed->output;

  // A nonzero exit code is still a completed run, unlike the missing program below.
  const auto failed = run_system_program(L"cmd.exe", {L"/c", L"exit 3"}, true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->exit_code, 3u);

  const auto uncaptured = run_system_program(L"cmd.exe", {L"/c", L"echo ignored"}, false);
  ASSERT_TRUE(uncaptured);
  EXPECT_EQ(uncaptured->exit_code, 0u);
  EXPECT_TRUE(uncaptured->output.empty());

  EXPECT_FALSE(run_system_program(L"tarvex-no-such-program.exe", {}, true));
}

TEST(SystemProgram, SystemFileIsAFullPathInTheSystemFolder) {
  const auto path = system_file(L"schtasks.exe");
  ASSERT_TRUE(path);
  wchar_t folder[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(folder, MAX_PATH), 0u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(path->rfind(folder, 0), 0u);
  // The backslash and `schtasks.exe` make 1 + 12 = 13 characters.
  EXPECT_EQ(path->substr(path->size() - 13), L"\\schtasks.exe");
  EXPECT_FALSE(SystemLibrary::load(L"tarvex-no-such-library.dll"));
}

}  // namespace
}  // namespace tarvex::engine
