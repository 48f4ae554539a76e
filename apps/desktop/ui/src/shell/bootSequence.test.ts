import { describe, expect, it } from "vitest";
import type { DashboardStatus } from "../shared/types";
import { runBootReads } from "./bootSequence";

const record = { elevated: false, groups: [] } as unknown as DashboardStatus;

// A back end that answers from the given read on (0 = never), on a fake clock.
function backEnd(answersFrom: number) {
  let clock = 0;
  const readsAt: number[] = [];
  const notes: string[] = [];
  return {
    readsAt,
    notes,
    steps: {
      readStatus: async () => {
        readsAt.push(clock);
        if (answersFrom > 0 && readsAt.length >= answersFrom) return record;
        throw "engine not ready";
      },
      note: (message: string) => {
        notes.push(message);
      },
      sleep: async (ms: number) => {
        clock += ms;
      },
    },
  };
}

describe("boot reads", () => {
  it("stops at the first answer and notes how many reads it took", async () => {
    const b = backEnd(3);
    const outcome = await runBootReads(b.steps);
    expect(outcome).toEqual({ status: record, attempts: 3, error: null });
    expect(b.readsAt).toEqual([0, 350, 1150]);
    expect(b.notes).toEqual(["boot ok after 3 read(s)"]);
  });

  it("reads once when the back end answers at once", async () => {
    const b = backEnd(1);
    expect((await runBootReads(b.steps)).attempts).toBe(1);
    expect(b.notes).toEqual(["boot ok after 1 read(s)"]);
  });

  it("gives up after five reads on the fixed schedule", async () => {
    const b = backEnd(0);
    const outcome = await runBootReads(b.steps);
    expect(outcome).toEqual({ status: null, attempts: 5, error: "engine not ready" });
    expect(b.readsAt).toEqual([0, 350, 1150, 2750, 6150]);
    expect(b.notes).toEqual(["boot failed after 5 read(s)"]);
  });

  it("stops reading and notes nothing once the shell has gone away", async () => {
    const b = backEnd(0);
    let alive = true;
    const outcome = await runBootReads({
      ...b.steps,
      readStatus: async () => {
        alive = false;
        return b.steps.readStatus();
      },
      alive: () => alive,
    });
    expect(outcome.attempts).toBe(1);
    expect(b.notes).toEqual([]);
  });

  it("hands on the back end's own error of the last read, which names the file", async () => {
    const b = backEnd(0);
    const errors = ["engine not ready", "prefs.json could not be read: Permission denied"];
    let reads = 0;
    const outcome = await runBootReads({
      ...b.steps,
      readStatus: async () => {
        reads += 1;
        throw errors[Math.min(reads, errors.length) - 1];
      },
    });
    expect(outcome.error).toBe("prefs.json could not be read: Permission denied");
  });
});
