// Browser tests of the game library screen against the Linux program on a
// game fixture: a Steam game on the simulated drives with its process running,
// and a stand-in executable that the picker answers.
import assert from "node:assert/strict";
import { makeGameFixture, standInGame, steamGame } from "./game-fixture.mjs";
import { drawnBoxes, drawnRightOf, openPage, screenshotPath, startProgram } from "./harness.mjs";

const nav = 'nav[aria-label="صفحه‌ها"]';
const splash = '[data-testid="splash"]';
const gamesLabel = "کتابخانه بازی‌ها";
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const fa = (n) => String(n).replace(/[0-9]/g, (d) => "۰۱۲۳۴۵۶۷۸۹"[d]);
const text = async (locator) => (await locator.innerText()).trim();
const row = (page, id) => page.locator(`li[data-game="${id}"]`);

// A program of its own on a fresh fixture, and one page on it.
async function withGames(fn) {
  const fixture = await makeGameFixture(process.env.TARVEX_PROGRAM);
  const program = await startProgram(process.env.TARVEX_PROGRAM, fixture.env);
  const p = await openPage();
  try {
    await fn({ ...p, program, fixture });
  } finally {
    await p.close();
    await program.close();
    fixture.close();
  }
}

async function openGames(page, url) {
  await page.goto(url);
  await page.locator(`${nav} button[aria-current="page"]`).waitFor({ timeout: 15_000 });
  await page.locator(splash).waitFor({ state: "detached", timeout: 15_000 });
  await page.locator(`${nav} button:has-text("${gamesLabel}")`).click({ timeout: 10_000 });
  await page.locator('main[data-view="games"]').waitFor();
  await page.locator("[data-games-loading]").waitFor({ state: "detached", timeout: 15_000 });
}

// Clicks and resolves with the command's answer.
async function answerOf(page, command, click) {
  const answered = page.waitForResponse((r) => new URL(r.url()).pathname === `/ipc/${command}`, { timeout: 20_000 });
  await click();
  const response = await answered;
  return { ok: response.ok(), value: await response.json() };
}

// The simulated process as the machine file holds it (its creation time loses
// digits in a JavaScript number; only the priority is read).
const processPriority = (machine, pid) => JSON.parse(machine).processes.find((p) => p.pid === pid)?.priority;

async function screenshots(page, name) {
  await page.evaluate(() => document.fonts.ready);
  const fullHeight = await page.evaluate(() => document.querySelector("main").scrollHeight + 44);
  await page.setViewportSize({ width: 1180, height: fullHeight });
  await sleep(250);
  await page.screenshot({ path: screenshotPath(`${name}-blue.png`) });
  await page.locator('[data-testid="palette-switch"]').click();
  await sleep(250);
  await page.screenshot({ path: screenshotPath(`${name}-pink.png`) });
  await page.locator('[data-testid="palette-switch"]').click();
  await page.setViewportSize({ width: 1180, height: 760 });
}

export const tests = [
  {
    name: "games: the fixture's Steam game is listed; its preset starts with the answered chips and process card, the machine changes, and stopping ends the poll",
    programOnly: true,
    run: () =>
      withGames(async ({ page, named, program, fixture }) => {
        await openGames(page, program.url);
        const apex = row(page, steamGame.id);
        await apex.waitFor();
        assert.equal(await text(apex.locator(`#game-steam-1172470-title`)), steamGame.name);
        assert.equal(await text(apex.locator("[data-game-source]")), "Steam");
        assert.equal(await text(apex.locator('span[dir="ltr"]')), steamGame.exe);
        assert.equal(await apex.locator("[data-remove-game]").count(), 0, "a detected game is not removed from the list");
        assert.match(await text(page.locator("[data-games-checked]")), /^آخرین بررسی: /);
        assert.equal(await page.locator("[data-games-refresh]").isDisabled(), true, "a fresh scan holds the refresh back");
        assert.equal(processPriority(fixture.machine(), steamGame.pid), "normal");

        const activated = await answerOf(page, "game_activate", () => apex.locator("[data-game-activate]").click());
        assert.ok(activated.ok);
        assert.equal(activated.value.active.game, steamGame.id);
        const card = page.locator(`[data-active-preset="${steamGame.id}"]`);
        await card.waitFor();
        const chips = await card.locator("[data-active-chip]").evaluateAll((els) => els.map((e) => e.getAttribute("data-active-chip")));
        assert.deepEqual(chips, activated.value.active.groups);
        assert.equal(
          await text(card.locator("p").first()),
          `پریست «\u2068${steamGame.name}\u2069» فعال است — ${fa(activated.value.active.groups.length)} گروه`,
        );
        assert.equal(await apex.locator("[data-game-active]").count(), 1);

        const processCard = page.locator('[data-process-card="tuned"]');
        await processCard.waitFor({ timeout: 15_000 });
        const shown = await text(processCard);
        assert.match(shown, new RegExp(`در حال اعمال روی \u2066${steamGame.exe.replace(".", "\\.")}\u2069`));
        assert.match(shown, /شناسه ۲۴۶۸۰/);
        assert.notEqual(processPriority(fixture.machine(), steamGame.pid), "normal", "the simulated process was tuned");
        await screenshots(page, "games");

        await answerOf(page, "game_deactivate", () => page.locator("[data-active-stop]").click());
        await card.waitFor({ state: "detached" });
        assert.equal(processPriority(fixture.machine(), steamGame.pid), "normal", "stopping put the priority back");
        const polled = named("process_status").length;
        await sleep(10_500);
        assert.equal(named("process_status").length, polled, "no process poll once no preset is active");
      }),
  },
  {
    name: "games: a game added through the picker is listed as the user's; adding it again shows the refusal; a double click sends one command; only the user game is removed",
    programOnly: true,
    run: () =>
      withGames(async ({ page, named, program }) => {
        await openGames(page, program.url);
        await row(page, steamGame.id).waitFor();
        const addCard = page.locator("[data-add-game]");

        const add = async () => {
          await page.locator("[data-add-open]").click();
          assert.equal(await addCard.getAttribute("data-add-game"), "form");
          assert.equal(await page.locator("[data-add-submit]").isDisabled(), true, "nothing picked yet");
          await page.locator("[data-add-pick]").click();
          await page.locator('[data-add-picked="true"]').waitFor();
          assert.equal(await text(page.locator("[data-add-picked]")), standInGame.exe);
          return answerOf(page, "game_add", () => page.locator("[data-add-submit]").click());
        };

        const added = await add();
        assert.ok(added.ok);
        assert.equal(named("game_add").at(-1).args.name, null, "an empty name goes as null");
        const user = added.value.games.find((g) => g.source === "user");
        assert.equal(user.name, standInGame.name);
        const userRow = row(page, user.id);
        await userRow.waitFor();
        assert.equal(await text(userRow.locator("[data-game-source]")), "افزودهٔ شما");
        assert.equal(await addCard.getAttribute("data-add-game"), "closed");

        const refused = await add();
        assert.equal(refused.ok, false);
        assert.equal(typeof refused.value, "string");
        await page.locator("[data-add-error]").waitFor();
        assert.equal(await text(page.locator("[data-add-error]")), `افزودن بازی ممکن نشد. ${refused.value}`);
        assert.equal(await page.locator("li[data-game]").count(), 2, "the refused add listed nothing");

        assert.equal(await row(page, steamGame.id).locator("[data-remove-game]").count(), 0);
        await userRow.locator("[data-game-activate]").dblclick();
        await userRow.locator("[data-game-active]").waitFor({ timeout: 15_000 });
        assert.equal(named("game_activate").length, 1, "a double click sends one activation");
        await answerOf(page, "game_deactivate", () => userRow.locator("[data-game-stop]").click());
        await page.locator("[data-active-preset]").waitFor({ state: "detached" });

        const removed = await answerOf(page, "game_remove", () => userRow.locator("[data-remove-game]").click());
        assert.deepEqual(named("game_remove").at(-1).args, { id: user.id });
        assert.equal(removed.value.games.some((g) => g.id === user.id), false);
        await userRow.waitFor({ state: "detached" });
        await row(page, steamGame.id).waitFor();
      }),
  },
  {
    name: "games: the subtitle reads Steam before Epic, and a game named «7 Days to Die» keeps its order in the active preset line",
    programOnly: true,
    run: () =>
      withGames(async ({ page, program }) => {
        await openGames(page, program.url);
        await row(page, steamGame.id).waitFor();
        const subtitle = page.locator("header p").first();
        const [games, steam, epic] = await drawnBoxes(subtitle, ["بازی‌ها", "Steam", "Epic"]);
        assert.ok(drawnRightOf(games, steam) && drawnRightOf(steam, epic), "Steam is met before Epic");

        const name = "7 Days to Die";
        await page.locator("[data-add-open]").click();
        await page.locator("[data-add-pick]").click();
        await page.locator('[data-add-picked="true"]').waitFor();
        await page.locator("[data-add-name]").fill(name);
        const added = await answerOf(page, "game_add", () => page.locator("[data-add-submit]").click());
        const user = added.value.games.find((g) => g.name === name);
        assert.ok(user, "the user game carries the typed name");
        await answerOf(page, "game_activate", () => row(page, user.id).locator("[data-game-activate]").click());
        const line = page.locator(`[data-active-preset="${user.id}"] p`).first();
        await line.waitFor();
        // The line runs right to left; the name inside it left to right.
        const [preset, seven, days, active] = await drawnBoxes(line, ["پریست", "7", "Days to Die", "فعال است"]);
        assert.ok(drawnRightOf(preset, days) && drawnRightOf(days, seven) && drawnRightOf(seven, active), JSON.stringify([preset, seven, days, active]));
        await answerOf(page, "game_deactivate", () => page.locator("[data-active-stop]").click());
      }),
  },
];
