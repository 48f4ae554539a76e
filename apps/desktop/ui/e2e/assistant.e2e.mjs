// Browser tests of the assistant panel against the real program and a
// recording chat-completions service on 127.0.0.1 that the test starts; the
// mock back end has no assistant of its own, so they run against the program.
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { drawnBoxes, drawnRightOf, screenshotPath, withPage } from "./harness.mjs";

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const panel = '[data-testid="assistant-panel"]';
const header = '[data-testid="assistant-header"]';
const statusLine = '[data-testid="assistant-status"]';
const messages = `${panel} [data-testid="assistant-messages"] > li`;
const localStatus = "بدون کلید مدل — از دانش داخلی برنامه جواب می‌دهد";
const key = "sk-e2e-7f3a9c1d5b2e8f40";

// A chat-completions service that records each request and answers with
// the canned answer of the moment.
async function startService() {
  const requests = [];
  let answer = { status: 200, body: "{}" };
  const server = createServer((req, res) => {
    let body = "";
    req.setEncoding("utf8");
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      res.writeHead(answer.status, { "Content-Type": "application/json" });
      res.end(answer.body);
    });
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return {
    baseUrl: `http://127.0.0.1:${server.address().port}/v1`,
    requests,
    reply: (content) => (answer = { status: 200, body: JSON.stringify({ choices: [{ message: { content } }] }) }),
    fail: (status) => (answer = { status, body: '{"error":"no"}' }),
    close: () => new Promise((ok) => server.close(ok)),
  };
}

async function boot(page, url) {
  await page.goto(url);
  await page.locator('[data-testid="dashboard"]').waitFor({ timeout: 15_000 });
  await page.locator('[data-testid="splash"]').waitFor({ state: "detached", timeout: 15_000 });
}

const answerOf = (page, name) =>
  page.waitForResponse((r) => new URL(r.url()).pathname === `/ipc/${name}`, { timeout: 15_000 });

async function openPanel(page) {
  const status = answerOf(page, "assistant_status");
  await page.locator(header).click();
  await (await status).json();
}

// Waits until the conversation holds `count` messages and answers them.
async function conversation(page, count) {
  await page.waitForFunction(
    ([sel, n]) => document.querySelectorAll(sel).length >= n,
    [messages, count],
    { timeout: 15_000 },
  );
  return page.evaluate((sel) =>
    [...document.querySelectorAll(sel)].map((li) => ({
      role: li.dataset.role,
      text: li.querySelector('[data-testid="message-text"]').textContent,
      source: li.querySelector('[data-testid="message-source"]')?.textContent ?? null,
      notice: li.querySelector('[data-testid="message-notice"]')?.textContent ?? null,
      actions: [...li.querySelectorAll('[data-testid="assistant-action"]')].map((b) => b.textContent),
    })),
  messages);
}

async function saveSettings(page, { baseUrl = "", model = "", apiKey = "" }) {
  if ((await page.locator('[data-testid="assistant-settings"]').count()) === 0) {
    await page.locator('[data-testid="assistant-settings-toggle"]').click();
  }
  await page.locator('[data-testid="assistant-base-url"]').fill(baseUrl);
  await page.locator('[data-testid="assistant-model"]').fill(model);
  await page.locator('[data-testid="assistant-key"]').fill(apiKey);
  const saved = answerOf(page, "assistant_configure");
  await page.locator('[data-testid="assistant-save"]').click();
  return (await saved).json();
}

async function forgetKey(page) {
  if ((await page.locator('[data-testid="assistant-settings"]').count()) === 0) {
    await page.locator('[data-testid="assistant-settings-toggle"]').click();
  }
  const forgot = answerOf(page, "assistant_forget");
  await page.locator('[data-testid="assistant-forget"]').click();
  return (await forgot).json();
}

function filesUnder(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    const info = statSync(path);
    if (info.isDirectory()) out.push(...filesUnder(path));
    else out.push(path);
  }
  return out;
}

const groupRowOn = (page, id) => page.locator(`li[data-group="${id}"]`).getAttribute("data-on");

export const tests = [
  {
    name: "assistant: closed before opening, local answers to the suggested questions, spaces send nothing",
    programOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        await boot(page, backend.url);
        assert.equal((await page.locator(statusLine).innerText()).trim(), localStatus);
        assert.equal(await page.locator(header).getAttribute("aria-expanded"), "false");
        assert.equal(named("assistant_status").length, 0, "nothing is read before the panel opens");
        await openPanel(page);
        assert.equal(await page.locator(header).getAttribute("aria-expanded"), "true");
        assert.equal((await page.locator(statusLine).innerText()).trim(), localStatus);

        const question = page.locator('[data-testid="assistant-question"]');
        await question.fill("   ");
        assert.equal(await page.locator('[data-testid="assistant-send"]').isDisabled(), true);
        await question.press("Enter");
        await sleep(200);
        assert.equal(named("assistant_ask").length, 0);
        assert.equal(await question.inputValue(), "   ");

        // A suggestion sends its own text and clears the field.
        await question.fill("چیزی نیمه‌کاره");
        const asked = answerOf(page, "assistant_ask");
        await page.locator('[data-testid="assistant-suggestions"] button', { hasText: "تایمر رزولوشن چیست؟" }).click();
        const reply = await (await asked).json();
        assert.equal(named("assistant_ask").at(-1).args.message, "تایمر رزولوشن چیست؟");
        assert.equal(await question.inputValue(), "");
        assert.equal(reply.source, "local");
        assert.equal(reply.notice, null);
        const shown = await conversation(page, 2);
        assert.deepEqual(shown[0], { role: "user", text: "تایمر رزولوشن چیست؟", source: null, notice: null, actions: [] });
        assert.equal(shown[1].text, reply.message);
        assert.match(shown[1].text, /تایمر رزولوشن، رزولوشن ویندوز/);
        assert.equal(shown[1].source, "از دانش داخلی تاروکس");
        assert.equal(await page.locator('[data-testid="assistant-suggestions"]').count(), 0);

        // Typed with Enter; line breaks of the answer are kept.
        await question.fill("  چرا شبکه قفل است؟ ");
        const second = answerOf(page, "assistant_ask");
        await question.press("Enter");
        await second;
        assert.equal(named("assistant_ask").at(-1).args.message, "چرا شبکه قفل است؟");
        const after = await conversation(page, 4);
        assert.match(after[3].text, /\n/);
        assert.equal(
          await page.locator(messages).nth(3).evaluate((li) => getComputedStyle(li).whiteSpace),
          "pre-wrap",
        );
      }),
  },
  {
    name: "assistant: save a model, its actions change the dashboard, remove the key; no file keeps the key",
    programOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        const service = await startService();
        try {
          await boot(page, backend.url);
          await openPanel(page);
          const status = await saveSettings(page, { baseUrl: ` ${service.baseUrl} `, model: "e2e-model", apiKey: key });
          assert.deepEqual(status, { configured: true, model: "e2e-model", baseUrl: service.baseUrl });
          assert.deepEqual(named("assistant_configure").at(-1).args, { baseUrl: ` ${service.baseUrl} `, model: "e2e-model", apiKey: key });
          assert.equal(await page.locator('[data-testid="assistant-settings"]').count(), 0, "the form closes");
          assert.equal((await page.locator(statusLine).innerText()).trim(), "مدل: e2e-model");
          let shown = await conversation(page, 1);
          assert.equal(shown[0].text, "تنظیمات مدل ذخیره شد. از این پس پاسخ‌ها از مدل می‌آید.");
          await page.locator('[data-testid="assistant-settings-toggle"]').click();
          assert.equal(await page.locator('[data-testid="assistant-key"]').inputValue(), "");
          assert.equal(await page.locator('[data-testid="assistant-base-url"]').inputValue(), ` ${service.baseUrl} `);
          assert.equal(await page.locator('[data-testid="assistant-model"]').inputValue(), "e2e-model");
          await page.locator('[data-testid="assistant-settings-toggle"]').click();

          service.reply(
            '```json\n{"message":"<b>دو پیشنهاد</b>\\nخط دوم","actions":[{"action":"set_group","id":"game_mode","on":true},{"action":"boost","on":false}]}\n```',
          );
          const asked = answerOf(page, "assistant_ask");
          await page.locator('[data-testid="assistant-question"]').fill("چه کنم؟");
          await page.locator('[data-testid="assistant-send"]').click();
          const reply = await (await asked).json();
          assert.equal(reply.source, "model");
          shown = await conversation(page, 3);
          assert.equal(shown[2].text, "<b>دو پیشنهاد</b>\nخط دوم", "the reply is text, never markup");
          assert.equal(await page.locator(`${messages} b`).count(), 0);
          assert.equal(shown[2].source, "از مدل تنظیم‌شده");
          assert.deepEqual(shown[2].actions, ["روشن کردن حالت بازی", "خاموش کردن همه گروه‌ها"]);

          const sent = service.requests.at(-1);
          assert.equal(sent.method, "POST");
          assert.equal(sent.url, "/v1/chat/completions");
          assert.equal(sent.headers.authorization, `Bearer ${key}`);
          assert.equal(sent.headers["content-type"], "application/json");
          const body = JSON.parse(sent.body);
          assert.deepEqual(Object.keys(body), ["max_tokens", "messages", "model", "temperature"]);
          assert.equal(body.model, "e2e-model");
          assert.match(body.messages[1].content, /^وضعیت واقعی این دستگاه:\n- دسترسی مدیر: /);
          assert.ok(body.messages[1].content.endsWith("\n\nپرسش کاربر: چه کنم؟"));

          // Carrying out an action: both buttons wait, then the row is on.
          assert.equal(await groupRowOn(page, "game_mode"), "false");
          const applied = answerOf(page, "group_set");
          const buttons = page.locator(`${messages}`).nth(2).locator('[data-testid="assistant-action"]');
          await buttons.nth(0).click();
          await applied;
          assert.deepEqual(named("group_set").at(-1).args, { id: "game_mode", on: true });
          shown = await conversation(page, 4);
          assert.equal(shown[3].text, "«روشن کردن حالت بازی» اعمال شد.");
          await page.waitForFunction(() => document.querySelector('li[data-group="game_mode"]')?.dataset.on === "true");
          const boosted = answerOf(page, "boost_set");
          await buttons.nth(1).click();
          await boosted;
          assert.deepEqual(named("boost_set").at(-1).args, { on: false });
          await page.waitForFunction(() => document.querySelector('li[data-group="game_mode"]')?.dataset.on === "false");
          shown = await conversation(page, 5);
          assert.equal(shown[4].text, "«خاموش کردن همه گروه‌ها» اعمال شد.");

          const forgot = await forgetKey(page);
          assert.deepEqual(forgot, { configured: false, model: "gpt-4o-mini", baseUrl: "https://api.openai.com/v1" });
          shown = await conversation(page, 6);
          assert.equal(shown[5].text, "کلید مدل حذف شد؛ دستیار محلی پاسخ می‌دهد.");
          assert.equal((await page.locator(statusLine).innerText()).trim(), localStatus);

          for (const file of filesUnder(backend.dataDir)) {
            assert.equal(readFileSync(file).includes(Buffer.from(key.slice(3))), false, `${file} holds the key`);
          }
          for (const call of named("assistant_status")) assert.equal(JSON.stringify(call).includes(key), false);
        } finally {
          await service.close();
        }
      }),
  },
  {
    name: "assistant: the failure texts: a refusing model, an incomplete save, an unreachable service, a refused write",
    programOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        const service = await startService();
        try {
          await boot(page, backend.url);
          await openPanel(page);
          const incomplete = await saveSettings(page, { baseUrl: service.baseUrl, model: "", apiKey: "" });
          assert.equal(incomplete.configured, false);
          let shown = await conversation(page, 1);
          assert.equal(shown[0].text, "تنظیمات کامل نبود؛ دستیار محلی پاسخ می‌دهد.");

          await saveSettings(page, { baseUrl: service.baseUrl, model: "", apiKey: key });
          service.fail(401);
          await page.locator('[data-testid="assistant-question"]').fill("مشکل دارم");
          await page.locator('[data-testid="assistant-question"]').press("Enter");
          shown = await conversation(page, 4);
          assert.equal(shown[3].source, "از دانش داخلی تاروکس");
          assert.equal(shown[3].notice, "مدل پاسخ درست نداد (کد ۴۰۱\u200F)؛ پاسخ محلی نمایش داده می‌شود.");
          assert.match(shown[3].text, /در تلگرام \u2068@\w+\u2069 بپرس/);

          await service.close();
          await page.locator('[data-testid="assistant-question"]').fill("سلام");
          await page.locator('[data-testid="assistant-question"]').press("Enter");
          shown = await conversation(page, 6);
          assert.equal(shown[5].notice, "ارتباط با مدل برقرار نشد؛ پاسخ محلی نمایش داده می‌شود.");

          // A data folder that refuses the write: assistant.json is a folder.
          const blocked = join(backend.dataDir, "assistant.json");
          rmSync(blocked, { force: true });
          mkdirSync(join(blocked, "kept"), { recursive: true });
          try {
            const refused = await saveSettings(page, { baseUrl: service.baseUrl, model: "other-model", apiKey: key });
            assert.equal(JSON.stringify(refused).includes(key), false);
            shown = await conversation(page, 7);
            assert.equal(shown[6].text, `ذخیره تنظیمات انجام نشد: ${refused}`);
            assert.match(refused, /assistant\.json/);
            assert.equal(await page.locator('[data-testid="assistant-settings"]').count(), 1, "the form stays open");
            assert.equal(await page.locator('[data-testid="assistant-key"]').inputValue(), key);
          } finally {
            rmSync(blocked, { recursive: true, force: true });
          }
          await forgetKey(page);
        } finally {
          await service.close().catch(() => {});
        }
      }),
  },
  {
    name: "assistant: a refused change says it was not saved and why, keeps the form open, and questions go on to the stored service",
    programOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        const service = await startService();
        try {
          await boot(page, backend.url);
          await openPanel(page);
          await saveSettings(page, { baseUrl: service.baseUrl, model: "e2e-model", apiKey: key });
          await conversation(page, 1);
          const stored = readFileSync(join(backend.dataDir, "assistant.json"), "utf8");
          const refusals = [
            {
              fields: { baseUrl: "http://192.168.1.20:11434/v1", model: "lan-model", apiKey: "sk-lan-key" },
              reason:
                "آدرس با \u2068http://\u2069 بدون رمزنگاری فقط برای سرویسی روی همین دستگاه (\u2068loopback\u2069) پذیرفته " +
                "می‌شود؛ برای سرویسی روی دستگاه دیگر، آدرس باید با \u2068https://\u2069 شروع شود.",
            },
            {
              fields: { baseUrl: "https://models.example/v1", model: "", apiKey: "" },
              reason: "changing the service address needs the key entered again",
            },
          ];
          for (const [i, { fields, reason }] of refusals.entries()) {
            if ((await page.locator('[data-testid="assistant-settings"]').count()) === 0) {
              await page.locator('[data-testid="assistant-settings-toggle"]').click();
            }
            await page.locator('[data-testid="assistant-base-url"]').fill(fields.baseUrl);
            await page.locator('[data-testid="assistant-model"]').fill(fields.model);
            await page.locator('[data-testid="assistant-key"]').fill(fields.apiKey);
            const answered = answerOf(page, "assistant_configure");
            await page.locator('[data-testid="assistant-save"]').click();
            const answer = await answered;
            assert.notEqual(answer.status(), 200, fields.baseUrl);
            assert.equal(await answer.json(), reason);
            const shown = await conversation(page, 2 + i);
            assert.equal(shown[1 + i].text, `ذخیره تنظیمات انجام نشد: ${reason}`);
            assert.equal(
              await page.locator(messages).nth(1 + i).locator('[data-testid="message-text"] bdi').innerText(),
              reason,
            );
            assert.equal(await page.locator('[data-testid="assistant-settings"]').count(), 1, "the form stays open");
            assert.equal(await page.locator('[data-testid="assistant-base-url"]').inputValue(), fields.baseUrl);
            assert.equal(await page.locator('[data-testid="assistant-key"]').inputValue(), fields.apiKey);
            assert.equal((await page.locator(statusLine).innerText()).trim(), "مدل: e2e-model");
            assert.equal(readFileSync(join(backend.dataDir, "assistant.json"), "utf8"), stored);
          }

          service.reply('{"message":"پاسخ مدل","actions":[]}');
          const asked = answerOf(page, "assistant_ask");
          await page.locator('[data-testid="assistant-question"]').fill("سلام");
          await page.locator('[data-testid="assistant-question"]').press("Enter");
          assert.equal((await (await asked).json()).source, "model");
          assert.equal(service.requests.at(-1).headers.authorization, `Bearer ${key}`);
          await forgetKey(page);
        } finally {
          await service.close();
        }
      }),
  },
  {
    name: "assistant: leaving the dashboard and coming back shows an empty, closed panel",
    programOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        await boot(page, backend.url);
        await openPanel(page);
        await page.locator('[data-testid="assistant-suggestions"] button').first().click();
        await conversation(page, 2);
        const nav = 'nav[aria-label="صفحه‌ها"]';
        await page.locator(`${nav} button`).nth(1).click();
        await page.locator('[data-testid="dashboard"]').waitFor({ state: "detached" });
        await page.locator(`${nav} button`).nth(0).click();
        await page.locator(panel).waitFor();
        assert.equal(await page.locator(header).getAttribute("aria-expanded"), "false");
        assert.equal((await page.locator(statusLine).innerText()).trim(), localStatus);
        await openPanel(page);
        assert.equal(await page.locator(messages).count(), 0);
      }),
  },
  {
    name: "assistant: each message takes its own direction, a suggested question the page's; the field has the focus after each answer",
    programOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        await boot(page, backend.url);
        await openPanel(page);
        await page.locator('[data-testid="assistant-suggestions"] button', { hasText: "RGB چه کاری می‌کند؟" }).click();
        await conversation(page, 2);
        const question = page.locator('[data-testid="assistant-question"]');
        const focused = () => question.evaluate((field) => document.activeElement === field);
        await page.waitForFunction(() => !document.querySelector('[data-testid="assistant-question"]').disabled);
        assert.equal(await focused(), true, "after a suggested question");

        await question.fill("how do I enable TRIM?");
        await question.press("Enter");
        await conversation(page, 4);
        await page.waitForFunction(() => !document.querySelector('[data-testid="assistant-question"]').disabled);
        assert.equal(await focused(), true, "after a typed question");
        await page.keyboard.type("x");
        assert.equal(await question.inputValue(), "x", "typing goes on in the field");

        const directions = await page
          .locator(`${messages} [data-testid="message-text"]`)
          .evaluateAll((spans) => spans.map((s) => getComputedStyle(s).direction));
        assert.deepEqual(directions, ["rtl", "rtl", "ltr", "rtl"]);
        // Drawn left to right: the question mark closes the question on the right.
        const [how, mark] = await drawnBoxes(page.locator(messages).nth(2), ["how", "?"]);
        assert.ok(drawnRightOf(mark, how), JSON.stringify([how, mark]));
      }),
  },
  {
    name: "assistant: screenshots of the open panel in both palettes",
    programOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        const service = await startService();
        try {
          await boot(page, backend.url);
          await openPanel(page);
          await page.locator('[data-testid="assistant-suggestions"] button').nth(2).click();
          await conversation(page, 2);
          await saveSettings(page, { baseUrl: service.baseUrl, model: "e2e-model", apiKey: key });
          service.reply('{"message":"پاور را روشن کنید.","actions":[{"action":"set_group","id":"power","on":true}]}');
          await page.locator('[data-testid="assistant-question"]').fill("پیشنهاد؟");
          await page.locator('[data-testid="assistant-question"]').press("Enter");
          await conversation(page, 5);
          await page.locator('[data-testid="assistant-settings-toggle"]').click();
          await page.evaluate(() => document.fonts.ready);
          const box = await page.locator(panel).boundingBox();
          await page.setViewportSize({ width: 1180, height: Math.ceil(box.y + box.height + 80) });
          await page.locator(panel).scrollIntoViewIfNeeded();
          await sleep(300);
          await page.locator(panel).screenshot({ path: screenshotPath("assistant-blue.png") });
          await page.locator('[data-testid="palette-switch"]').click();
          await sleep(300);
          await page.locator(panel).screenshot({ path: screenshotPath("assistant-pink.png") });
          await page.locator('[data-testid="palette-switch"]').click();
          await forgetKey(page);
        } finally {
          await service.close();
        }
      }),
  },
];
