/*
 * Checks that each group text parses back to its own id, that near misses are refused, and that an
 * unknown text is its own label.
 */
#include "engine/tweaks/groups/group_id.hpp"

#include <gtest/gtest.h>

namespace tarvex::engine {
namespace {

TEST(GroupId, ParsesExactTextsOnly) {
  for (const GroupId id : k_all_groups) EXPECT_EQ(parse_group_id(group_id_text(id)), id);
  EXPECT_EQ(parse_group_id("gpu"), GroupId::gpu);
  for (const char* text : {"GPU", "gpu ", "", "timer\n", "bios-tuner"}) EXPECT_FALSE(parse_group_id(text)) << text;
}

TEST(GroupId, LabelsAndTheirFallback) {
  EXPECT_EQ(group_label("timer"), "تایمر");
  EXPECT_EQ(group_label("storage"), "ذخیره\u200cسازی");
  EXPECT_EQ(group_label("foo"), "foo");
  EXPECT_EQ(group_label(""), "");
}

}  // namespace
}  // namespace tarvex::engine
