import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatAge, formatBytes, formatClock, formatDayPhrase, formatOneDecimal, toPersianDigits } from "./format";

describe("toPersianDigits", () => {
  it.each([
    [1234, "۱۲۳۴"],
    ["0.1.12", "۰.۱.۱۲"],
    [0, "۰"],
    ["v9-x", "v۹-x"],
    [null, "null"],
  ])("%s gives %s", (input, expected) => {
    expect(toPersianDigits(input)).toBe(expected);
  });
});

describe("formatOneDecimal", () => {
  it.each([
    [1.44, "۱٫۴"],
    [1.46, "۱٫۵"],
    [2, "۲"],
    [9.96, "۱۰"],
    [0.05, "۰٫۱"],
    [12.3, "۱۲٫۳"],
  ])("%s gives %s", (input, expected) => {
    expect(formatOneDecimal(input)).toBe(expected);
  });
});

const KiB = 1024;
const MiB = 1024 * KiB;
const GiB = 1024 * MiB;

describe("formatBytes", () => {
  it.each([
    [0, "۰ بایت"],
    [-5, "۰ بایت"],
    [1023, "۱۰۲۳ بایت"],
    [1024, "۱ کیلوبایت"],
    [1_048_575, "۱۰۲۴ کیلوبایت"],
    [1_048_576, "۱ مگابایت"],
    [1.5 * MiB, "۱٫۵ مگابایت"],
    [99.94 * MiB, "۹۹٫۹ مگابایت"],
    [150 * MiB, "۱۵۰ مگابایت"],
    [2 * GiB, "۲ گیگابایت"],
    [2048 * GiB, "۲۰۴۸ گیگابایت"],
  ])("%s bytes gives %s", (input, expected) => {
    expect(formatBytes(input)).toBe(expected);
  });
});

describe("formatAge", () => {
  it.each([
    [undefined, "بدون تاریخ"],
    [null, "بدون تاریخ"],
    [-30, "همین حالا"],
    [59, "همین حالا"],
    [59.6, "۱ دقیقه پیش"],
    [60, "۱ دقیقه پیش"],
    [3599, "۵۹ دقیقه پیش"],
    [3600, "۱ ساعت پیش"],
    [86_399, "۲۳ ساعت پیش"],
    [86_400, "۱ روز پیش"],
    [10 * 86_400, "۱۰ روز پیش"],
  ])("%s seconds gives %s", (input, expected) => {
    expect(formatAge(input)).toBe(expected);
  });
});

// Local times are built with the Date constructor, so the rows hold in any
// machine time zone.
const at = (y: number, mo: number, d: number, h = 12, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime() / 1000;

describe("formatClock", () => {
  it.each([
    [at(2026, 3, 1, 9, 5), "۰۹:۰۵"],
    [at(2026, 3, 1, 0, 0), "۰۰:۰۰"],
    [at(2026, 3, 1, 23, 59), "۲۳:۵۹"],
  ])("%s gives %s", (input, expected) => {
    expect(formatClock(input)).toBe(expected);
  });
});

describe("formatDayPhrase", () => {
  const now = at(2026, 12, 16, 10, 0);
  it.each([
    [at(2026, 12, 16, 0, 1), "امروز"],
    [at(2026, 12, 17, 8, 0), "امروز"],
    [at(2026, 12, 15, 23, 59), "دیروز"],
    [at(2026, 11, 17, 12), "۲۹ روز پیش"],
    [at(2026, 11, 16, 12), "۱ ماه پیش"],
    [at(2025, 12, 17, 12), "۱۲ ماه پیش"],
    [at(2025, 12, 16, 12), "۱ سال پیش"],
    [at(2023, 12, 1, 12), "۳ سال پیش"],
  ])("day precision: %s gives %s", (input, expected) => {
    expect(formatDayPhrase(input, "day", now)).toBe(expected);
  });

  it.each(["second", "file"])("precision %s adds the clock after a comma", (precision) => {
    expect(formatDayPhrase(at(2026, 12, 15, 9, 5), precision, now)).toBe("دیروز، ۰۹:۰۵");
  });

  describe("with the clock of the machine", () => {
    beforeEach(() => {
      vi.useFakeTimers();
      vi.setSystemTime(new Date(2026, 11, 16, 10, 0));
    });
    afterEach(() => vi.useRealTimers());
    it("now defaults to the current time", () => {
      expect(formatDayPhrase(at(2026, 12, 14), "day")).toBe("۲ روز پیش");
    });
  });
});

describe("formatDayPhrase across a daylight-saving change", () => {
  const saved = process.env.TZ;
  beforeEach(() => {
    process.env.TZ = "Europe/Berlin";
  });
  afterEach(() => {
    process.env.TZ = saved;
  });
  it("counts a 23-hour day and a 25-hour day as one day each", () => {
    expect(new Date(2026, 5, 1).getTimezoneOffset()).toBe(-120);
    // 2026-03-29 and 2026-10-25 are the change days in Berlin.
    expect(formatDayPhrase(at(2026, 3, 28, 12), "day", at(2026, 3, 30, 12))).toBe("۲ روز پیش");
    expect(formatDayPhrase(at(2026, 10, 24, 12), "day", at(2026, 10, 26, 12))).toBe("۲ روز پیش");
    expect(formatDayPhrase(at(2026, 3, 29, 1), "day", at(2026, 3, 30, 0, 30))).toBe("دیروز");
  });
});
