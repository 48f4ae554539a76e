/*
 * Covers building the context, version parsing and the large-stack thread within the test process.
 * The fatal path ends its process, so it runs in a child: one test starts this same program again,
 * filtered to a probe test, and checks the exit code. An environment variable tells the probe that
 * it is in that child.
 */
#include "apps/desktop/shell/context.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "engine/common/environment.hpp"
#include "engine/common/sized_thread.hpp"
#include "engine/test_support/child_process.hpp"
#include "engine/test_support/scoped_env.hpp"

namespace tarvex::shell {

// Declared outside the unnamed namespace so that it has external linkage and can be defined in
// another source file. Its table must hold "/index.html", or build_context refuses it.
AssetTable test_site_assets();

namespace {

TEST(Context, CarriesTheCompiledConfigurationTheAssetsAndThePermissionTable) {
  Result<Context> context = build_context(test_site_assets());
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_EQ(context->config.product_name, "Tarvex");
  EXPECT_EQ(context->config.version, "0.1.12");
  EXPECT_EQ(context->version.major, 0u);
  EXPECT_EQ(context->version.minor, 1u);
  EXPECT_EQ(context->version.patch, 12u);
  const WindowConfig& window = context->config.window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Tarvex");
  EXPECT_EQ(window.width, 1180u);
  EXPECT_EQ(window.height, 760u);
  EXPECT_EQ(window.min_width, 980u);
  EXPECT_EQ(window.min_height, 660u);
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(window.decorations);
  EXPECT_EQ(context->acl.size(), 97u);
  EXPECT_EQ(context->assets.size(), test_site_assets().size());
  EXPECT_EQ(context->default_window_icon, Icon{32512});
}

TEST(Context, RefusesATableWithoutTheEntryDocument) {
  const Result<Context> context = build_context(AssetTable{});
  ASSERT_FALSE(context.ok());
  EXPECT_EQ(context.error(), "the asset table has no entry document /index.html");
}

// Each rejected text breaks one rule: "01.1.1" has a leading zero, "1..2" an empty part, and
// "1.2.-3" a sign, which from_chars does not read into an unsigned number.
TEST(Context, ParsesSemanticVersionsOnly) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"0.1.12", true}, {"10.0.0", true}, {"0.1", false},   {"0.1.12.0", false}, {"01.1.1", false},
               {"a.b.c", false}, {"", false},      {"1..2", false}, {"1.2.-3", false}};
  for (const auto& row : cases) EXPECT_EQ(parse_semantic_version(row.text).ok(), row.ok) << row.text;
}

TEST(Context, SizedThreadRunsTheWorkWithItsLargeStack) {
  std::thread::id worker;
  bool deep = false;
  ASSERT_TRUE(run_on_sized_thread(k_context_thread_stack, [&] {
    worker = std::this_thread::get_id();
    // More than the 1 MiB a default Windows thread has.
    volatile char frame[6 * 1024 * 1024];
    // Writing both ends makes the thread use the whole span of the array, and volatile keeps the
    // compiler from dropping the accesses. The sum 1 + 2 shows that both values were kept.
    frame[0] = 1;
    frame[sizeof(frame) - 1] = 2;
    deep = frame[0] + frame[sizeof(frame) - 1] == 3;
  }));
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_TRUE(deep);
}

// The empty table makes create_context end the process, so an ordinary run of all tests has to
// skip this one.
TEST(ContextProbe, FailingContext) {
  if (!environment_variable("TARVEX_CONTEXT_PROBE")) GTEST_SKIP() << "helper process only";
  create_context(AssetTable{});
}

TEST(Context, AContextThatCannotBeBuiltEndsTheProcessWithCode101) {
  // Must be set before the child starts, so that the child inherits it and the probe does not
  // skip.
  tarvex::testing::ScopedEnv probe("TARVEX_CONTEXT_PROBE", std::string("1"));
  auto child = tarvex::testing::ChildProcess::start_self({"--gtest_filter=ContextProbe.FailingContext"});
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->wait(), 101);
}

}  // namespace
}  // namespace tarvex::shell
