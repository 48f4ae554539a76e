/*
 * Runs a table of small VDF texts through the text overload of vdf_values, so each row exercises
 * the tokenizer and the key lookup together.
 */
#include "engine/games/vdf.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

using Values = std::vector<std::string>;

TEST(Vdf, ValuesOfAKey) {
  struct Case {
    std::string_view what, text, key;
    Values values;
  };
  // In a raw literal, C:\\Steam reaches the tokenizer with both backslashes; in an ordinary
  // literal, as in the expected values, the same spelling holds one. Check which kind a row uses
  // before editing it.
  const Case cases[] = {
      {"nesting ignored, text order",
       R"("libraryfolders" { "0" { "path" "C:\\Steam" "apps" { "10" "1" } } "1" { "path" "D:\\Lib" } })", "path",
       {"C:\\Steam", "D:\\Lib"}},
      {"key ignores ASCII case", R"("Path" "a" "PATH" "b" "pAtH" "c")", "path", {"a", "b", "c"}},
      {"doubled backslash gives one", R"("path" "D:\\Games\\Lib")", "path", {"D:\\Games\\Lib"}},
      {"escapes", "\"k\" \"a\\nb\\tc\\\"d\\qe\"", "k", {"a\nb\tc\"dqe"}},
      {"a value is not read again as a key", R"("k" "k" "x")", "k", {"k"}},
      {"a key as the last token has no value", R"("x" "k")", "k", {}},
      {"comments and bare words skipped", "// a comment, k v\n k { \"k\" \"v\" }", "k", {"v"}},
      {"unclosed token still counts", "\"k\" \"open", "k", {"open"}},
      {"trailing backslash dropped", "\"k\" \"end\\", "k", {"end"}},
      {"multi-byte characters kept", "\"name\" \"بازی \\\"۲\\\"\"", "name", {"بازی \"۲\""}},
      {"empty value", R"("appid" "" "appid" "7")", "appid", {"", "7"}},
      {"key length must match", R"("paths" "a" "pat" "b")", "path", {}},
      {"no quotes at all", "{ path C:\\x }", "path", {}},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and c.what names the
  // row.
  for (const Case& c : cases) EXPECT_EQ(vdf_values(c.text, c.key), c.values) << c.what;
}

}  // namespace
}  // namespace tarvex::engine
