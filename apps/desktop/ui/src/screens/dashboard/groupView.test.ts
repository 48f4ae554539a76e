import { describe, expect, it } from "vitest";
import { allTweaksKeys, boostView, groupView, toggledAppSelection, tweakCategories } from "./groupView";
import { fiveTwoOn, group, tweak } from "./testFixtures";

describe("groupView", () => {
  it.each([
    ["on, two of five on", group({ tweaks: fiveTwoOn }), { h: 5, k: 2, allOn: false, mixed: true }],
    ["off, two of five on", group({ on: false, tweaks: fiveTwoOn }), { h: 5, k: 2, allOn: false, mixed: false }],
    ["off, all on", group({ on: false, tweaks: [tweak("a"), tweak("b")] }), { h: 2, k: 2, allOn: true, mixed: false }],
    ["on, none on", group({ tweaks: [tweak("a", { on: false }), tweak("b", { on: false })] }), { h: 2, k: 0, allOn: false, mixed: false }],
    ["no switchable tweak", group({ tweaks: [tweak(null), tweak("x", { available: false })] }), { h: 0, k: 0, allOn: false, mixed: false }],
  ])("%s", (_, g, expected) => {
    expect(groupView(g)).toMatchObject(expected);
  });

  it("counts risky tweaks among all of them, switchable or not", () => {
    const risky = { impact: "risky" as const };
    expect(groupView(group({ tweaks: [tweak(null, risky), tweak("a", { ...risky, available: false }), tweak("b", risky), tweak("c")] })).risky).toBe(3);
  });
});

describe("tweakCategories", () => {
  it("keeps first-occurrence order, labels by the first tweak, and puts a missing category under other", () => {
    const cats = tweakCategories([
      tweak("a", { category: "capture", category_label: "ضبط" }),
      tweak("b", { category: null, category_label: null }),
      tweak("c", { category: "capture", category_label: "دیگر" }),
      tweak("d", { category: "mode", category_label: "حالت" }),
    ]);
    expect(cats.map((c) => [c.id, c.label, c.tweaks.map((t) => t.key)])).toEqual([
      ["capture", "ضبط", ["a", "c"]],
      ["other", null, ["b"]],
      ["mode", "حالت", ["d"]],
    ]);
  });
});

describe("allTweaksKeys", () => {
  it.each([
    [true, ["a", "c", "f"]],
    [false, ["b", "e"]],
  ])("target %s sends the switchable tweaks that differ, in list order", (target, keys) => {
    expect(allTweaksKeys(group({ tweaks: fiveTwoOn }), target)).toEqual(keys);
  });
});

describe("toggledAppSelection", () => {
  it.each([
    [["discord", "steam"], "discord", ["steam"]],
    [["steam"], "chrome", ["steam", "chrome"]],
    [[], "edge", ["edge"]],
    [["steam", "edge", "steam"], "steam", ["edge"]],
  ])("%j with %s gives %j", (selection, id, expected) => {
    expect(toggledAppSelection(selection, id)).toEqual(expected);
  });
});

describe("boostView", () => {
  const rows = (pattern: string) =>
    [...pattern].map((c, i) => group({ id: `g${i}`, locked: c === "L", needs_admin: c === "L", on: c === "1" }));
  it.each([
    ["all locked", "LLLL", { unlocked: 0, onCount: 0, isBoostOn: false, fraction: 0, percent: 0, adminGroups: 4 }],
    ["ten unlocked, seven on", "1111111000LL", { unlocked: 10, onCount: 7, isBoostOn: false, percent: 70, adminGroups: 2 }],
    ["every unlocked on", "111L", { unlocked: 3, onCount: 3, isBoostOn: true, fraction: 1, percent: 100 }],
    ["two of three on", "110", { percent: 67, isBoostOn: false }],
  ])("%s", (_, pattern, expected) => {
    expect(boostView(rows(pattern))).toMatchObject(expected);
  });
});
