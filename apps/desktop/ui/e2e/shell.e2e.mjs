// Browser tests of the page shell. Each test gets the running back end and a
// fresh browser profile; `mockOnly` tests arrange failures only the mock can
// make.
import assert from "node:assert/strict";
import { openPage, screenshotPath } from "./harness.mjs";

const nav = 'nav[aria-label="صفحه‌ها"]';
const dashboardLabel = "بهینه‌سازی";
const splash = '[data-testid="splash"]';
const engineError = '[data-testid="engine-error"]';
const paletteSwitch = '[data-testid="palette-switch"]';
const minimise = 'button[aria-label="کوچک‌کردن"]';
const hideToTray = 'button[aria-label="بستن به ناحیهٔ اعلان"]';
const retry = "text=دوباره تلاش کن";

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function bootToDashboard(page, url) {
  await page.goto(url);
  await page.locator(`${nav} button[aria-current="page"]`).waitFor({ timeout: 15_000 });
  await page.locator(splash).waitFor({ state: "detached", timeout: 15_000 });
}

async function withPage(fn, options) {
  const p = await openPage(options);
  try {
    await fn(p);
  } finally {
    await p.close();
  }
}

export const tests = [
  {
    name: "boot reaches the dashboard place, notes its reads and reads the side facts once",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        await bootToDashboard(page, backend.url);
        assert.equal((await page.locator(`${nav} button[aria-current="page"]`).innerText()).trim(), dashboardLabel);
        assert.equal(await page.locator('main[data-view="boost"]').count(), 1);
        assert.equal(await page.locator(engineError).count(), 0);
        await sleep(300);
        const notes = named("boot_note").map((c) => c.args.message);
        assert.equal(notes.length, 1);
        assert.match(notes[0], backend.kind === "mock" ? /^boot ok after 1 read\(s\)$/ : /^boot ok after [1-5] read\(s\)$/);
        assert.ok(named("autostart_get").length >= 1, "autostart_get after the boot");
        assert.deepEqual(named("rgb_status").map((c) => c.args), [{ ask: false }]);
        assert.equal(named("plugin:app|version").length, 1);
        if (backend.kind === "mock") assert.equal(await page.locator(`${nav} button`).count(), 4);
      }),
  },
  {
    name: "ui_ready is sent once, also across focus refreshes",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        await bootToDashboard(page, backend.url);
        const reads = named("dashboard_status").length;
        const startups = named("autostart_get").length;
        await page.evaluate(() => {
          window.dispatchEvent(new Event("focus"));
          window.dispatchEvent(new Event("focus"));
        });
        await sleep(800);
        assert.equal(named("ui_ready").length, 1);
        assert.deepEqual(named("ui_ready")[0].args, {});
        assert.equal(named("dashboard_status").length, reads + 2, "one refresh per focus");
        assert.equal(named("autostart_get").length, startups + 2, "each refresh reads start with Windows");
        assert.equal(named("boot_note").length, 1, "a refresh sends no boot note");
      }),
  },
  {
    name: "the palette survives a reload, and the early script applies it before the page script",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        await bootToDashboard(page, backend.url);
        const brand = () => page.evaluate(() => document.documentElement.getAttribute("data-brand"));
        const primary = () =>
          page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--tx-primary").trim());
        assert.equal(await brand(), "blue");
        assert.equal(await primary(), "#2b6bff");
        assert.equal(await page.locator(paletteSwitch).getAttribute("aria-label"), "تغییر رنگ برنامه به صورتی");
        await page.locator(paletteSwitch).click();
        assert.equal(await brand(), "pink");
        assert.equal(await primary(), "#ff2e79");
        assert.equal(await page.evaluate(() => localStorage.getItem("tx-brand")), "pink");
        await page.screenshot({ path: screenshotPath("shell-pink.png") });

        // Without the page script only the early script can have set the palette.
        await page.route("**/assets/*.js", (route) => route.abort());
        await page.reload();
        assert.equal(await brand(), "pink");
        await page.unroute("**/assets/*.js");

        // A reload without the fragment still carries the token from session storage.
        await bootToDashboard(page, `${backend.origin}/`);
        assert.equal(await brand(), "pink");
        assert.equal((await page.locator(paletteSwitch).innerText()).includes("آبی"), true);
        await page.locator(paletteSwitch).click();
        assert.equal(await brand(), "blue");
        assert.equal(await page.evaluate(() => localStorage.getItem("tx-brand")), "blue");
      }),
  },
  {
    name: "any stored value other than pink opens blue",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        for (const stored of ["Pink", "", "green"]) {
          await page.goto(`${backend.origin}/`);
          await page.evaluate((v) => localStorage.setItem("tx-brand", v), stored);
          await page.route("**/assets/*.js", (route) => route.abort());
          await page.reload();
          assert.equal(await page.evaluate(() => document.documentElement.getAttribute("data-brand")), "blue", stored);
          await page.unroute("**/assets/*.js");
        }
      }),
  },
  {
    name: "numbers on screen are in Persian digits and the layout is right to left",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        await bootToDashboard(page, backend.url);
        const version = page.locator('[data-testid="app-version"]');
        await page.waitForFunction(() => document.querySelector('[data-testid="app-version"]')?.textContent?.startsWith("نسخه "));
        const text = await version.innerText();
        assert.match(text, /^نسخه [۰-۹]+\.[۰-۹]+\.[۰-۹]+$/);
        if (backend.kind === "mock") assert.equal(text, "نسخه ۰.۱.۱۲");
        assert.equal(await page.evaluate(() => document.documentElement.dir), "rtl");
        assert.equal(await page.evaluate(() => document.documentElement.lang), "fa");
        assert.equal(await page.evaluate(() => getComputedStyle(document.body).direction), "rtl");
        const side = await page.locator("aside").boundingBox();
        const main = await page.locator("main").boundingBox();
        assert.ok(side.x > main.x, "the sidebar stands at the right of the content");
        const font = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
        assert.match(font, /^Vazirmatn, Poppins/);
        await page.evaluate(() => document.fonts.ready);
        assert.ok(await page.evaluate(() => document.fonts.check("13px Vazirmatn", "بهینه")), "Vazirmatn is loaded");
        await page.screenshot({ path: screenshotPath("shell.png") });
      }),
  },
  {
    name: "the title bar buttons and drag region call the window operations",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        await bootToDashboard(page, backend.url);
        await page.locator(minimise).click();
        await page.locator(hideToTray).click();
        await sleep(200);
        assert.deepEqual(named("plugin:window|minimize").map((c) => c.args), [{ label: "main" }]);
        assert.deepEqual(named("plugin:window|hide").map((c) => c.args), [{ label: "main" }]);

        const bar = await page.locator("header").first().boundingBox();
        await page.mouse.dblclick(bar.x + bar.width / 2, bar.y + bar.height / 2);
        await sleep(200);
        assert.equal(named("plugin:window|start_dragging").length, 1, "the first press drags");
        assert.equal(named("plugin:window|internal_toggle_maximize").length, 1, "the double click maximises");
      }),
  },
  {
    name: "the back end answering at the third read boots without the error screen",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        backend.state.dashboardFailures = 2;
        await bootToDashboard(page, backend.url);
        await sleep(200);
        assert.deepEqual(
          named("boot_note").map((c) => c.args.message),
          ["boot ok after 3 read(s)"],
        );
        assert.equal(await page.locator(engineError).count(), 0);
      }),
  },
  {
    name: "five failed reads show the engine-error screen and its retry boots again",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        backend.state.dashboardFailures = 1000;
        await page.goto(backend.url);
        await page.locator(engineError).waitFor({ timeout: 12_000 });
        const reads = named("dashboard_status").map((c) => c.at);
        assert.equal(reads.length, 5);
        // Timers only run late, never early: each gap is about its wait or longer.
        [350, 800, 1600, 3400].forEach((wait, i) => {
          const gap = reads[i + 1] - reads[i];
          assert.ok(gap >= wait - 150 && gap < wait + 2500, `wait before read ${i + 2} was ${gap} ms, not about ${wait}`);
        });
        await sleep(100);
        assert.deepEqual(named("boot_note").map((c) => c.args.message), ["boot failed after 5 read(s)"]);

        backend.state.dashboardFailures = 0;
        await page.locator(retry).click();
        await page.locator(`${nav} button[aria-current="page"]`).waitFor({ timeout: 5_000 });
        await sleep(100);
        assert.deepEqual(named("boot_note").map((c) => c.args.message), [
          "boot failed after 5 read(s)",
          "boot ok after 1 read(s)",
        ]);
      }),
  },
  {
    name: "outside the desktop shell the title bar buttons do nothing",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        // No token: every call is refused, so the boot ends on the error screen.
        await page.goto(`${backend.origin}/`);
        await page.locator(engineError).waitFor({ timeout: 12_000 });
        await page.locator(minimise).click();
        await page.locator(hideToTray).click();
        const bar = await page.locator("header").first().boundingBox();
        await page.mouse.dblclick(bar.x + 40, bar.y + bar.height / 2);
        await sleep(200);
        assert.equal(named("plugin:window|minimize").length + named("plugin:window|hide").length, 0);
        assert.equal(named("plugin:window|start_dragging").length, 0);
      }),
  },
  {
    name: "a lighting listing with a device shows the lighting item",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        backend.state.lightingDevices = 1;
        await bootToDashboard(page, backend.url);
        await page.locator(`${nav} button:has-text("نورپردازی (RGB)")`).waitFor({ timeout: 5_000 });
        assert.equal(await page.locator(`${nav} button`).count(), 5);
      }),
  },
  {
    name: "an elevated status shows the green elevation note, and views change from the sidebar",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        backend.state.elevated = true;
        await bootToDashboard(page, backend.url);
        assert.match(await page.locator('[data-testid="elevation-note"]').innerText(), /^دسترسی مدیر فعال است/);
        await page.locator(`${nav} button:has-text("فعالیت برنامه")`).click();
        assert.equal(await page.locator('main[data-view="activity"]').count(), 1);
        await page.locator("text=بازگشت").click();
        assert.equal(await page.locator('main[data-view="boost"]').count(), 1);
      }),
  },
];
