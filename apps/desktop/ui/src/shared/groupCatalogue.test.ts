import { Cog, Timer } from "lucide-react";
import { describe, expect, it } from "vitest";
import { groupCatalogue, groupInfo } from "./groupCatalogue";

describe("groupCatalogue", () => {
  it("lists the thirteen groups in the order of the group ids", () => {
    expect(groupCatalogue.map((row) => row.id)).toEqual([
      "timer", "islc", "game_mode", "power", "network", "storage", "gpu",
      "adapter", "peripheral", "services", "bios_tuner", "debloat", "apps",
    ]);
    for (const row of groupCatalogue) {
      expect(row.title).not.toBe("");
      expect(row.subtitle).not.toBe("");
    }
  });

  it("finds a known group with its texts and icon", () => {
    const timer = groupInfo("timer");
    expect(timer.title).toBe("دقت تایمر");
    expect(timer.icon).toBe(Timer);
  });

  it("shows an unknown id by itself with the cog icon", () => {
    expect(groupInfo("turbo")).toEqual({ id: "turbo", title: "turbo", subtitle: "", icon: Cog });
  });
});
