import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { Group, KnownApp, PowerPlan } from "../../shared/types";
import { GroupRow } from "./GroupRow";
import { AppsPicker, PowerPlanPicker, TimerPicker } from "./Pickers";
import { fiveTwoOn, group, tweak } from "./testFixtures";

const noop = () => {};
const row = (g: Group, busy = false) =>
  renderToStaticMarkup(<GroupRow group={g} busy={busy} onMaster={noop} onTweak={noop} onRelaunch={noop} wide={false} />);
const switches = (html: string) => [...html.matchAll(/<button[^>]*role="switch"[^>]*>/g)].map((m) => m[0]);
const disabled = (tag: string) => / disabled=""/.test(tag);

const fiveSwitchable = [tweak("a"), tweak("b"), tweak("c", { on: false }), tweak("d", { on: false }), tweak("e", { on: false })];

describe("GroupRow", () => {
  it("a group the running preset holds names the preset's game, isolated, and a group it does not hold names none", () => {
    const held = row(group({ preset: { game: "steam:1172470", name: "Apex Legends" } }));
    expect(held).toContain('data-group-preset="steam:1172470"');
    expect(held).toContain("پریست «\u2068Apex Legends\u2069» این گروه را روشن نگه داشته است");
    expect(row(group())).not.toContain("data-group-preset");
  });

  it("on with two of five tweaks on: the mixed note and the all-tweaks state count them", () => {
    const html = row(group({ tweaks: fiveSwitchable }));
    expect(html).toContain("۳ تغییر از ۵ خاموش است");
    expect(html).toContain("۲ از ۵ روشن");
    expect(switches(html).some(disabled)).toBe(false);
  });

  it.each([
    ["two of five on", fiveSwitchable, "همه خاموش"],
    ["all five on", fiveSwitchable.map((t) => ({ ...t, on: true })), "همه روشن"],
  ])("off with %s: no mixed note, %s, and only the master switch enabled", (_, tweaks, state) => {
    const html = row(group({ on: false, tweaks }));
    expect(html).not.toContain("خاموش است");
    expect(html).toContain(`>${state}</span>`);
    const [master, ...rest] = switches(html);
    expect(disabled(master)).toBe(false);
    expect(rest).toHaveLength(6);
    expect(rest.every(disabled)).toBe(true);
  });

  it("busy disables the tweak switches and the all-tweaks switch but not the master switch", () => {
    const [master, ...rest] = switches(row(group({ tweaks: fiveSwitchable }), true));
    expect(disabled(master)).toBe(false);
    expect(rest.every(disabled)).toBe(true);
  });

  it("one switchable tweak gives no all-tweaks line; keyless and unavailable tweaks have no switch but count", () => {
    const html = row(group({ tweaks: [tweak("a"), tweak(null), tweak("x", { available: false, note: "فقط Intel" })] }));
    expect(html).not.toContain("همهٔ تغییرهای این گروه");
    expect(switches(html)).toHaveLength(2);
    expect(html).toContain("این گروه ۳ تغییر انجام می‌دهد");
    expect(html).toContain("فقط Intel");
  });

  it("three risky tweaks show the badge with ۳ and each risky line its own badge", () => {
    const risky = { impact: "risky" as const };
    const html = row(group({ tweaks: [tweak("a", risky), tweak("b", risky), tweak(null, risky), tweak("c")] }));
    expect(html).toContain("۳ مورد پرخطر");
    expect(html.match(/>پرخطر</g)).toHaveLength(3);
  });

  it.each([
    ["one category: a plain list", fiveTwoOn, 0],
    ["two categories: a label each", [tweak("a", { category: "x", category_label: "یک" }), tweak("b", { category: null, category_label: null })], 2],
  ])("%s", (_, tweaks, labels) => {
    const html = row(group({ tweaks }));
    expect(html.match(/text-\[10\.5px\] font-semibold/g) ?? []).toHaveLength(labels);
    if (labels) expect(html).toContain(">سایر</p>");
  });

  it("a locked admin group: dimmed, its switch disabled, the lock before the reason and the relaunch button", () => {
    const html = row(group({ on: false, locked: true, needs_admin: true, reason: "نیاز به اجرای با دسترسی مدیر", tweaks: [tweak("a")] }));
    expect(html).toMatch(/class="tx-row[^"]*opacity-70/);
    expect(disabled(switches(html)[0])).toBe(true);
    expect(html).toMatch(/data-testid="reason-lock"[^]*نیاز به اجرای با دسترسی مدیر/);
    expect(html).toContain("اجرا با دسترسی مدیر</button>");
  });

  it("a failed group shows the lock and the reason without the relaunch button", () => {
    const html = row(group({ id: "timer", on: false, locked: true, reason: "تایمر اعمال نشد" }));
    expect(html).toContain("reason-lock");
    expect(html).not.toContain("اجرا با دسترسی مدیر");
    expect(html).toContain('id="group-timer-title"');
  });

  it("writes the back end's texts as text, never as markup", () => {
    const html = row(group({ reason: "<b>x</b>", tweaks: [tweak("k", { title: "<img src=x>", note: "<i>n</i>" })] }));
    expect(html).not.toMatch(/<b>|<img|<i>/);
    expect(html).toContain("&lt;img src=x&gt;");
  });

  it("an unknown group id is titled by the id", () => {
    expect(row(group({ id: "mystery" }))).toContain('id="group-mystery-title" class="text-[14px] font-semibold text-white">mystery<');
  });
});

const plans: PowerPlan[] = [
  { guid: "aaaaaaaa-0000-0000-0000-000000000001", name: "Balanced", active: true, own: false },
  { guid: "bbbbbbbb-0000-0000-0000-000000000002", name: "", active: false, own: false },
  { guid: "cccccccc-0000-0000-0000-000000000003", name: "Tarvex Desktop", active: false, own: true },
];
const app = (id: string, installed: boolean): KnownApp => ({ id, label: id.toUpperCase(), setting: "hw", installed, selected: false });
const six = ["discord", "chrome", "edge", "brave", "firefox", "steam"].map((id, i) => app(id, i === 0 || i === 5));

describe("pickers", () => {
  it("the timer picker marks the selected option and names its effect", () => {
    const html = renderToStaticMarkup(
      <TimerPicker
        options={[
          { key: "default", title: "پیش‌فرض", effect: "هیچ" },
          { key: "1ms", title: "۱", effect: "متعادل" },
        ]}
        timer="1ms"
        disabled={false}
        onChange={noop}
      />,
    );
    expect(html.match(/aria-checked="true"/g)).toHaveLength(1);
    expect(html).toMatch(/aria-checked="true"[^>]*data-key="1ms"/);
    expect(html).toContain("در حالت فعلی: متعادل.");
  });

  it("the power picker counts the plans, shows an unnamed plan by its GUID and badges the program's own", () => {
    const html = renderToStaticMarkup(<PowerPlanPicker plans={plans} active={plans[1].guid} disabled={false} onChange={noop} />);
    expect(html).toContain("طرح برق — ۳ طرح روی این سیستم");
    // The name is isolated: a Latin name or GUID keeps the full stop at its end.
    expect(html).toContain(`طرح فعال: <bdi>${plans[1].guid}</bdi>.`);
    expect(html.match(/همین الان فعال است/g)).toHaveLength(1);
    expect(html.match(/طرح تاروکس/g)).toHaveLength(1);
  });

  it("the apps picker with nothing installed shows only its empty text", () => {
    const html = renderToStaticMarkup(<AppsPicker known={six.map((a) => ({ ...a, installed: false }))} selection={[]} disabled={false} onChange={noop} />);
    expect(html).toContain("هیچ‌یک از برنامه‌های این فهرست");
    expect(html).not.toContain("role=\"checkbox\"");
    expect(html).not.toContain("انتخاب همهٔ برنامه‌ها");
  });

  it.each([
    ["both installed selected", ["discord", "steam"], true, false],
    ["nothing selected", [], true, true],
    ["all six selected", six.map((a) => a.id), false, false],
  ])("the apps picker with %s", (_, selection, selectAll, emptyNote) => {
    const html = renderToStaticMarkup(<AppsPicker known={six} selection={selection} disabled={false} onChange={noop} />);
    expect(html.match(/role="checkbox"/g)).toHaveLength(2);
    expect(html.includes("انتخاب همهٔ برنامه‌ها")).toBe(selectAll);
    expect(html.includes("هیچ برنامه‌ای انتخاب نشده است")).toBe(emptyNote);
  });
});
