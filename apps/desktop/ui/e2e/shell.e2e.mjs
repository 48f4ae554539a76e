// Browser tests of the page shell. Each test gets the running back end and a
// fresh browser profile; `mockOnly` tests arrange failures only the mock can
// make.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { callsSent, openKeptProfile, screenshotPath, startProgram, withPage } from "./harness.mjs";

const nav = 'nav[aria-label="صفحه‌ها"]';
const dashboardLabel = "بهینه‌سازی";
const splash = '[data-testid="splash"]';
const engineError = '[data-testid="engine-error"]';
const engineErrorDetail = '[data-testid="engine-error-detail"]';
const tokenError = '[data-testid="token-error"]';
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

export const tests = [
  {
    name: "boot reaches the dashboard place, notes its reads and reads the side facts once",
    wine: true,
    run: ({ backend }) =>
      withPage(async ({ page, named, requested }) => {
        await bootToDashboard(page, backend.url);
        assert.equal((await page.locator(`${nav} button[aria-current="page"]`).innerText()).trim(), dashboardLabel);
        assert.equal(await page.locator('main[data-view="boost"]').count(), 1);
        assert.equal(await page.locator(engineError).count(), 0);
        await callsSent(named, { boot_note: 1, autostart_get: 1, rgb_status: 1, "plugin:app|version": 1 });
        const notes = named("boot_note").map((c) => c.args.message);
        assert.equal(notes.length, 1);
        assert.match(notes[0], backend.kind === "mock" ? /^boot ok after 1 read\(s\)$/ : /^boot ok after [1-5] read\(s\)$/);
        assert.ok(named("autostart_get").length >= 1, "autostart_get after the boot");
        assert.deepEqual(named("rgb_status").map((c) => c.args), [{ ask: false }]);
        assert.equal(named("plugin:app|version").length, 1);
        if (backend.kind === "mock") assert.equal(await page.locator(`${nav} button`).count(), 4);
        const elsewhere = requested.filter((url) => !url.startsWith(`${backend.origin}/`));
        assert.deepEqual(elsewhere, [], "the page loads nothing from outside its own origin");
        assert.ok(requested.some((url) => /\/assets\/vazirmatn-arabic-400-normal-[\w-]{8}\.woff2$/.test(url)));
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
    name: "ui_ready still goes out once when the hidden window draws no frame",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        await page.addInitScript(() => {
          window.requestAnimationFrame = () => 0;
        });
        await bootToDashboard(page, backend.url);
        await callsSent(named, { ui_ready: 1 });
        await sleep(300);
        assert.equal(named("ui_ready").length, 1);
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
    name: "the palette survives a restart of the program: the page's origin stays the same",
    programOnly: true,
    run: async () => {
      const dataDir = mkdtempSync(join(tmpdir(), "tarvex-e2e-kept-"));
      const profileDir = join(dataDir, "profile");
      const brand = (page) => page.evaluate(() => document.documentElement.getAttribute("data-brand"));
      try {
        const origins = [];
        for (const expected of ["blue", "pink"]) {
          const program = await startProgram(process.env.TARVEX_PROGRAM, {}, dataDir);
          const browser = await openKeptProfile(profileDir);
          try {
            origins.push(program.origin);
            await bootToDashboard(browser.page, program.url);
            assert.equal(await brand(browser.page), expected, `start ${origins.length}`);
            if (expected === "blue") await browser.page.locator(paletteSwitch).click();
            assert.equal(await brand(browser.page), "pink");
          } finally {
            await browser.close();
            await program.close();
          }
        }
        assert.equal(origins[1], origins[0], "the second start serves the page on the same origin");
      } finally {
        rmSync(dataDir, { recursive: true, force: true });
      }
    },
  },
  {
    // A folder in the file's place: root, who runs CI, reads past any rights.
    name: "with prefs.json unreadable the page shows the file's error, isolated, not only the engine advice",
    programOnly: true,
    run: async () => {
      const dataDir = mkdtempSync(join(tmpdir(), "tarvex-e2e-unreadable-"));
      mkdirSync(join(dataDir, "Tarvex", "prefs.json"), { recursive: true });
      const program = await startProgram(process.env.TARVEX_PROGRAM, {}, dataDir);
      try {
        await withPage(async ({ page }) => {
          await page.goto(program.url);
          const detail = page.locator(`${engineError} ${engineErrorDetail}`);
          await detail.waitFor({ timeout: 20_000 });
          const isolated = detail.locator('bdi[dir="auto"]');
          assert.match(await isolated.innerText(), /^prefs\.json could not be read: /);
          await page.screenshot({ path: screenshotPath("engine-error-unreadable-prefs.png") });
        });
      } finally {
        await program.close();
        rmSync(dataDir, { recursive: true, force: true });
      }
    },
  },
  {
    name: "a page opened without the program's token says so and how to open it, not the engine advice; the printed address brings it back",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        await page.goto(`${backend.origin}/`);
        await page.locator(tokenError).waitFor({ timeout: 15_000 });
        const text = await page.locator(tokenError).innerText();
        assert.match(text, /کلید اجرای فعلی برنامه را ندارد/);
        assert.match(text, /با نشانی‌ای که برنامه هنگام اجرا نوشت، یا با «نمایش» در منوی آیکون برنامه/);
        assert.equal(await page.locator(engineError).count(), 0, "not the engine's error and its advice");
        assert.equal(await page.locator(retry).count(), 0, "no retry: the next call would be refused too");
        assert.equal(await page.locator(splash).count(), 0);
        await page.screenshot({ path: screenshotPath("token-error.png") });
        // Refused once, the boot reads no further (its next read would follow 350 ms later).
        await sleep(1_000);
        assert.equal(named("dashboard_status").length, 1);
        // Opened in the same tab only the fragment changes: the page starts afresh with the token.
        await bootToDashboard(page, backend.url);
        assert.equal(await page.locator(tokenError).count(), 0);
      }),
  },
  {
    name: "a tab left open across a restart of the program says its token is no longer valid, and the new address brings it back",
    programOnly: true,
    run: async () => {
      const dataDir = mkdtempSync(join(tmpdir(), "tarvex-e2e-restart-"));
      try {
        await withPage(async ({ page }) => {
          const first = await startProgram(process.env.TARVEX_PROGRAM, {}, dataDir);
          await bootToDashboard(page, first.url).finally(() => first.close());
          const second = await startProgram(process.env.TARVEX_PROGRAM, {}, dataDir);
          try {
            assert.equal(second.origin, first.origin, "the same port, a new token");
            await page.evaluate(() => window.dispatchEvent(new Event("focus")));
            await page.locator(tokenError).waitFor({ timeout: 15_000 });
            assert.equal(await page.locator(`${nav} button[aria-current="page"]`).count(), 0, "the old dashboard is gone");
            await bootToDashboard(page, second.url);
          } finally {
            await second.close();
          }
        });
      } finally {
        rmSync(dataDir, { recursive: true, force: true });
      }
    },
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
    name: "with local storage unavailable the page opens blue, boots, and still switches palette",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        await page.addInitScript(() => {
          Object.defineProperty(window, "localStorage", {
            get() {
              throw new DOMException("storage disabled", "SecurityError");
            },
          });
        });
        const errors = [];
        page.on("pageerror", (error) => errors.push(error.message));
        await bootToDashboard(page, backend.url);
        assert.equal(await page.evaluate(() => { try { return typeof localStorage; } catch { return "throws"; } }), "throws");
        assert.equal(await page.evaluate(() => document.documentElement.getAttribute("data-brand")), "blue");
        await page.locator(paletteSwitch).click();
        assert.equal(await page.evaluate(() => document.documentElement.getAttribute("data-brand")), "pink");
        assert.deepEqual(errors, []);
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
        await callsSent(named, { "plugin:window|minimize": 1, "plugin:window|hide": 1 });
        assert.deepEqual(named("plugin:window|minimize").map((c) => c.args), [{ label: "main" }]);
        assert.deepEqual(named("plugin:window|hide").map((c) => c.args), [{ label: "main" }]);

        const bar = await page.locator("header").first().boundingBox();
        await page.mouse.dblclick(bar.x + bar.width / 2, bar.y + bar.height / 2);
        await callsSent(named, { "plugin:window|start_dragging": 1, "plugin:window|internal_toggle_maximize": 1 });
        assert.equal(named("plugin:window|start_dragging").length, 1, "the first press drags");
        assert.equal(named("plugin:window|internal_toggle_maximize").length, 1, "the double click maximises");
      }),
  },
  {
    name: "style sheet: rows are staggered, hand-written classes beat utilities, one logo of a pair shows",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        await bootToDashboard(page, backend.url);
        const rows = await page.evaluate(() => {
          const list = document.createElement("ul");
          for (let i = 0; i < 12; i += 1) {
            const row = document.createElement("li");
            row.className = "tx-row border-white/5";
            list.append(row);
          }
          document.querySelector("main").append(list);
          const out = [...list.children].map((row) => {
            const style = getComputedStyle(row);
            return { delay: style.animationDelay, name: style.animationName, border: style.borderTopColor };
          });
          const on = document.createElement("div");
          on.className = "tx-row border-white/5";
          on.setAttribute("data-on", "true");
          document.querySelector("main").append(on);
          const onBorder = getComputedStyle(on).borderTopColor;
          list.remove();
          on.remove();
          return { out, onBorder };
        });
        assert.deepEqual(
          rows.out.map((r) => r.delay),
          ["0s", "0.035s", "0.07s", "0.105s", "0.14s", "0.175s", "0.21s", "0.245s", "0s", "0s", "0s", "0s"],
        );
        assert.ok(rows.out.every((r) => r.name === "tx-enter"));
        assert.ok(rows.out.every((r) => r.border === "rgba(255, 255, 255, 0.07)"), rows.out[0].border);
        assert.equal(rows.onBorder, "rgba(43, 107, 255, 0.34)");

        const shown = () =>
          page.evaluate(() =>
            [...document.querySelectorAll("header img")].filter((img) => getComputedStyle(img).display !== "none").map((img) => img.className.split(" ")[0]),
          );
        assert.deepEqual(await shown(), ["tx-logo-wide-blue"]);
        await page.locator(paletteSwitch).click();
        assert.deepEqual(await shown(), ["tx-logo-wide-pink"]);
      }),
  },
  {
    name: "with reduced motion the splash does not move",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(
        async ({ page }) => {
          backend.state.dashboardFailures = 1000;
          await page.goto(backend.url);
          await page.locator(splash).waitFor();
          const motion = await page.evaluate(() =>
            [".tx-splash-halo", ".tx-splash-bar"].map((sel) => {
              const style = getComputedStyle(document.querySelector(sel));
              return [style.animationDuration, style.animationIterationCount];
            }),
          );
          assert.deepEqual(motion, [
            ["1e-05s", "1"],
            ["1e-05s", "1"],
          ]);
        },
        { reducedMotion: "reduce" },
      ),
  },
  {
    name: "with motion allowed the splash halo breathes and the bar slides",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        backend.state.dashboardFailures = 1000;
        await page.goto(backend.url);
        await page.locator(splash).waitFor();
        const motion = await page.evaluate(() =>
          [".tx-splash-halo", ".tx-splash-bar"].map((sel) => {
            const style = getComputedStyle(document.querySelector(sel));
            return [style.animationName, style.animationDuration, style.animationIterationCount];
          }),
        );
        assert.deepEqual(motion, [
          ["tx-splash-breathe", "2.4s", "infinite"],
          ["tx-splash-slide", "1.5s", "infinite"],
        ]);
      }, { reducedMotion: "no-preference" }),
  },
  {
    name: "the back end answering at the third read boots without the error screen",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        backend.state.dashboardFailures = 2;
        await bootToDashboard(page, backend.url);
        await callsSent(named, { boot_note: 1 });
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
