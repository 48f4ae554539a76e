import { describe, expect, it } from "vitest";
import type { ActivityItem, PowerPlan, TimerOption } from "../../shared/types";
import { activityCountLine, activityOrder, activitySourceLabel, activityText, activityWhen } from "./activityView";

const item = (over: Partial<ActivityItem>): ActivityItem => ({
  id: "x",
  kind: "group",
  subject: "",
  label: "",
  state: "",
  count: 0,
  bytes: 0,
  at: 1_700_000_000,
  precision: "second",
  source: "tweaks-snapshot.json",
  ...over,
});

const timerOptions: TimerOption[] = [{ key: "1ms", title: "۱ میلی‌ثانیه", effect: "متعادل" }];
const powerPlans: PowerPlan[] = [{ guid: "381b4222-f694-41f0-9685-ff5bb260df2e", name: "Balanced", active: true, own: false }];
const lookups = { timerOptions, powerPlans };

describe("activityOrder", () => {
  it("puts newer first and breaks ties by id in code-unit order, shorter prefix first", () => {
    const feed = [
      item({ id: "group:power", at: 10 }),
      item({ id: "auto", at: 20 }),
      item({ id: "group:gpu", at: 10 }),
      item({ id: "apps", at: 20 }),
      item({ id: "group", at: 10 }),
      item({ id: "Z", at: 10 }),
    ];
    expect(activityOrder(feed).map((i) => i.id)).toEqual(["apps", "auto", "Z", "group", "group:gpu", "group:power"]);
    expect(feed[0].id).toBe("group:power");
  });
});

describe("activityText", () => {
  const rows: [Partial<ActivityItem>, string, string | null][] = [
    [{ kind: "group", subject: "game_mode", count: 3 }, "حالت بازی روشن شد", "۳ مقدار قبلی برای بازگردانی نگه داشته شد."],
    [{ kind: "group", subject: "mystery", count: 0 }, "mystery روشن شد", "نسخهٔ قبلیِ تنظیمات این گروه نگه داشته شد."],
    [{ kind: "preset", subject: "steam:730", label: "CS2", count: 2 }, "پیش‌تنظیم بازی «CS2» فعال شد", "۲ گروه برای این بازی روشن شد."],
    [
      { kind: "preset", subject: "steam:730", label: "", count: 0 },
      "پیش‌تنظیم بازی «steam:730» فعال شد",
      "این پیش‌تنظیم گروه تازه‌ای روشن نکرد؛ گروه‌هایش از قبل روشن بودند.",
    ],
    [{ kind: "clean", state: "restored", count: 2 }, "سرویس‌های پاک‌سازی بازگردانده شدند", "۲ سرویس دوباره روشن شد."],
    [{ kind: "clean", state: "restored", count: 0 }, "سرویس‌های پاک‌سازی بازگردانده شدند", "فهرست سرویس‌های متوقف‌شده خالی بود."],
    [{ kind: "clean", state: "failed", count: 2 }, "پاک‌سازی کامل نشد", "بخشی از کار انجام نشد؛ صفحهٔ پاک‌سازی می‌گوید چه چیزی مانده."],
    [{ kind: "clean", state: "cleaned", count: 0 }, "سرویس‌های غیرضروری متوقف شدند", "۰ سرویس برای بوست خاموش شد."],
    [
      { kind: "restore_point" },
      "نقطهٔ بازیابی ساخته شد",
      "ویندوز برای همان روز یک نقطهٔ بازگردانی ساخت؛ پیش از این تنظیمات.",
    ],
    [{ kind: "disk", count: 12, bytes: 1_572_864 }, "فایل‌های موقت پاک شدند", "۱۲ فایل، ۱٫۵ مگابایت آزاد شد."],
    [{ kind: "disk", count: 0, bytes: 0 }, "پاک‌سازی فایل‌های موقت اجرا شد", "این بار چیزی برای پاک‌کردن پیدا نشد."],
    [{ kind: "timer", state: "1ms" }, "دقت تایمر روی «۱ میلی‌ثانیه» تنظیم شد", "متعادل"],
    [{ kind: "timer", state: "0.25ms" }, "دقت تایمر انتخاب شد", "کلید ذخیره‌شده: 0.25ms"],
    [
      { kind: "power_plan", subject: "381b4222-f694-41f0-9685-ff5bb260df2e" },
      "طرح برق «Balanced» انتخاب شد",
      "از این به بعد گروه طرح برق همین طرح را فعال می‌کند.",
    ],
    [{ kind: "power_plan", subject: "11111111-2222-3333-4444-555555555555" }, "طرح برق انتخاب شد", "شناسهٔ ذخیره‌شده: 11111111-2222-3333-4444-555555555555"],
    [{ kind: "apps", count: 3 }, "۳ برنامه برای گروه برنامه‌ها انتخاب شد", "گروه برنامه‌ها فقط همین برنامه‌ها را تنظیم می‌کند."],
    [{ kind: "apps", count: 0 }, "هیچ برنامه‌ای برای گروه برنامه‌ها انتخاب نشد", "با این انتخاب، گروه برنامه‌ها چیزی را تغییر نمی‌دهد."],
    [{ kind: "tweaks", count: 4 }, "تغییرهای درون‌گروهی به‌روز شد", "۴ تغییر خاموش است؛ بقیهٔ تغییرهای گروه اعمال می‌شوند."],
    [{ kind: "auto", state: "armed" }, "بوست خودکار روشن شد", "با اجرای هر بازی، پیش‌تنظیم همان بازی خودکار فعال می‌شود."],
    [{ kind: "auto", state: "disarmed" }, "بوست خودکار خاموش شد", "دیگر با اجرای بازی چیزی خودکار فعال نمی‌شود."],
    [{ kind: "lighting" as ActivityItem["kind"] }, "تغییری ثبت شد", null],
  ];
  it.each(rows)("%o", (over, title, detail) => {
    const text = activityText(item(over), lookups);
    expect({ title: text.title, detail: text.detail === null ? null : text.detail + (text.code ?? "") }).toEqual({ title, detail });
  });
});

describe("source, time and count lines", () => {
  it("labels known sources, shows an unknown one as it came, and ignores inherited names", () => {
    expect(activitySourceLabel("restore.json")).toBe("روز نقطهٔ بازیابی");
    expect(activitySourceLabel("odd-file.json")).toBe("odd-file.json");
    expect(activitySourceLabel("constructor")).toBe("constructor");
  });

  it("gives the day alone for day precision and adds the clock otherwise", () => {
    const at = Math.floor(new Date(2026, 11, 16, 9, 5).getTime() / 1000);
    const now = at + 3600;
    expect(activityWhen(item({ at, precision: "day" }), now)).toBe("امروز");
    expect(activityWhen(item({ at, precision: "file" }), now)).toBe("امروز، ۰۹:۰۵");
    expect(activityWhen(item({ at, precision: "second" }), now + 86_400)).toBe("دیروز، ۰۹:۰۵");
  });

  it("counts items and distinct sources in Persian digits", () => {
    const feed = [item({ source: "a" }), item({ source: "b" }), item({ source: "a" })];
    expect(activityCountLine(feed)).toBe("۳ مورد از ۲ پرونده");
  });
});
