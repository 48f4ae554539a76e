/*
 * Checks path resolution against a small fixed table with an entry document, and against one
 * without it, where a miss has nothing to fall back to.
 */
#include "apps/desktop/shell/assets.hpp"

#include <gtest/gtest.h>

namespace tarvex::shell {
namespace {

// One shared byte serves as the body of each entry, because the lookup compares paths and does not
// read the content.
constexpr unsigned char k_none[] = {0};
constexpr Asset k_table[] = {
    {"/index.html", "text/html", k_none, 1},
    {"/about.html", "text/html", k_none, 1},
    {"/docs/index.html", "text/html", k_none, 1},
    {"/assets/index-AbC_12-x.js", "text/javascript", k_none, 1},
    {"/assets/index-AbC_12-x.css", "text/css", k_none, 1},
};

TEST(Assets, ResolvesRequestPathsAsTheShellServesThem) {
  const struct {
    const char* target;
    const char* expected;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-AbC_12-x.css", "/assets/index-AbC_12-x.css"},
      {"/assets/index-AbC_12-x.js?v=1", "/assets/index-AbC_12-x.js"},
      {"/assets/index-AbC_12-x.js#part", "/assets/index-AbC_12-x.js"},
      {"/about", "/about.html"},
      {"/about/", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      // Not in the table: the entry document.
      {"/assets/index-missing.js", "/index.html"},
      {"/../etc/passwd", "/index.html"},
      {"/ASSETS/index-AbC_12-x.css", "/index.html"},
      {"/favicon.ico", "/index.html"},
  };
  for (const auto& row : cases) {
    const Asset* asset = resolve_asset(k_table, row.target);
    // A null result must end the test here, since the next line dereferences it.
    ASSERT_NE(asset, nullptr) << row.target;
    EXPECT_EQ(asset->path, row.expected) << row.target;
  }
}

TEST(Assets, ATableWithoutEntryDocumentAnswersNothingForUnknownPaths) {
  const Asset only_script[] = {{"/app.js", "text/javascript", k_none, 1}};
  EXPECT_EQ(resolve_asset(only_script, "/missing"), nullptr);
  ASSERT_NE(resolve_asset(only_script, "/app.js"), nullptr);
  // find_asset compares the text as given, so the missing slash makes this a miss. resolve_asset
  // would find the same name, because it puts the slash back before searching.
  EXPECT_EQ(find_asset(only_script, "app.js"), nullptr);
}

}  // namespace
}  // namespace tarvex::shell
