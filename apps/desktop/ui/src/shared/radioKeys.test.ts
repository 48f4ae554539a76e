import { describe, expect, it } from "vitest";
import { radioKeyTarget, radioTabIndex } from "./radioKeys";

describe("radioKeyTarget", () => {
  it("steps with the arrows in the reading direction, wraps, and jumps with Home and End", () => {
    const rows: [string, number, number, boolean, number | null][] = [
      ["ArrowDown", 0, 3, true, 1],
      ["ArrowDown", 2, 3, true, 0],
      ["ArrowUp", 0, 3, true, 2],
      ["ArrowLeft", 0, 3, true, 1],
      ["ArrowRight", 0, 3, true, 2],
      ["ArrowLeft", 0, 3, false, 2],
      ["ArrowRight", 0, 3, false, 1],
      ["Home", 2, 3, true, 0],
      ["End", 0, 3, true, 2],
      ["Enter", 1, 3, true, null],
      ["Tab", 1, 3, true, null],
      ["ArrowDown", 0, 0, true, null],
      ["ArrowDown", 0, 1, true, 0],
    ];
    for (const [key, index, count, rtl, expected] of rows) {
      expect(radioKeyTarget(key, index, count, rtl), `${key} ${index}/${count} ${rtl ? "rtl" : "ltr"}`).toBe(expected);
    }
  });

  it("gives the group one tab stop: the chosen option, else the first", () => {
    expect([0, 1, 2].map((i) => radioTabIndex(i, 1))).toEqual([-1, 0, -1]);
    expect([0, 1, 2].map((i) => radioTabIndex(i, -1))).toEqual([0, -1, -1]);
  });
});
