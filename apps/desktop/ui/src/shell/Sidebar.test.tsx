import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { Sidebar, type SidebarProps } from "./Sidebar";

const base: SidebarProps = { view: "boost", onView: () => {}, elevated: false, appVersion: "", hasLighting: false };
const html = (props: Partial<SidebarProps>) => renderToStaticMarkup(<Sidebar {...base} {...props} />);

describe("Sidebar", () => {
  it.each([
    ["0.1.12", "نسخه ۰.۱.۱۲"],
    ["", "برنامهٔ دسکتاپ"],
  ])("version %j reads %s", (appVersion, line) => {
    expect(html({ appVersion })).toContain(`>${line}</p>`);
  });

  it("writes what the back end sent as text, never as markup", () => {
    const out = html({ appVersion: '<img src=x onerror="alert(1)">' });
    expect(out).not.toContain("<img src=x");
    expect(out).toContain("&lt;img src=x");
  });

  it.each([
    [false, 4],
    [true, 5],
  ])("with lighting devices %s shows %i navigation items", (hasLighting, count) => {
    expect(html({ hasLighting }).match(/class="tx-nav-item"/g)).toHaveLength(count);
  });

  it("marks only the current view as active", () => {
    const out = html({ view: "clean" });
    expect(out.match(/data-active="true"/g)).toHaveLength(1);
    expect(out.match(/aria-current="page"/g)).toHaveLength(1);
    expect(out).toMatch(/data-active="true" aria-current="page"><svg[^]*?پاک‌سازی و تاریخچه/);
  });

  it.each([
    [true, "#3ddc97", "دسترسی مدیر فعال است"],
    [false, "#f5a623", "بدون دسترسی مدیر اجرا شده‌اید"],
  ])("elevated %s shows the %s dot and its note", (elevated, colour, note) => {
    const out = html({ elevated });
    expect(out).toContain(`background:${colour}`);
    expect(out).toContain(note);
  });
});
