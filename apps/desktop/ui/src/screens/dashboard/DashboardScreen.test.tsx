import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { DashboardStatus } from "../../shared/types";
import { DashboardScreen } from "./DashboardScreen";
import { SystemCard } from "./SideCards";
import { group, status } from "./testFixtures";

const html = (s: DashboardStatus, startup = false) =>
  renderToStaticMarkup(<DashboardScreen status={s} onStatus={() => {}} startup={startup} onStartupChange={() => {}} />);
const boostSwitch = (out: string) => out.match(/<button[^>]*aria-labelledby="boost-label"[^>]*>/)![0];
const locked = (id: string) => group({ id, on: false, locked: true, needs_admin: true, reason: "نیاز به اجرای با دسترسی مدیر" });

describe("DashboardScreen", () => {
  it("all groups locked: ۰ of ۰, an empty gauge, boost off and its switch disabled, the banner counts them", () => {
    const out = html(status(["a", "b", "c"].map(locked)));
    expect(out).toContain('data-testid="boost-count">۰<');
    expect(out).toContain("از ۰ گروه روشن");
    expect(out).toContain('data-percent="0"');
    expect(out).toMatch(/>۰(<!-- -->)?٪<\/span>/);
    expect(boostSwitch(out)).toMatch(/aria-checked="false"[^>]* disabled=""/);
    expect(out).toContain("۳ گروه فقط با دسترسی مدیر کار می‌کنند.");
    expect(out.match(/>اجرا با دسترسی مدیر</g)).toHaveLength(3);
  });

  it("ten unlocked with seven on: ۷ of ۱۰, the gauge at ۷۰ with its arc 70 % drawn, boost off", () => {
    const groups = [...Array(10)].map((_, i) => group({ id: `g${i}`, on: i < 7 }));
    const out = html(status(groups));
    expect(out).toContain('data-testid="boost-count">۷<');
    expect(out).toContain("از ۱۰ گروه روشن");
    expect(out).toMatch(/>۷۰(<!-- -->)?٪<\/span>/);
    const circumference = 2 * Math.PI * 40;
    const offset = Number(out.match(/stroke-dashoffset="([\d.]+)"/)![1]);
    expect(offset).toBeCloseTo(circumference * 0.3, 3);
    expect(out).toContain(">خاموش</span>");
    expect(boostSwitch(out)).not.toContain(' disabled=""');
  });

  it("every unlocked group on shows boost running; no admin group means no banner and no relaunch button", () => {
    const out = html(status([group({ id: "a" }), group({ id: "b" })], { elevated: true }));
    expect(boostSwitch(out)).toContain('aria-checked="true"');
    expect(out).toContain(">در حال اجرا</span>");
    expect(out).not.toContain("elevation-banner");
    expect(out).not.toContain("اجرا با دسترسی مدیر");
    expect(out).toContain(">دسترسی مدیر</span>");
  });

  const timerOptions: DashboardStatus["timer_options"] = [
    { key: "default", title: "پیش‌فرض ویندوز", effect: "e" },
    { key: "1ms", title: "۱٫۰ میلی‌ثانیه", effect: "e" },
    { key: "0.5ms", title: "۰٫۵ میلی‌ثانیه", effect: "e" },
  ];
  it.each([
    ["0.5ms", true, "تایمر ۰٫۵ میلی‌ثانیه"],
    ["1ms", true, "تایمر ۱٫۰ میلی‌ثانیه"],
    ["default", true, "تایمر پیش‌فرض ویندوز"],
    ["0.5ms", false, null],
    ["1ms", false, null],
  ])("the timer chip shows the chosen resolution (%s) only while the timer group is on (%s)", (timer, on, chip) => {
    const groups = [group({ id: "timer", on }), group({ id: "gpu", on: true })];
    const out = html(status(groups, { timer: timer as DashboardStatus["timer"], timer_options: timerOptions }));
    const chips = [...out.matchAll(/>(تایمر [^<]*)</g)].map((m) => m[1]);
    expect(chips).toEqual(chip === null ? [] : [chip]);
    expect(out).toContain("بدون ری‌استارت");
  });

  it.each([
    [null, false],
    ["", false],
    ["نقطهٔ بازگردانی ساخته نشد", true],
  ])("restore warning %j shown: %s", (warning, shown) => {
    const out = html(status([group()], { restore_warning: warning }));
    expect(out.includes("restore-warning")).toBe(shown);
    if (shown) expect(out).toContain(`>${warning}</p>`);
  });

  it("shows the timer picker only while timer is on, the power picker only while power is on, the apps picker always", () => {
    const pickers = (timerOn: boolean, powerOn: boolean) => {
      const out = html(status([group({ id: "timer", on: timerOn }), group({ id: "power", on: powerOn }), group({ id: "apps", on: false })]));
      return ["timer-picker", "power-picker", "apps-picker"].filter((p) => out.includes(p));
    };
    expect(pickers(false, false)).toEqual(["apps-picker"]);
    expect(pickers(true, false)).toEqual(["timer-picker", "apps-picker"]);
    expect(pickers(false, true)).toEqual(["power-picker", "apps-picker"]);
  });

  it("a row of timer or power spans both columns only while on", () => {
    const out = html(status([group({ id: "timer", on: true }), group({ id: "power", on: false }), group({ id: "gpu", on: true })]));
    expect(out.match(/lg:col-span-2/g)).toHaveLength(1);
    expect(out).toMatch(/lg:col-span-2 min-\[68.75rem\]:col-span-1" data-on="true" data-group="timer"/);
  });

  it.each([
    [true, "پنجره بسته می‌ماند"],
    [false, "با ورود به ویندوز اجرا نمی‌شود"],
  ])("start with Windows %s reads %s", (startup, line) => {
    const out = html(status([group()]), startup);
    expect(out).toContain(line);
    expect(out).toMatch(new RegExp(`role="switch" aria-checked="${startup}" aria-labelledby="startup-label"`));
  });
});

describe("SystemCard", () => {
  const system = {
    lines: [{ label: "پردازنده", value: "Ryzen" }],
    recommendations: [
      { id: "r1", group: "timer", title: "دقت تایمر", reason: "دلیل", recommended: true },
      { id: "r2", group: "power", title: "طرح برق", reason: "دلیل دیگر", recommended: false },
    ],
    recommendedGroups: ["timer"],
  };
  it.each([
    [false, true, "تشخیص خودکار سخت‌افزار"],
    [true, false, "سخت‌افزار این دستگاه خوانده نشد"],
  ])("unknown %s: badge %s and its line", (unknown, badge, line) => {
    const out = renderToStaticMarkup(<SystemCard system={{ ...system, unknown }} />);
    expect(out.includes(">خودکار</span>")).toBe(badge);
    expect(out).toContain(line);
    expect(out.match(/توصیه برای سیستم شما/g)).toHaveLength(1);
    expect(out).toContain('aria-label="توصیه‌ها"');
  });

  it("with no lines and no recommendations shows neither list", () => {
    const out = renderToStaticMarkup(<SystemCard system={{ lines: [], recommendations: [], recommendedGroups: [], unknown: true }} />);
    expect(out).not.toContain("<dl");
    expect(out).not.toContain("توصیه‌ها");
  });
});
