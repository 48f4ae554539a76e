// Browser tests of the game library screen against the Linux program on a
// game fixture: a Steam game on the simulated drives with its process running,
// and a stand-in executable that the picker answers.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makeGameFixture, standInGame, steamGame } from "./game-fixture.mjs";
import { callBackend, drawnBoxes, drawnRightOf, openPage, screenshotPath, startProgram } from "./harness.mjs";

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

// A program on a fresh fixture whose data folder outlives it, so that it can
// be ended as a crash ends it and started again: the start-up reconciliation
// of the next run is the maintenance pass's own step, over the book, the
// switches and the machine the crash left.
async function withRestartableGames(fn) {
  const fixture = await makeGameFixture(process.env.TARVEX_PROGRAM);
  const dataRoot = mkdtempSync(join(tmpdir(), "tarvex-e2e-games-kept-"));
  let program = await startProgram(process.env.TARVEX_PROGRAM, fixture.env, dataRoot);
  const p = await openPage();
  const restartAfterCrash = async () => {
    await program.crash();
    program = await startProgram(process.env.TARVEX_PROGRAM, fixture.env, dataRoot);
    // The page is loaded afresh with the new run's token: the same port may
    // be taken again, and a new fragment alone loads nothing.
    await p.page.goto("about:blank");
    return program;
  };
  try {
    await fn({ ...p, program: () => program, restartAfterCrash, fixture });
  } finally {
    await p.close();
    await program.close();
    fixture.close();
    rmSync(dataRoot, { recursive: true, force: true });
  }
}

// The groups whose previous values the program keeps, that is the groups it
// has applied on the machine.
function appliedGroups(dataDir) {
  const file = join(dataDir, "tweaks-snapshot.json");
  if (!existsSync(file)) return [];
  const store = JSON.parse(readFileSync(file, "utf8"));
  return Object.keys(store).filter((id) => id !== "at" && store[id] !== null);
}

const readBook = (dataDir) => JSON.parse(readFileSync(join(dataDir, "game-profiles.json"), "utf8"));

// The dashboard's rows and boost count as the page shows them.
function shownDashboard(page) {
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll("li[data-group]")].map((li) => ({
      id: li.dataset.group,
      on: li.dataset.on === "true",
      preset: li.querySelector("[data-group-preset]")?.getAttribute("data-group-preset") ?? null,
      note: li.querySelector("[data-group-preset]")?.textContent ?? null,
    })),
    count: document.querySelector('[data-testid="boost-count"]')?.textContent ?? null,
  }));
}

// Every row is shown on exactly when its group is applied on the machine, and
// then held by the preset of `game` (no switch of the user is on here); the
// boost card counts them.
async function assertDashboardIsTheMachine(page, dataDir, game, what) {
  const applied = appliedGroups(dataDir);
  const shown = await shownDashboard(page);
  for (const row of shown.rows) {
    assert.equal(row.on, applied.includes(row.id), `${what}: ${row.id} shown ${row.on ? "on" : "off"}, applied: ${applied}`);
    assert.equal(row.preset, row.on ? game : null, `${what}: ${row.id}'s preset`);
    if (row.on) assert.ok(row.note.includes(`«\u2068${steamGame.name}\u2069»`), `${what}: ${row.note}`);
  }
  assert.equal(shown.count, fa(applied.length), `${what}: the boost card's count`);
  return applied;
}

async function openDashboard(page) {
  await page.locator(`${nav} button:has-text("بهینه‌سازی")`).click({ timeout: 10_000 });
  await page.locator('[data-testid="dashboard"][data-busy="false"]').waitFor({ timeout: 10_000 });
}

// Starts the Apex preset from the games screen; answers the groups it holds.
async function startApexPreset(page, url) {
  await openGames(page, url);
  await row(page, steamGame.id).waitFor();
  const activated = await answerOf(page, "game_activate", () => row(page, steamGame.id).locator("[data-game-activate]").click());
  assert.ok(activated.ok);
  return activated.value.active.groups;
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
    name: "games: with a preset running the dashboard shows its groups applied by the game; a group switched off there leaves the preset and stays off through the reconciliation of the next start",
    programOnly: true,
    run: () =>
      withRestartableGames(async ({ page, program, restartAfterCrash }) => {
        const held = await startApexPreset(page, program().url);
        assert.ok(held.includes("gpu") && held.length > 1, JSON.stringify(held));
        await openDashboard(page);
        await page.locator(`li[data-group="gpu"][data-on="true"] [data-group-preset="${steamGame.id}"]`).waitFor();
        const applied = await assertDashboardIsTheMachine(page, program().dataDir, steamGame.id, "the preset running");
        for (const id of held) assert.ok(applied.includes(id), `${id} is held but not applied`);

        const gpuOff = await answerOf(page, "group_set", () => page.locator('button[aria-labelledby="group-gpu-title"]').click());
        assert.ok(gpuOff.ok);
        await page.locator('li[data-group="gpu"][data-on="false"]').waitFor();
        await page.locator('[data-testid="dashboard"][data-busy="false"]').waitFor();
        await assertDashboardIsTheMachine(page, program().dataDir, steamGame.id, "gpu switched off");
        const rest = held.filter((id) => id !== "gpu");
        assert.deepEqual(readBook(program().dataDir).active.groups, rest);
        assert.ok(readBook(program().dataDir).profiles[steamGame.id].groups.includes("gpu"), "the stored preset stays");

        await restartAfterCrash();
        await openGames(page, program().url);
        const card = page.locator(`[data-active-preset="${steamGame.id}"]`);
        await card.waitFor();
        const chips = await card.locator("[data-active-chip]").evaluateAll((els) => els.map((e) => e.getAttribute("data-active-chip")));
        assert.deepEqual(chips, rest);
        await openDashboard(page);
        await page.locator(`li[data-group="${rest[0]}"][data-on="true"]`).waitFor();
        await assertDashboardIsTheMachine(page, program().dataDir, steamGame.id, "after the next start's reconciliation");
        assert.equal(appliedGroups(program().dataDir).includes("gpu"), false, "gpu was applied again");
      }),
  },
  {
    name: "games: the boost switched off on the dashboard during a preset reverts every group and ends the preset, also through the reconciliation of the next start",
    programOnly: true,
    run: () =>
      withRestartableGames(async ({ page, program, restartAfterCrash }) => {
        await startApexPreset(page, program().url);
        await openDashboard(page);
        await page.locator(`li[data-group="gpu"][data-on="true"]`).waitFor();
        // The boost card's switch-off, as the card sends it; with only some
        // groups on the card's switch would first turn every group on, which
        // under the sanitizers outlasts the test's time.
        assert.equal((await callBackend(program(), "boost_set", { on: false })).ok, true);
        await answerOf(page, "dashboard_status", () => page.locator('[data-testid="status-check"]').click());
        await page.locator('li[data-group="gpu"][data-on="false"]').waitFor();
        await assertDashboardIsTheMachine(page, program().dataDir, null, "the boost switched off");
        assert.deepEqual(appliedGroups(program().dataDir), []);
        assert.equal(readBook(program().dataDir).active, null);
        await page.locator(`${nav} button:has-text("${gamesLabel}")`).click();
        await row(page, steamGame.id).locator("[data-game-activate]").waitFor();
        assert.equal(await page.locator("[data-active-preset]").count(), 0);

        await restartAfterCrash();
        await page.goto(program().url);
        await page.locator('[data-testid="dashboard"][data-busy="false"]').waitFor({ timeout: 15_000 });
        await page.locator('[data-testid="splash"]').waitFor({ state: "detached", timeout: 15_000 });
        await assertDashboardIsTheMachine(page, program().dataDir, null, "the boost off, after the next start");
        assert.deepEqual(appliedGroups(program().dataDir), []);
      }),
  },
  {
    name: "games: with the automatic mode on, the open games screen shows the boost the tick starts, and a stop stays stopped while the game runs",
    programOnly: true,
    run: () =>
      withGames(async ({ page, named, program, fixture }) => {
        await openGames(page, program.url);
        await row(page, steamGame.id).waitFor();
        assert.equal(await page.locator("[data-active-preset]").count(), 0);
        // Armed from outside the screen, so only its own reads can show the boost.
        assert.equal((await callBackend(program, "game_auto_set", { on: true })).value, true);
        const card = page.locator(`[data-active-preset="${steamGame.id}"]`);
        await card.waitFor({ timeout: 15_000 });
        await page.locator('[data-process-card="tuned"]').waitFor({ timeout: 15_000 });
        assert.notEqual(processPriority(fixture.machine(), steamGame.pid), "normal");

        await answerOf(page, "game_deactivate", () => page.locator("[data-active-stop]").click());
        await card.waitFor({ state: "detached" });
        // Two more reads of the list, over more than two of the tick's periods.
        const stopped = Date.now();
        const reads = named("games_status").length;
        while (named("games_status").length < reads + 2 || Date.now() - stopped < 5_000) await sleep(200);
        await sleep(500);
        assert.equal(await page.locator("[data-active-preset]").count(), 0, "the tick started the boost again");
        assert.equal((await callBackend(program, "games_status")).value.active, null);
        assert.equal(processPriority(fixture.machine(), steamGame.pid), "normal");
      }),
  },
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
