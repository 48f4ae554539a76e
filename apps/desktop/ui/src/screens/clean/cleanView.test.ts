import { describe, expect, it } from "vitest";
import type { CleanReport, CleanStatus, LastCleanView, TargetReport } from "../../shared/types";
import {
  cleanButtonText,
  cleanStateLabel,
  diskTotalLine,
  showsEmptyNote,
  showsFailedDetail,
  showsLastClean,
  targetSize,
} from "./cleanView";

const status = (over: Partial<CleanStatus>): CleanStatus => ({
  pending: false,
  stopped: [],
  last: null,
  groups: [],
  elevated: false,
  ...over,
});
const last = (state: LastCleanView["state"], reason: string | null = null): LastCleanView => ({
  state,
  label: "",
  services: [],
  reason,
  at: 1,
});
const target = (over: Partial<TargetReport>): TargetReport => ({
  id: "user-temp",
  title_fa: "",
  note_fa: "",
  files: 0,
  bytes: 0,
  removed_files: 0,
  removed_bytes: 0,
  failed: 0,
  missing: false,
  skipped: null,
  ...over,
});
const report = (over: Partial<CleanReport>): CleanReport => ({
  targets: [],
  files: 0,
  bytes: 0,
  removed_files: 0,
  removed_bytes: 0,
  failed: 0,
  at: 1,
  dry_run: true,
  ...over,
});

describe("last clean", () => {
  it.each([
    ["cleaned", "سرویس‌ها متوقف شدند"],
    ["restored", "سرویس‌ها بازگردانده شدند"],
    ["failed", "ناتمام ماند"],
    ["idle", "کاری نبود"],
    ["paused", "کاری نبود"],
  ])("labels %s", (state, label) => expect(cleanStateLabel(state)).toBe(label));

  it("decides which blocks show", () => {
    const rows: [CleanStatus | null, boolean, boolean, boolean][] = [
      // status, last block, empty note, failure detail
      [null, false, false, false],
      [status({}), false, true, false],
      [status({ last: last("idle") }), false, true, false],
      [status({ last: last("idle"), pending: true }), false, false, false],
      [status({ last: last("idle"), groups: [{ id: "gpu", age_secs: null }] }), false, false, false],
      [status({ last: last("cleaned") }), true, false, false],
      [status({ last: last("failed", "") }), true, false, false],
      [status({ last: last("failed", null) }), true, false, false],
      [status({ last: last("failed", "could not stop WSearch") }), true, false, true],
      [status({ last: last("restored", "odd") }), true, false, false],
    ];
    for (const [s, lastShown, empty, detail] of rows) {
      expect([showsLastClean(s), showsEmptyNote(s), showsFailedDetail(s)], JSON.stringify(s)).toEqual([
        lastShown,
        empty,
        detail,
      ]);
    }
  });
});

describe("disk report texts", () => {
  it("writes the scan and clean totals from their own fields", () => {
    const r = { files: 12, bytes: 1_572_864, removed_files: 3, removed_bytes: 2048 };
    expect(diskTotalLine(report({ ...r, dry_run: true }))).toBe("امکان آزادسازی ۱٫۵ مگابایت در ۱۲ فایل");
    expect(diskTotalLine(report({ ...r, dry_run: false }))).toBe("۲ کیلوبایت در ۳ فایل پاک شد");
  });

  it("sizes a target by the run's kind, and a missing one by its note", () => {
    const t = target({ bytes: 4096, removed_bytes: 1024 });
    expect(targetSize(t, true)).toBe("۴ کیلوبایت");
    expect(targetSize(t, false)).toBe("۱ کیلوبایت");
    expect(targetSize({ ...t, missing: true }, true)).toBe("روی این سیستم نیست");
  });

  it("names the clean button by the bytes found", () => {
    expect(cleanButtonText(report({ files: 0, bytes: 0 }))).toBe("چیزی برای پاک‌کردن نیست");
    expect(cleanButtonText(report({ files: 2, bytes: 2_147_483_648 }))).toBe("پاک‌کردن ۲ گیگابایت");
  });
});
