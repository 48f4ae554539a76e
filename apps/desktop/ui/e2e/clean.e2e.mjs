// Browser tests of the cleaning and history screen and the activity screen.
// The unmarked tests hold against the program on its simulated machine and
// the planted tree of clean targets as well as against the mock; `mockOnly`
// tests arrange service pauses and feed items only the mock can make.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expectedTree, plantCleanTree, treeFiles } from "./clean-tree.mjs";
import { callBackend, screenshotPath, startProgram, withPage } from "./harness.mjs";

const nav = 'nav[aria-label="صفحه‌ها"]';
const splash = '[data-testid="splash"]';
const alert = '[role="alert"]';
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const asciiDigit = /[0-9]/;

async function openView(page, url, label, view) {
  await page.goto(url);
  await page.locator(`${nav} button[aria-current="page"]`).waitFor({ timeout: 15_000 });
  await page.locator(splash).waitFor({ state: "detached", timeout: 15_000 });
  await page.locator(`${nav} button:has-text("${label}")`).click();
  await page.locator(`main[data-view="${view}"]`).waitFor();
}
const openClean = (page, url) => openView(page, url, "پاک‌سازی و تاریخچه", "clean");
const openActivity = (page, url) => openView(page, url, "فعالیت برنامه", "activity");

const text = async (page, selector) => (await page.locator(selector).innerText()).trim();

// Holds each call of a command back for `ms` before it reaches the back end.
const delay = (page, name, ms) =>
  page.route(`**/ipc/${name}`, async (route) => {
    await sleep(ms);
    await route.continue();
  });

// Sends a command on to a name the back end does not know, so the refusal is
// the back end's own text; markup in the name shows the text is not parsed.
const misroute = (page, name) =>
  page.route(`**/ipc/${name}`, (route) => {
    const url = new URL(route.request().url());
    url.pathname = `/ipc/${encodeURIComponent(`${name}<b>x</b>`)}`;
    return route.continue({ url: url.toString() });
  });
const refusal = async (page, fragment) => {
  const response = await page.waitForResponse((r) => r.url().includes(fragment) && r.request().method() === "POST");
  assert.equal(response.ok(), false);
  // As the page's transport reads it: a JSON string, or plain text.
  const body = await response.text();
  if (!(response.headers()["content-type"] ?? "").includes("application/json")) return body;
  const value = JSON.parse(body);
  return typeof value === "string" ? value : body;
};

async function assertAlertText(page, expected) {
  await page.locator(alert).waitFor();
  assert.equal(await text(page, alert), expected);
  assert.equal(await page.locator(`${alert} *`).count(), 0, "the error is text, not markup");
}

const scanSizes = {
  "user-temp": "۱٫۵ مگابایت",
  "local-temp": "۸ کیلوبایت",
  "update-cache": "۸ کیلوبایت",
  "thumbnail-cache": "۸۰ کیلوبایت",
  "icon-cache": "۳۲ کیلوبایت",
  "crash-dumps": "۲۵۶ کیلوبایت",
  "error-reports": "روی این سیستم نیست",
};
const skippedText = "برای پاک‌کردن این مورد دسترسی مدیر لازم است.";

export const tests = [
  {
    name: "on Linux, TEMP, LOCALAPPDATA and SystemRoot naming real folders that hold files: a scan and a clean leave every file",
    programOnly: true,
    run: async () => {
      const real = mkdtempSync(join(tmpdir(), "tarvex-e2e-real-"));
      const dirs = { root: real, temp: join(real, "Temp"), local: join(real, "Local"), systemRoot: join(real, "Windows"), outside: join(real, "outside") };
      plantCleanTree(dirs);
      const program = await startProgram(process.env.TARVEX_PROGRAM, { TEMP: dirs.temp, LOCALAPPDATA: dirs.local, SystemRoot: dirs.systemRoot });
      try {
        for (const name of ["disk_scan", "disk_clean"]) {
          const { ok, value } = await callBackend(program, name);
          assert.ok(ok, name);
          assert.equal(value.files, 0, name);
          assert.deepEqual(value.targets.filter((t) => !t.missing).map((t) => t.id), [], name);
        }
        const { removable, kept } = treeFiles(dirs);
        for (const path of [...removable.map((file) => file.path), ...kept]) assert.ok(existsSync(path), path);
      } finally {
        await program.close();
        rmSync(real, { recursive: true, force: true });
      }
    },
  },
  {
    name: "clean screen: the scan shows the planted files in Persian digits; the clean asks, removes them and reports",
    wine: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        plantCleanTree(backend.cleanDirs);
        const { elevated } = (await callBackend(backend, "clean_status")).value;
        await delay(page, "disk_scan", 500);
        await openClean(page, backend.url);

        // The first scan shows that it is measuring.
        await page.locator('[data-disk-report="none"][aria-busy="true"]').waitFor();
        assert.equal(await text(page, "[data-disk-empty]"), "در حال اندازه‌گیری…");
        await page.locator('[data-disk-report="scan"][aria-busy="false"]').waitFor({ timeout: 10_000 });
        assert.equal(await text(page, '[data-disk-total="scan"]'), "امکان آزادسازی ۱٫۹ مگابایت در ۱۰ فایل");
        for (const [id, size] of Object.entries(scanSizes)) {
          assert.equal(await text(page, `[data-disk-size="${id}"]`), size, id);
        }
        const ids = await page.locator("[data-disk-target]").evaluateAll((rows) => rows.map((r) => r.dataset.diskTarget));
        assert.deepEqual(ids, Object.keys(scanSizes), "targets in the table's order");
        assert.equal(await page.locator("[data-disk-skipped]").count(), 0, "a scan skips nothing");
        assert.equal(await text(page, "[data-disk-ask]"), "پاک‌کردن ۱٫۹ مگابایت");
        assert.ok(!asciiDigit.test(await text(page, "[data-disk-report]")), "no ASCII digit in the section");
        await page.screenshot({ path: screenshotPath("clean-scan.png"), fullPage: true });

        // Asking is not cleaning; cancel goes back.
        await page.locator("[data-disk-ask]").click();
        await page.locator("[data-disk-confirm]").waitFor();
        assert.equal(await text(page, "[data-disk-clean]"), "بله، پاک کنید");
        assert.equal(await text(page, "[data-disk-cancel]"), "لغو");
        assert.equal(await page.locator("[data-disk-ask], [data-disk-rescan]").count(), 0);
        await page.locator("[data-disk-cancel]").click();
        await page.locator("[data-disk-ask]").waitFor();
        assert.equal(named("disk_clean").length, 0);
        const { removable, kept } = treeFiles(backend.cleanDirs);
        assert.ok(removable.every((f) => existsSync(f.path)), "nothing removed before the confirmation");

        await delay(page, "disk_clean", 500);
        await page.locator("[data-disk-ask]").click();
        await page.locator("[data-disk-clean]").click();
        await page.locator('[data-disk-report="scan"][aria-busy="true"] [data-disk-clean]:disabled').waitFor();
        assert.ok(await page.locator("[data-disk-cancel]").isDisabled());
        await page.locator('[data-disk-report="clean"]').waitFor({ timeout: 10_000 });
        assert.deepEqual(named("disk_clean").map((c) => c.args), [{}]);

        const removedFiles = elevated ? expectedTree.files : expectedTree.files - expectedTree.adminFiles;
        assert.equal(await text(page, '[data-disk-total="clean"]'), `۱٫۹ مگابایت در ${removedFiles === 10 ? "۱۰" : "۹"} فایل پاک شد`);
        for (const file of removable) {
          const shouldStay = file.id === "update-cache" && !elevated;
          assert.equal(existsSync(file.path), shouldStay, `${file.path} ${shouldStay ? "stays" : "is removed"}`);
        }
        assert.ok(kept.every((path) => existsSync(path)), "files of no target and linked files stay");
        assert.equal(await text(page, '[data-disk-size="user-temp"]'), "۱٫۵ مگابایت");
        if (elevated) {
          assert.equal(await page.locator("[data-disk-skipped]").count(), 0);
        } else {
          assert.equal(await text(page, '[data-disk-skipped="update-cache"]'), skippedText);
          assert.equal(await text(page, '[data-disk-size="update-cache"]'), "۰ بایت");
        }
        assert.equal(await page.locator("[data-disk-failed]").count(), 0);
        assert.equal(await page.locator("[data-disk-ask], [data-disk-confirm], [data-disk-rescan]").count(), 0);
        assert.equal(await text(page, "[data-disk-scan]"), "اندازه‌گیری دوباره");
        assert.ok(!asciiDigit.test(await text(page, "[data-disk-report]")));
        await page.screenshot({ path: screenshotPath("clean-done.png"), fullPage: true });

        // The rescan after the clean shows it measuring, then what is left.
        await page.locator("[data-disk-scan]").click();
        await page.locator('[data-disk-scan] svg[class*="tx-spin"]').waitFor();
        await page.locator('[data-disk-report="scan"][aria-busy="false"]').waitFor({ timeout: 10_000 });
        if (elevated) {
          assert.equal(await text(page, '[data-disk-total="scan"]'), "امکان آزادسازی ۰ بایت در ۰ فایل");
          assert.equal(await text(page, "[data-disk-ask]"), "چیزی برای پاک‌کردن نیست");
          assert.ok(await page.locator("[data-disk-ask]").isDisabled());
        } else {
          assert.equal(await text(page, '[data-disk-total="scan"]'), "امکان آزادسازی ۸ کیلوبایت در ۱ فایل");
        }

        // With nothing under the targets the clean button says so and is disabled.
        plantCleanTree(backend.cleanDirs, { empty: true });
        await page.locator("[data-disk-rescan]").click();
        await page.locator('[data-disk-total="scan"]:has-text("امکان آزادسازی ۰ بایت در ۰ فایل")').waitFor({ timeout: 10_000 });
        await page.locator('[data-disk-report="scan"][aria-busy="false"]').waitFor();
        assert.equal(await text(page, "[data-disk-ask]"), "چیزی برای پاک‌کردن نیست");
        assert.ok(await page.locator("[data-disk-ask]").isDisabled());
        assert.ok(!(await page.locator("[data-disk-rescan]").isDisabled()));
        plantCleanTree(backend.cleanDirs);
      }),
  },
  {
    name: "clean screen: a held group is reverted with group_set off and leaves the list",
    run: ({ backend }) =>
      withPage(async ({ page, calls }) => {
        const applied = await callBackend(backend, "group_set", { id: "game_mode", on: true });
        assert.ok(applied.ok, JSON.stringify(applied.value));
        await openClean(page, backend.url);
        const row = page.locator('[data-clean-group="game_mode"]');
        await row.waitFor({ timeout: 10_000 });
        assert.equal(await page.locator("[data-clean-groups]").getAttribute("data-clean-groups"), "held");
        assert.match(await row.innerText(), /حالت بازی/);
        assert.match(await row.innerText(), /همین حالا/);
        assert.equal(await page.locator("#clean-groups-title").innerText(), "تنظیمات قبلی گروه‌ها");
        await row.scrollIntoViewIfNeeded();
        await page.screenshot({ path: screenshotPath("clean-held.png") });

        const before = calls.length;
        await page.locator('[data-clean-restore="game_mode"]').click();
        await row.waitFor({ state: "detached", timeout: 10_000 });
        const after = calls.slice(before).map((c) => c.name).filter((n) => n === "group_set" || n === "clean_status");
        assert.deepEqual(after, ["group_set", "clean_status"]);
        assert.deepEqual(calls.slice(before).find((c) => c.name === "group_set").args, { id: "game_mode", on: false });
        const status = (await callBackend(backend, "clean_status")).value;
        if (status.groups.length === 0) {
          assert.equal(await text(page, '[data-clean-groups="none"]'), "هیچ گروهی تنظیمات سیستم را نگه نداشته؛ چیزی برای بازگردانی نیست.");
          if (!status.pending && (status.last === null || status.last.state === "idle"))
            await page.locator("[data-clean-empty]").waitFor();
        }
      }),
  },
  {
    name: "clean screen: a revert answered after the user left the screen still reaches the dashboard",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        const applied = await callBackend(backend, "group_set", { id: "game_mode", on: true });
        assert.ok(applied.ok, JSON.stringify(applied.value));
        await openClean(page, backend.url);
        await page.locator('[data-clean-restore="game_mode"]').waitFor({ timeout: 10_000 });
        const held = [];
        await page.route("**/ipc/group_set", (route) => held.push(route));
        await page.locator('[data-clean-restore="game_mode"]').click();
        while (held.length === 0) await sleep(20);
        await page.locator(`${nav} button:has-text("بهینه‌سازی")`).click();
        await page.locator('main[data-view="boost"]').waitFor();
        assert.equal(await page.locator('li[data-group="game_mode"]').getAttribute("data-on"), "true");
        for (const route of held.splice(0)) await route.continue();
        await page.unroute("**/ipc/group_set");
        await page.locator('li[data-group="game_mode"][data-on="false"]').waitFor({ timeout: 10_000 });
      }),
  },
  {
    name: "clean and activity screens: the refresh icon turns with the dashboard's spinner while reading",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        const spinning = async (command, button) => {
          const held = [];
          await page.route(`**/ipc/${command}`, (route) => held.push(route));
          await page.locator(button).click();
          const animation = await page
            .locator(`${button} svg`)
            .evaluate((icon) => {
              const style = getComputedStyle(icon);
              return `${style.animationName} ${style.animationDuration} ${style.animationTimingFunction}`;
            });
          for (const route of held.splice(0)) await route.continue();
          await page.unroute(`**/ipc/${command}`);
          return animation;
        };
        const refresh = 'main button:has-text("به‌روزرسانی")';
        await openClean(page, backend.url);
        await page.locator(`${refresh}:not([disabled])`).waitFor({ timeout: 10_000 });
        assert.equal(await spinning("clean_status", refresh), "tx-spin 0.9s linear");
        await openActivity(page, backend.url);
        await page.locator(`${refresh}:not([disabled])`).waitFor({ timeout: 10_000 });
        assert.equal(await spinning("activity_feed", refresh), "tx-spin 0.9s linear");
      }),
  },
  {
    name: "activity screen: the entries of a group switch and a disk clean, newest first, in Persian digits",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        plantCleanTree(backend.cleanDirs);
        const { elevated } = (await callBackend(backend, "clean_status")).value;
        assert.ok((await callBackend(backend, "group_set", { id: "game_mode", on: true })).ok);
        const cleaned = (await callBackend(backend, "disk_clean")).value;
        assert.equal(cleaned.dry_run, false);
        try {
          await openActivity(page, backend.url);
          await page.locator("[data-activity-feed]").waitFor({ timeout: 10_000 });
          const entries = await page.locator("[data-activity-id]").evaluateAll((rows) =>
            rows.map((r) => ({
              id: r.dataset.activityId,
              at: Number(r.dataset.at),
              source: r.dataset.source,
              precision: r.dataset.precision,
              title: r.querySelector("[data-activity-title]").textContent,
              detail: r.querySelector("[data-activity-detail]")?.textContent ?? null,
              when: r.querySelector("[data-activity-when]").textContent,
            })),
          );
          const ordered = [...entries].sort((a, b) => b.at - a.at || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
          assert.deepEqual(entries.map((e) => e.id), ordered.map((e) => e.id), "newest first, ties by id");

          const disk = entries.find((e) => e.id === "disk");
          assert.ok(disk, JSON.stringify(entries));
          assert.equal(disk.title, "فایل‌های موقت پاک شدند");
          assert.equal(disk.detail, `${elevated ? "۱۰" : "۹"} فایل، ۱٫۹ مگابایت آزاد شد.`);
          assert.equal(disk.source, "disk-clean-last.json");
          assert.equal(disk.precision, "second");
          assert.match(disk.when, /^امروز، [۰-۹]{2}:[۰-۹]{2}$/);

          const group = entries.find((e) => e.id === "group:game_mode");
          assert.ok(group, JSON.stringify(entries));
          assert.equal(group.title, "حالت بازی روشن شد");
          assert.match(group.detail, /^([۰-۹]+ مقدار قبلی برای بازگردانی نگه داشته شد\.|نسخهٔ قبلیِ تنظیمات این گروه نگه داشته شد\.)$/);
          assert.equal(await text(page, '[data-activity-id="group:game_mode"] [data-activity-record]'), "اسنپ‌شات گروه‌ها");

          const sources = new Set(entries.map((e) => e.source)).size;
          const fa = (n) => String(n).replace(/[0-9]/g, (d) => "۰۱۲۳۴۵۶۷۸۹"[d]);
          assert.equal(await page.locator("[data-activity-count]").getAttribute("data-activity-count"), String(entries.length));
          assert.equal(await text(page, "[data-activity-count]"), `${fa(entries.length)} مورد از ${fa(sources)} پرونده`);
          await page.screenshot({ path: screenshotPath("activity.png"), fullPage: true });
        } finally {
          await callBackend(backend, "group_set", { id: "game_mode", on: false });
        }
      }),
  },
  {
    name: "back-end errors show as text in the screens' error lines and leave what was shown",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        plantCleanTree(backend.cleanDirs);
        // A failed status read shows its text until the scan that follows succeeds.
        await misroute(page, "clean_status");
        await delay(page, "disk_scan", 1200);
        const statusRefusal = refusal(page, "clean_status%3Cb%3E");
        await openClean(page, backend.url);
        await assertAlertText(page, await statusRefusal);
        await page.screenshot({ path: screenshotPath("clean-error.png"), fullPage: true });
        await page.locator('[data-disk-report="scan"]').waitFor({ timeout: 10_000 });
        await page.locator(alert).waitFor({ state: "detached" });
        await page.unroute("**/ipc/clean_status");
        await page.unroute("**/ipc/disk_scan");

        // A failed clean keeps the confirmation and the report.
        await misroute(page, "disk_clean");
        const cleanRefusal = refusal(page, "disk_clean%3Cb%3E");
        await page.locator("[data-disk-ask]").click();
        await page.locator("[data-disk-clean]").click();
        await assertAlertText(page, await cleanRefusal);
        await page.locator('[data-disk-report="scan"] [data-disk-clean]:enabled').waitFor();
        assert.equal(await page.locator("[data-disk-cancel]").count(), 1);
        assert.ok(existsSync(treeFiles(backend.cleanDirs).removable[0].path));
        await page.unroute("**/ipc/disk_clean");

        // A refused revert keeps the row; the text is the dispatcher's own.
        assert.ok((await callBackend(backend, "group_set", { id: "game_mode", on: true })).ok);
        try {
          await page.locator("[data-clean-refresh]").click();
          await page.locator('[data-clean-group="game_mode"]').waitFor({ timeout: 10_000 });
          await page.route("**/ipc/group_set", (route) => route.continue({ postData: "{}" }));
          const revertRefusal = refusal(page, "/ipc/group_set");
          await page.locator('[data-clean-restore="game_mode"]').click();
          const expected = await revertRefusal;
          assert.match(expected, /`id`/);
          await page.waitForFunction((t) => document.querySelector('[role="alert"]')?.textContent === t, expected);
          assert.equal(await page.locator('[data-clean-group="game_mode"]').count(), 1);
          await page.unroute("**/ipc/group_set");
        } finally {
          await callBackend(backend, "group_set", { id: "game_mode", on: false });
        }

        // The activity screen keeps the feed it showed when a refresh fails.
        await openActivity(page, backend.url);
        await page.locator("[data-activity-count], [data-activity-empty]").first().waitFor({ timeout: 10_000 });
        const shown = await page.locator("[data-activity-id], [data-activity-empty]").count();
        await misroute(page, "activity_feed");
        const feedRefusal = refusal(page, "activity_feed%3Cb%3E");
        await page.locator("[data-activity-refresh]").click();
        await assertAlertText(page, await feedRefusal);
        assert.equal(await page.locator("[data-activity-id], [data-activity-empty]").count(), shown);
        await page.locator("[data-activity-refresh]:enabled").waitFor();
      }),
  },
  {
    name: "clean screen: paused services, the administrator note, the restore and the last outcome",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        const now = Math.floor(Date.now() / 1000);
        Object.assign(backend.state.cleaner, {
          stopped: ["SysMain", "WSearch"],
          last: { state: "cleaned", services: ["SysMain", "WSearch"], reason: null, at: now - 150 },
          held: { gpu: null, game_mode: now - 7200 },
        });
        await openClean(page, backend.url);
        await page.locator("[data-clean-pending]").waitFor();
        // The one block that asks the user to act keeps its amber frame.
        assert.equal(
          await page.locator("[data-clean-pending]").evaluate((el) => getComputedStyle(el).borderTopColor),
          "rgba(245, 166, 35, 0.4)",
        );
        assert.equal(await text(page, "#clean-pending-title"), "۲ سرویس هنوز خاموش است");
        assert.ok(await page.locator('[data-clean-restore="services"]').isDisabled());
        assert.match(await text(page, "[data-clean-pending]"), /شروع دوبارهٔ سرویس‌ها به دسترسی مدیر نیاز دارد؛/);
        const lastLine = await text(page, '[data-clean-last="cleaned"] #clean-last-title + p');
        assert.match(lastLine, /^سرویس‌ها متوقف شدند · [۰-۹]{2}:[۰-۹]{2} · ۲ دقیقه پیش$/);
        assert.deepEqual(await page.locator("[data-clean-services] li").allInnerTexts(), ["SysMain", "WSearch"]);
        assert.equal(await page.locator("[data-clean-detail], [data-clean-empty]").count(), 0);
        assert.deepEqual(
          await page.locator("[data-clean-group]").evaluateAll((rows) => rows.map((r) => r.dataset.cleanGroup)),
          ["game_mode", "gpu"],
        );
        assert.match(await text(page, '[data-clean-group="gpu"]'), /بدون تاریخ/);
        assert.match(await text(page, '[data-clean-group="game_mode"]'), /۲ ساعت پیش/);
        for (const id of ["clean-last-title", "clean-pending-title", "clean-disk-title", "clean-groups-title"])
          assert.equal(await page.locator(`section[aria-labelledby="${id}"]`).count(), 1, id);
        await page.locator('[data-disk-report="scan"]').waitFor();
        await page.screenshot({ path: screenshotPath("clean-pending.png"), fullPage: true });

        backend.state.elevated = true;
        await page.locator("[data-clean-refresh]").click();
        await page.locator('[data-clean-restore="services"]:enabled').waitFor();
        assert.doesNotMatch(await text(page, "[data-clean-pending]"), /دسترسی مدیر/);
        await page.locator('[data-clean-restore="services"]').click();
        await page.locator("[data-clean-pending]").waitFor({ state: "detached" });
        assert.equal(named("clean_restore").length, 1);
        assert.match(await text(page, '[data-clean-last="restored"] #clean-last-title + p'), /^سرویس‌ها بازگردانده شدند · /);

        // A failed step shows its reason as text; an empty reason shows no detail.
        backend.state.cleaner.last = { state: "failed", services: [], reason: "could not stop <i>WSearch</i>", at: now };
        await page.locator("[data-clean-refresh]").click();
        await page.locator("[data-clean-detail]").waitFor();
        assert.match(await text(page, '[data-clean-last="failed"] #clean-last-title + p'), /^ناتمام ماند · /);
        assert.match(await text(page, "[data-clean-detail]"), /could not stop <i>WSearch<\/i>$/);
        assert.equal(await page.locator("[data-clean-detail] i").count(), 0);
        backend.state.cleaner.last.reason = "";
        await page.locator("[data-clean-refresh]").click();
        await page.locator("[data-clean-detail]").waitFor({ state: "detached" });
        assert.equal(await page.locator('[data-clean-last="failed"]').count(), 1);

        // Idle, nothing pending, nothing held: only the empty note and the two sections.
        Object.assign(backend.state.cleaner, { last: { state: "idle", services: [], reason: null, at: now }, held: {} });
        await page.locator("[data-clean-refresh]").click();
        await page.locator("[data-clean-empty]").waitFor();
        assert.equal(await page.locator("[data-clean-last], [data-clean-pending]").count(), 0);
        assert.equal(await page.locator('[data-clean-groups="none"]').count(), 1);
      }),
  },
  {
    name: "clean screen: a file held open shows in its target's failed line",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        plantCleanTree(backend.cleanDirs);
        backend.state.cleaner.lockedFiles.add(treeFiles(backend.cleanDirs).removable[0].path);
        await openClean(page, backend.url);
        await page.locator("[data-disk-ask]").click();
        await page.locator("[data-disk-clean]").click();
        await page.locator('[data-disk-failed="user-temp"]').waitFor();
        assert.equal(await text(page, '[data-disk-failed="user-temp"]'), "۱ فایل باز بود و پاک نشد.");
        assert.equal(await text(page, '[data-disk-size="user-temp"]'), "۵۱۴ کیلوبایت");
      }),
  },
  {
    name: "activity screen: every kind's text, day and file times, unknown names shown as they came",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        await openActivity(page, backend.url);
        await page.locator("[data-activity-empty]").waitFor();
        assert.equal(await page.locator("[data-activity-count], [data-activity-feed]").count(), 0);

        const at = Math.floor(Date.now() / 1000) - 60;
        const item = (id, kind, rest) => ({ id, kind, subject: "", label: "", state: "", count: 0, bytes: 0, at, precision: "second", source: "x.json", ...rest });
        backend.state.cleaner.extraFeed = [
          item("auto", "auto", { state: "armed", source: "auto.json", precision: "file" }),
          item("apps", "apps", { count: 3, source: "apps.json", precision: "file" }),
          item("restore_point", "restore_point", { state: "made", at: Math.floor(at / 86400) * 86400 - 86400 * 3, precision: "day", source: "restore.json" }),
          item("timer:0.25ms", "timer", { subject: "0.25ms", state: "0.25ms", source: "timer.json", precision: "file", at: at - 10 }),
          item("power_plan:11111111-2222-3333-4444-555555555555", "power_plan", { subject: "11111111-2222-3333-4444-555555555555", state: "selected", source: "power-plan.json", precision: "file", at: at - 20 }),
          item("clean", "clean", { state: "cleaned", count: 0, source: "cleaner-last.json", at: at - 30 }),
          item("lighting", "lighting", { source: "lighting-odd.json", at: at - 40 }),
          item("preset:steam:730", "preset", { subject: "steam:730", state: "active", count: 2, source: "game-profiles.json", at: at - 50 }),
        ];
        await page.locator("[data-activity-refresh]").click();
        await page.locator("[data-activity-feed]").waitFor();
        const rows = await page.locator("[data-activity-id]").evaluateAll((els) =>
          els.map((r) => [r.dataset.activityId, r.querySelector("[data-activity-title]").textContent, r.querySelector("[data-activity-detail]")?.textContent ?? null]),
        );
        assert.deepEqual(rows, [
          ["apps", "۳ برنامه برای گروه برنامه‌ها انتخاب شد", "گروه برنامه‌ها فقط همین برنامه‌ها را تنظیم می‌کند."],
          ["auto", "بوست خودکار روشن شد", "با اجرای هر بازی، پیش‌تنظیم همان بازی خودکار فعال می‌شود."],
          ["timer:0.25ms", "دقت تایمر انتخاب شد", "کلید ذخیره‌شده: 0.25ms"],
          ["power_plan:11111111-2222-3333-4444-555555555555", "طرح برق انتخاب شد", "شناسهٔ ذخیره‌شده: 11111111-2222-3333-4444-555555555555"],
          ["clean", "سرویس‌های غیرضروری متوقف شدند", "۰ سرویس برای بوست خاموش شد."],
          ["lighting", "تغییری ثبت شد", null],
          ["preset:steam:730", "پیش‌تنظیم بازی «steam:730» فعال شد", "۲ گروه برای این بازی روشن شد."],
          ["restore_point", "نقطهٔ بازیابی ساخته شد", "ویندوز برای همان روز یک نقطهٔ بازگردانی ساخت؛ پیش از این تنظیمات."],
        ]);
        const day = page.locator('[data-activity-id="restore_point"]');
        assert.match(await text(page, '[data-activity-id="restore_point"] [data-activity-when="day"]'), /^[۰-۹] روز پیش$/);
        assert.doesNotMatch(await day.innerText(), /زمان ذخیرهٔ پرونده|:/);
        assert.match(await text(page, '[data-activity-id="auto"] [data-activity-when="file"]'), /^امروز، [۰-۹]{2}:[۰-۹]{2}$/);
        assert.match(await page.locator('[data-activity-id="auto"]').innerText(), /بوست خودکار · زمان ذخیرهٔ پرونده/);
        assert.equal(await text(page, '[data-activity-id="lighting"] [data-activity-record]'), "lighting-odd.json");
        assert.equal(await text(page, "[data-activity-count]"), "۸ مورد از ۸ پرونده");
        assert.equal(await page.locator('ol[aria-label="فعالیت‌های ثبت‌شده"]').count(), 1);
        await page.screenshot({ path: screenshotPath("activity-kinds.png"), fullPage: true });
      }),
  },
];
