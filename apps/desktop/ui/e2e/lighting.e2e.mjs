// Browser tests of the lighting screen. Against the program they read the
// lighting of its simulated desktop (a controller that answers, a LampArray
// keyboard, the vendor receiver, two memory modules); the mock answers the
// same record. A second program on a copy of the machine whose controller
// never answers shows the failed query.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { drawnBoxes, drawnRightOf, screenshotPath, startProgram, withPage } from "./harness.mjs";

const nav = 'nav[aria-label="صفحه‌ها"]';
const splash = '[data-testid="splash"]';
const lightingLabel = "نورپردازی (RGB)";
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const supportHandle = JSON.parse(readFileSync(resolve(import.meta.dirname, "../../../../product.json"), "utf8"))
  .support_chat_handle;

const gateClosed =
  "تاروکس در این نسخه هیچ نوری را عوض نمی‌کند و این عمدی است، نه خرابی. فرستادن رنگ به کنترلر مادربرد یعنی نوشتن روی حافظهٔ خود دستگاه؛ اگر مدل اشتباه شناسایی شود، همان نوشتن می‌تواند رنگ‌ها را قاطی کند یا فریمور را خراب کند. پس هر مدل اول باید روی یک دستگاه واقعی تست شود و مدل شما هنوز تست نشده. کاری که این صفحه می‌کند خواندن و گزارش دادن است — و گزارشش برای همین ساخته شده: با فرستادنش، مدل شما در نوبت تست قرار می‌گیرد.";
const reasons = {
  not_asked:
    "هنوز پرسیده نشده؛ با دکمهٔ «پرسش از سخت‌افزار» نسخهٔ فریمور و تعداد کانال‌ها از خود دستگاه خوانده می‌شود.",
  write_proof_missing:
    "شناخته شد، ولی نوشتن روی این مدل هنوز روی یک دستگاه واقعی تست نشده؛ تست‌نشده یعنی احتمال خراب شدن رنگ یا فریمور. تا آن تست، هیچ رنگی فرستاده نمی‌شود.",
  phase_later: "از راه Dynamic Lighting ویندوز در دسترس است؛ آن راه در نسخهٔ بعدی ساخته می‌شود.",
  undocumented_protocol:
    "دستورهای این سازنده منتشر نشده. نوشتن حدسی می‌تواند رنگ یا فریمور دستگاه را خراب کند، پس انجامش نمی‌دهیم.",
  no_user_smbus:
    "ویندوز اجازهٔ دسترسی مستقیم به حافظه را به یک برنامهٔ معمولی نمی‌دهد، پس حافظه فقط شناسایی می‌شود و رنگش کنترل نمی‌شود.",
  query_failed:
    "کنترلر به پرسش‌ها جواب نداد. هیچ مقداری حدس زده نمی‌شود؛ اگر دستگاه نور دارد، گزارش پایین صفحه را برای پشتیبانی بفرستید.",
};

const text = async (locator) => (await locator.innerText()).trim();
const iso = (value) => `\u2068${value}\u2069`;
const reportText = '[data-testid="rgb-report-text"]';
const rows = (page) => page.locator('[data-testid="rgb-device"]');
const report = async (page) => (await page.locator('[data-testid="rgb-report-text"]').inputValue()).split("\n");

// Boots the page, opens the lighting screen and waits for its first listing.
async function openLighting(page, url) {
  await page.goto(url);
  await page.locator(`${nav} button[aria-current="page"]`).waitFor({ timeout: 15_000 });
  await page.locator(splash).waitFor({ state: "detached", timeout: 15_000 });
  await page.locator(`${nav} button:has-text("${lightingLabel}")`).click({ timeout: 10_000 });
  await page.locator('main[data-view="rgb"]').waitFor();
  await page.locator('[data-testid="rgb-report"]').waitFor({ timeout: 10_000 });
}

async function ask(page) {
  const answered = page.waitForResponse((r) => new URL(r.url()).pathname.startsWith("/ipc/rgb_status"), {
    timeout: 15_000,
  });
  await page.locator('[data-testid="rgb-ask"]').click();
  await answered;
  await page.locator('[data-testid="rgb-ask"]:not([disabled])').waitFor();
}

// The desktop's rows as the page shows them: kind, state, title, reason.
async function rowSummary(page) {
  const out = [];
  for (const row of await rows(page).all()) {
    out.push([
      await row.getAttribute("data-kind"),
      await row.getAttribute("data-state"),
      await text(row.locator('[data-testid="rgb-device-title"]')),
      await text(row.locator('[data-testid="rgb-device-reason"]')),
    ]);
  }
  return out;
}

const desktopRows = (auraReason) => [
  ["aura", "detect_only", "AURA LED Controller", reasons[auraReason]],
  ["lamp_array", "planned", "Dynamic Lighting", reasons.phase_later],
  ["vendor", "refused", "2.4G Wireless Receiver", reasons.undocumented_protocol],
  ["ram", "refused", "KS5-6000C30-16G", reasons.no_user_smbus],
  ["ram", "refused", "KS5-6000C30-16G", reasons.no_user_smbus],
];

// A second program on a copy of this one's machine with its controller made
// silent; the mock answers the same.
async function withSilentController(backend, fn) {
  if (backend.kind === "mock") {
    backend.state.lightingDevices = "silent";
    return fn(backend.url);
  }
  const path = join(backend.dataDir, "sim-machine.json");
  assert.ok(existsSync(path), "the program keeps its machine in the data folder");
  const machine = JSON.parse(readFileSync(path, "utf8"));
  const control = machine.hid.filter((i) => i.usage_page === "FF72");
  assert.equal(control.length, 1);
  control[0].controller = { silent: true, firmware: "", argb: 0, rgb: 0 };
  const dir = mkdtempSync(join(tmpdir(), "tarvex-e2e-machine-"));
  const file = join(dir, "machine.json");
  writeFileSync(file, JSON.stringify(machine));
  const second = await startProgram(process.env.TARVEX_PROGRAM, { TARVEX_SIM_MACHINE: file });
  try {
    await fn(second.url);
  } finally {
    await second.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

const useDesktop = (backend) => {
  if (backend.kind === "mock") backend.state.lightingDevices = "desktop";
};

// The drawn order of the mixed lines, as a right-to-left reader meets their
// parts: the controller's channels on its row and in the report, the report's
// time and every ids line, and the all-Latin line of the Dynamic Lighting row.
async function checkDrawnOrder(page, lines) {
  const channels = rows(page).nth(0).locator('[data-testid="rgb-device-channels"]');
  const channelLine = lines.findIndex((l) => l.startsWith("   کانال‌ها: "));
  for (const [where, options] of [["row", {}], ["report", { line: channelLine }]]) {
    const target = where === "row" ? channels : page.locator(reportText);
    const [three, argb, one, rgb] = await drawnBoxes(target, ["۳", "ARGB", "۱", "RGB"], options);
    assert.ok(drawnRightOf(three, argb) && drawnRightOf(argb, one) && drawnRightOf(one, rgb), `${where}: ${JSON.stringify([three, argb, one, rgb])}`);
  }

  const timeLine = lines.findIndex((l) => l.startsWith("زمان گزارش: "));
  const time = lines[timeLine].match(/\d{4}-\d\d-\d\dT[\d:.]+Z/)[0];
  const [label, year, month, rest] = await drawnBoxes(
    page.locator(reportText),
    ["زمان گزارش", time.slice(0, 4), time.slice(4, 8), time.slice(8)],
    { line: timeLine },
  );
  assert.ok(drawnRightOf(label, rest) && drawnRightOf(month, year) && drawnRightOf(rest, month), `time: ${JSON.stringify([label, year, month, rest])}`);

  const idsLines = lines.flatMap((l, i) => (l.startsWith("   شناسه: ") ? [i] : []));
  assert.ok(idsLines.length >= 2, "the controller's and the receiver's ids");
  for (const line of idsLines) {
    const [vendor, product] = lines[line].replace(/[\u2068\u2069]/g, "").slice("   شناسه: ".length).split(":");
    const [labelBox, vendorBox, productBox] = await drawnBoxes(page.locator(reportText), ["شناسه", vendor, product], { line });
    assert.ok(drawnRightOf(labelBox, productBox) && drawnRightOf(productBox, vendorBox), `ids ${lines[line]}`);
  }

  const lampLine = rows(page).nth(1).locator('[data-testid="rgb-device-line"]');
  const [kind, transport, source] = await drawnBoxes(lampLine, ["Dynamic Lighting", "WinRT", "HID"]);
  assert.ok(drawnRightOf(kind, transport) && drawnRightOf(transport, source), "the Dynamic Lighting line runs right to left");
}

export const tests = [
  {
    name: "lighting: the desktop's rows, labels and gate line; asking reads firmware and channels; both palettes",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        useDesktop(backend);
        await openLighting(page, backend.url);
        assert.deepEqual(
          named("rgb_status").map((c) => c.args),
          [{ ask: false }, { ask: false }],
          "the shell's listing, then the screen's",
        );
        const gate = page.locator('[data-testid="rgb-gate"]');
        assert.equal(await gate.getAttribute("data-open"), "false");
        assert.equal(await text(gate), gateClosed);
        assert.deepEqual(await rowSummary(page), desktopRows("not_asked"));
        const aura = rows(page).nth(0);
        assert.equal(await text(aura.locator('[data-testid="rgb-device-ids"]')), "0B05:19AF");
        assert.match(await text(aura), /اندازهٔ گزارش پروتکل: ۶۵ بایت/);
        assert.equal(await aura.locator('[data-testid="rgb-device-channels"]').count(), 0);
        assert.equal(await aura.locator('[data-testid="rgb-not-controlled"]').count(), 1);
        assert.equal(await page.locator('[data-testid="rgb-effect"], [data-testid="rgb-controls"]').count(), 0);
        assert.equal(await page.locator('[data-testid="rgb-not-asked"]').count(), 1);
        assert.equal(await page.locator('[data-testid="rgb-configured-note"]').count(), 0);
        assert.equal(await rows(page).nth(3).locator('[data-testid="rgb-device-ids"]').count(), 0);
        assert.equal(await text(page.locator('[data-testid="rgb-support-handle"]')), supportHandle);

        const before = await report(page);
        assert.equal(before[0], "تاروکس — گزارش سازگاری نورپردازی (RGB)");
        assert.equal(before[1], `نسخهٔ برنامه: ${iso("0.1.12")}`);
        assert.match(before[2], /^زمان گزارش: \u2068\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\u2069$/);
        assert.deepEqual(before.slice(3, 14), [
          "کنترل نور در این نسخه: بسته",
          `دستگاه‌های شناسایی‌شده: ${iso("۵")}`,
          "",
          "۱) AURA LED Controller",
          `   نوع: ${iso("کنترلر Aura مادربرد")} | مسیر: ${iso("HID سازنده")} | منبع: ${iso("HID")}`,
          `   شناسه: ${iso("0B05:19AF")}`,
          `   اندازهٔ گزارش پروتکل: ${iso("۶۵")} بایت`,
          `   پرسیده‌شده: نه | دلیل: ${iso("not_asked")}`,
          "۲) Dynamic Lighting",
          `   نوع: ${iso("Dynamic Lighting")} | مسیر: ${iso("WinRT / Dynamic Lighting")} | منبع: ${iso("HID")}`,
          `   پرسیده‌شده: نه | دلیل: ${iso("phase_later")}`,
        ]);
        assert.equal(before.at(-2), "دادهٔ خام (برای پشتیبانی):");
        assert.equal(JSON.parse(before.at(-1)).devices.length, 5);
        assert.equal(JSON.stringify(JSON.parse(before.at(-1))), before.at(-1), "compact JSON");

        await ask(page);
        assert.deepEqual(named("rgb_status").at(-1).args, { ask: true });
        assert.deepEqual(await rowSummary(page), desktopRows("write_proof_missing"));
        const channels = `۳ کانال ${iso("ARGB")}، ۱ کانال ${iso("RGB")}`;
        assert.equal(await text(aura.locator('[data-testid="rgb-device-channels"]')), channels);
        assert.equal(await text(aura.locator('[data-testid="rgb-device-firmware"]')), "فریمور: AULA3-AR32-0207");
        assert.equal(await page.locator('[data-testid="rgb-not-asked"]').count(), 0);
        assert.equal(await page.locator('[data-testid="rgb-configured-note"]').count(), 1);
        const after = await report(page);
        assert.deepEqual(after.slice(6, 13), [
          "۱) AURA LED Controller",
          `   نوع: ${iso("کنترلر Aura مادربرد")} | مسیر: ${iso("HID سازنده")} | منبع: ${iso("HID")}`,
          `   شناسه: ${iso("0B05:19AF")}`,
          `   کانال‌ها: ${iso(channels)}`,
          `   فریمور: ${iso("AULA3-AR32-0207")}`,
          `   اندازهٔ گزارش پروتکل: ${iso("۶۵")} بایت`,
          `   پرسیده‌شده: بله | دلیل: ${iso("write_proof_missing")}`,
        ]);
        await checkDrawnOrder(page, after);

        assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector("main")).direction), "rtl");
        assert.equal(await page.locator('[data-testid="rgb-report-text"]').evaluate((el) => getComputedStyle(el).direction), "ltr");
        await page.evaluate(() => document.fonts.ready);
        const fullHeight = await page.evaluate(() => document.querySelector("main").scrollHeight + 44);
        await page.setViewportSize({ width: 1180, height: fullHeight });
        await sleep(250);
        await page.screenshot({ path: screenshotPath("lighting-blue.png") });
        await page.locator('[data-testid="palette-switch"]').click();
        await sleep(250);
        await page.screenshot({ path: screenshotPath("lighting-pink.png") });
        await page.locator('[data-testid="palette-switch"]').click();
      }),
  },
  {
    name: "lighting: the report copies through the clipboard, and through the copy command without one",
    run: async ({ backend }) => {
      useDesktop(backend);
      await withPage(
        async ({ page }) => {
          await openLighting(page, backend.url);
          const button = page.locator('[data-testid="rgb-report-copy"]');
          assert.equal(await text(button), "کپی گزارش");
          await button.click();
          await page.locator('[data-testid="rgb-report-copy"]:has-text("کپی شد")').waitFor();
          const copied = await page.evaluate(() => navigator.clipboard.readText());
          assert.equal(copied, (await report(page)).join("\n"));
          assert.equal(await page.locator('[data-testid="rgb-copy-failed"]').count(), 0);
          // A new report (asking again) puts the button back.
          await ask(page);
          assert.equal(await text(button), "کپی گزارش");
        },
        { permissions: ["clipboard-read", "clipboard-write"] },
      );

      for (const works of [true, false]) {
        await withPage(async ({ page }) => {
          await page.addInitScript((works) => {
            Object.defineProperty(Navigator.prototype, "clipboard", { get: () => undefined, configurable: true });
            const copy = document.execCommand.bind(document);
            document.execCommand = (command, ...rest) => {
              const area = document.querySelector("textarea[aria-hidden]");
              window.__copied = { command, text: area?.value ?? null, selected: area ? area.selectionEnd - area.selectionStart : 0 };
              return works ? copy(command, ...rest) : false;
            };
          }, works);
          await openLighting(page, backend.url);
          assert.equal(await page.evaluate(() => navigator.clipboard), undefined);
          const button = page.locator('[data-testid="rgb-report-copy"]');
          await button.click();
          await page.waitForFunction(() => window.__copied !== undefined);
          const copied = await page.evaluate(() => window.__copied);
          const full = (await report(page)).join("\n");
          assert.deepEqual(copied, { command: "copy", text: full, selected: full.length });
          assert.equal(await page.locator("textarea[aria-hidden]").count(), 0, "the hidden text area is gone again");
          if (works) {
            await page.locator('[data-testid="rgb-report-copy"]:has-text("کپی شد")').waitFor();
          } else {
            const alert = page.locator('[data-testid="rgb-copy-failed"]');
            await alert.waitFor();
            assert.equal(await text(alert), "کپی نشد؛ متن را انتخاب کنید و Ctrl+C بزنید.");
            assert.equal(await text(button), "کپی گزارش");
          }
        });
      }
    },
  },
  {
    name: "lighting: a controller that never answers reads as a failed query, each ask within the wait",
    run: ({ backend }) =>
      withSilentController(backend, (url) =>
        withPage(async ({ page }) => {
          await openLighting(page, url);
          for (let round = 0; round < 2; round += 1) {
            const started = Date.now();
            await ask(page);
            assert.ok(Date.now() - started < 5_000, "the ask came back");
            const aura = rows(page).nth(0);
            assert.equal(await text(aura.locator('[data-testid="rgb-device-reason"]')), reasons.query_failed);
            assert.equal(
              await text(aura.locator('[data-testid="rgb-device-error"]')),
              "خطای پرسش: the controller did not answer in time",
            );
            assert.equal(await aura.locator('[data-testid="rgb-device-error"]').evaluate((el) => getComputedStyle(el).color), "rgb(245, 166, 35)");
            assert.equal(await aura.locator('[data-testid="rgb-device-channels"]').count(), 0);
            const lines = await report(page);
            assert.ok(lines.includes(`   پرسیده‌شده: نه | دلیل: ${iso("query_failed")}`), lines.join("\n"));
            assert.ok(lines.includes(`   خطای پرسش: ${iso("the controller did not answer in time")}`));
          }
          assert.equal(await page.locator('[data-testid="rgb-not-asked"]').count(), 0);
        }),
      ),
  },
  {
    name: "lighting: a failed request keeps the rows and report under the error line; no devices; an open gate",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        useDesktop(backend);
        await openLighting(page, backend.url);
        const reportBefore = await report(page);
        // The back end's own refusal: the call goes to a name it does not know.
        await page.route("**/ipc/rgb_status", (route) => {
          const url = new URL(route.request().url());
          url.pathname = `/ipc/${encodeURIComponent("rgb_status<b>x</b>")}`;
          return route.continue({ url: url.toString() });
        });
        await ask(page);
        const error = page.locator('[data-testid="rgb-error"]');
        await error.waitFor();
        assert.equal(await text(error), "خواندن وضعیت RGB ممکن نشد: Command rgb_status<b>x</b> not found");
        assert.equal(await rows(page).count(), 5);
        assert.deepEqual((await report(page)).slice(3), reportBefore.slice(3));
        await page.unroute("**/ipc/rgb_status");

        // Records the program never sends, drawn as the page must draw them.
        const answer = (record) =>
          page.route("**/ipc/rgb_status", (route) =>
            route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(record) }),
          );
        await answer({ devices: [], writes_proven: false });
        await ask(page);
        await page.locator('[data-testid="rgb-empty"]').waitFor();
        assert.equal(await page.locator('[data-testid="rgb-error"]').count(), 0, "a good answer clears the error");
        assert.equal(await rows(page).count(), 0);
        assert.ok((await report(page)).includes("هیچ دستگاه نورپردازی شناخته‌شده‌ای پیدا نشد."));
        await page.unroute("**/ipc/rgb_status");

        const aura = {
          id: "aura:x",
          name: "",
          kind: "aura",
          state: "controlled",
          transport: "hid_vendor",
          source: "hid",
          vendor_id: "",
          product_id: "",
          channels: [
            { channel: "argb", count: 0 },
            { channel: "argb", count: 2 },
          ],
          firmware: "",
          frame_bytes: 0,
          reason: "writes_proven",
          probed: true,
          probe_error: "",
        };
        await answer({ devices: [aura], writes_proven: true });
        await ask(page);
        await page.locator('[data-testid="rgb-controls"]').waitFor();
        assert.equal(await page.locator('[data-testid="rgb-gate"]').getAttribute("data-open"), "true");
        const effects = page.locator('[data-testid="rgb-effect"]');
        assert.deepEqual(await effects.evaluateAll((els) => els.map((e) => [e.dataset.effect, e.textContent, e.disabled])), [
          ["static", "رنگ ثابت", true],
          ["breathing", "نفس‌کشیدن", true],
          ["rainbow", "چرخش رنگ", true],
        ]);
        assert.equal(await page.locator('[data-testid="rgb-not-controlled"]').count(), 0);
        const row = rows(page).nth(0);
        assert.equal(await text(row.locator('[data-testid="rgb-device-title"]')), "کنترلر Aura مادربرد");
        assert.equal(await text(row.locator('[data-testid="rgb-device-channels"]')), `۲ کانال ${iso("ARGB")}`);
        assert.equal(await row.locator('[data-testid="rgb-device-ids"]').count(), 0);
        assert.equal(await page.locator('[data-testid="rgb-configured-note"]').count(), 1);
        const lines = await report(page);
        assert.ok(!lines.some((l) => l.startsWith("   شناسه: ")), lines.join("\n"));
        assert.ok(lines.includes("۱) کنترلر Aura مادربرد"));
      }),
  },
];
