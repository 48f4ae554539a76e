// Browser tests of the dashboard and its group rows. They arrange what they
// need through the page itself and judge by the page and by the records the
// back end answered, so they hold against the mock and against the program;
// `mockOnly` tests arrange what only the mock can (failures, elevation).
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { screenshotPath, startProgram, withPage } from "./harness.mjs";

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const persian = (n) => String(n).replace(/[0-9]/g, (d) => "۰۱۲۳۴۵۶۷۸۹"[d]);

const dashboard = '[data-testid="dashboard"]';
const boostSwitch = 'button[aria-labelledby="boost-label"]';
const masterSwitch = (id) => `button[aria-labelledby="group-${id}-title"]`;
const allTweaksSwitch = (id) => `button[aria-labelledby="group-${id}-master"]`;
const row = (id) => `li[data-group="${id}"]`;
// Keys hold backslashes and may hold blanks; a CSS string takes them escaped.
const tweakSwitch = (id, key) => `${row(id)} li[data-tweak=${JSON.stringify(key)}] button[role="switch"]`;

const answerOf = (name) => (response) => new URL(response.url()).pathname === `/ipc/${name}`;

// The next answer to the named command; a test that fails before awaiting it
// leaves no unhandled rejection behind.
function nextAnswer(page, name) {
  const response = page.waitForResponse(answerOf(name), { timeout: 15_000 });
  response.catch(() => {});
  return response;
}

// Opens the page and answers the first DashboardStatus it read.
async function boot(page, url) {
  const first = page.waitForResponse((r) => answerOf("dashboard_status")(r) && r.ok(), { timeout: 15_000 });
  await page.goto(url);
  const status = await (await first).json();
  await page.locator(dashboard).waitFor({ timeout: 15_000 });
  await page.locator('[data-testid="splash"]').waitFor({ state: "detached", timeout: 15_000 });
  return status;
}

// Runs `act` and answers the JSON the back end sent for the named command.
async function answered(page, name, act) {
  const response = nextAnswer(page, name);
  await act();
  const r = await response;
  return { ok: r.ok(), body: await r.json() };
}

async function idle(page) {
  await page.locator(`${dashboard}[data-busy="false"]`).waitFor({ timeout: 10_000 });
}

// Sends a guarded command through the page and answers the record it got back.
async function send(page, name, act) {
  const { ok, body } = await answered(page, name, act);
  assert.ok(ok, `${name} failed: ${JSON.stringify(body)}`);
  await idle(page);
  return body;
}

// The rows on screen say what the record says, group by group, and the boost
// card counts them; read in one go.
async function assertShows(page, status) {
  const shown = await page.evaluate(() => {
    const text = (sel) => document.querySelector(sel)?.textContent ?? null;
    const boost = document.querySelector('button[aria-labelledby="boost-label"]');
    return {
      rows: [...document.querySelectorAll("li[data-group]")].map((li) => ({
        id: li.dataset.group,
        on: li.dataset.on === "true",
        checked: li.querySelector('button[role="switch"]').getAttribute("aria-checked") === "true",
        locked: li.querySelector('button[role="switch"]').disabled,
        reason: li.querySelector('[data-testid="group-reason"]')?.textContent ?? null,
      })),
      count: text('[data-testid="boost-count"]'),
      label: text("#boost-label").replace(/\s+/g, " ").trim(),
      percent: document.querySelector('[data-testid="boost-gauge"]').getAttribute("data-percent"),
      boostOn: boost.getAttribute("aria-checked"),
      state: text('[data-testid="boost-state"]'),
    };
  });
  const unlocked = status.groups.filter((g) => !g.locked);
  const onCount = unlocked.filter((g) => g.on).length;
  const percent = unlocked.length ? Math.round(Math.min(1, onCount / unlocked.length) * 100) : 0;
  const boostOn = unlocked.length > 0 && onCount === unlocked.length;
  assert.deepEqual(shown, {
    rows: status.groups.map((g) => ({ id: g.id, on: g.on, checked: g.on, locked: g.locked, reason: g.reason || null })),
    count: persian(onCount),
    label: `${persian(onCount)} از ${persian(unlocked.length)} گروه روشن`,
    percent: String(percent),
    boostOn: String(boostOn),
    state: boostOn ? "در حال اجرا" : "خاموش",
  });
}

const isBoostOn = (status) => {
  const unlocked = status.groups.filter((g) => !g.locked);
  return unlocked.length > 0 && unlocked.every((g) => g.on);
};
const switchable = (group) => group.tweaks.filter((t) => t.key !== null && t.available);
const groupOf = (status, id) => status.groups.find((g) => g.id === id);

async function setGroup(page, status, id, on) {
  if (groupOf(status, id).on === on) return status;
  const next = await send(page, "group_set", () => page.locator(masterSwitch(id)).click());
  return next;
}

async function openTweaks(page, id) {
  const details = page.locator(`${row(id)} details`);
  if (!(await details.evaluate((d) => d.open))) await page.locator(`${row(id)} summary`).click();
}

// Holds every call of one command until released, to keep it in flight.
async function holdCalls(page, name) {
  const held = [];
  await page.route(`**/ipc/${name}`, (route) => held.push(route));
  return {
    held,
    release: async () => {
      for (const route of held.splice(0)) await route.continue();
      await page.unroute(`**/ipc/${name}`);
    },
  };
}

// Counts the flashes of the boost switch from now on.
async function watchPulses(page) {
  await page.evaluate(() => {
    window.txPulses = 0;
    const target = document.querySelector('button[aria-labelledby="boost-label"]');
    let pulsing = target.classList.contains("tx-boost-pulse");
    new MutationObserver(() => {
      const now = target.classList.contains("tx-boost-pulse");
      if (now && !pulsing) window.txPulses += 1;
      pulsing = now;
    }).observe(target, { attributes: true, attributeFilter: ["class"] });
  });
  return () => page.evaluate(() => window.txPulses);
}

const stateFile = (backend, name) => {
  if (!backend.dataDir) return null;
  const path = join(backend.dataDir, name);
  return existsSync(path) ? readFileSync(path, "utf8") : "";
};

export const tests = [
  {
    name: "dashboard: boost on switches the usable groups on as answered, a group switched off reverts, boost off",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        let status = await boot(page, backend.url);
        await assertShows(page, status);
        if (isBoostOn(status)) status = await send(page, "boost_set", () => page.locator(boostSwitch).click());

        const pulses = await watchPulses(page);
        status = await send(page, "boost_set", () => page.locator(boostSwitch).click());
        assert.deepEqual(named("boost_set").at(-1).args, { on: true });
        await page.waitForFunction(() => window.txPulses > 0, null, { timeout: 2_000 });
        const unlocked = status.groups.filter((g) => !g.locked);
        assert.ok(unlocked.length > 0, "some group is usable");
        assert.ok(unlocked.every((g) => g.on), "every usable group is on in the answer");
        await assertShows(page, status);
        if (backend.kind === "mock") {
          assert.deepEqual(
            unlocked.map((g) => g.id),
            ["timer", "game_mode", "peripheral", "apps"],
          );
        }
        const prefs = stateFile(backend, "prefs.json");
        if (prefs !== null) for (const g of unlocked) assert.match(prefs, new RegExp(`"${g.id}":true`));
        // The engine captured what it changed on the machine for each tracked group.
        const tracked = unlocked.map((g) => g.id).filter((id) => id !== "timer" && id !== "islc");
        const snapshot = stateFile(backend, "tweaks-snapshot.json");
        if (snapshot !== null) {
          const held = JSON.parse(snapshot);
          for (const id of tracked) assert.ok(Array.isArray(held[id]?.regs), `a snapshot of ${id}`);
        }

        const victim = unlocked.find((g) => g.id !== "timer") ?? unlocked[0];
        status = await send(page, "group_set", () => page.locator(masterSwitch(victim.id)).click());
        assert.deepEqual(named("group_set").at(-1).args, { id: victim.id, on: false });
        assert.equal(groupOf(status, victim.id).on, false);
        await assertShows(page, status);
        assert.equal(await page.locator(`${row(victim.id)}`).getAttribute("data-on"), "false");

        status = await send(page, "boost_set", () => page.locator(boostSwitch).click());
        assert.deepEqual(named("boost_set").at(-1).args, { on: true });
        await page.waitForFunction(() => window.txPulses > 1, null, { timeout: 2_000 });
        await page.waitForFunction(() => !document.querySelector(".tx-boost-pulse"), null, { timeout: 5_000 });
        status = await send(page, "boost_set", () => page.locator(boostSwitch).click());
        assert.deepEqual(named("boost_set").at(-1).args, { on: false });
        await sleep(200);
        assert.equal(await pulses(), 2, "a turn-off never flashes");
        assert.ok(status.groups.filter((g) => !g.locked).every((g) => !g.on), "boost off reverts every usable group");
        const after = stateFile(backend, "tweaks-snapshot.json");
        if (after) for (const id of tracked) assert.ok(!JSON.parse(after)[id], `${id} was put back`);
        await assertShows(page, status);
      }),
  },
  {
    name: "dashboard: a group's switch turns it on and off; the row, the boost card and prefs.json follow",
    wine: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        let status = await boot(page, backend.url);
        const usable = status.groups.filter((g) => !g.locked);
        const target = (usable.find((g) => g.id === "game_mode") ?? usable[0])?.id;
        assert.ok(target, "a usable group");
        status = await setGroup(page, status, target, false);

        for (const on of [true, false]) {
          status = await send(page, "group_set", () => page.locator(masterSwitch(target)).click());
          assert.deepEqual(named("group_set").at(-1).args, { id: target, on });
          assert.equal(groupOf(status, target).on, on);
          await assertShows(page, status);
          const prefs = stateFile(backend, "prefs.json");
          if (prefs !== null) assert.match(prefs, new RegExp(`"${target}":${on}`));
        }
      }),
  },
  {
    name: "dashboard: a tweak switched off stays off after a reload",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        let status = await boot(page, backend.url);
        const target = status.groups.find((g) => !g.locked && switchable(g).length > 1) ?? status.groups.find((g) => !g.locked && switchable(g).length > 0);
        assert.ok(target, "a usable group with a switchable tweak");
        const tweak = switchable(target)[0];
        status = await setGroup(page, status, target.id, true);
        await openTweaks(page, target.id);
        if (!switchable(groupOf(status, target.id))[0].on)
          status = await send(page, "tweak_set", () => page.locator(tweakSwitch(target.id, tweak.key)).click());

        status = await send(page, "tweak_set", () => page.locator(tweakSwitch(target.id, tweak.key)).click());
        assert.deepEqual(named("tweak_set").at(-1).args, { group: target.id, key: tweak.key, on: false });
        assert.equal(switchable(groupOf(status, target.id))[0].on, false);
        assert.equal(await page.locator(tweakSwitch(target.id, tweak.key)).getAttribute("aria-checked"), "false");
        if (switchable(target).length > 1) {
          const h = switchable(target).length;
          assert.equal(
            await page.locator(`${row(target.id)} [data-testid="mixed-note"]`).innerText(),
            `${persian(1)} تغییر از ${persian(h)} خاموش است`,
          );
        }
        const off = stateFile(backend, "tweaks-off.json");
        if (off !== null) assert.ok(off.includes(JSON.stringify(tweak.key)), off);

        status = await boot(page, `${backend.origin}/`);
        assert.equal(switchable(groupOf(status, target.id))[0].on, false, "the back end kept it off");
        await openTweaks(page, target.id);
        assert.equal(await page.locator(tweakSwitch(target.id, tweak.key)).getAttribute("aria-checked"), "false");

        status = await send(page, "tweak_set", () => page.locator(tweakSwitch(target.id, tweak.key)).click());
        assert.equal(switchable(groupOf(status, target.id))[0].on, true);
        await setGroup(page, status, target.id, false);
      }),
  },
  {
    name: "dashboard: a second click while a call is in flight sends nothing; the all-tweaks switch sends its calls at once",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        let status = await boot(page, backend.url);
        const usable = status.groups.filter((g) => !g.locked);
        const target = usable.find((g) => switchable(g).length > 1);
        assert.ok(target && usable.length > 1, "two usable groups, one with several switchable tweaks");
        const other = usable.find((g) => g.id !== target.id);
        if (groupOf(status, target.id).on) status = await setGroup(page, status, target.id, false);

        const groups = await holdCalls(page, "group_set");
        await page.locator(masterSwitch(target.id)).click();
        await page.locator(`${dashboard}[data-busy="true"]`).waitFor();
        const sentBefore = { group: named("group_set").length, boost: named("boost_set").length };
        await page.locator(masterSwitch(other.id)).click();
        await page.locator(boostSwitch).click();
        await page.locator(masterSwitch(target.id)).click();
        await sleep(300);
        assert.equal(named("group_set").length, sentBefore.group, "no second group_set while one is in flight");
        assert.equal(named("boost_set").length, sentBefore.boost, "no boost_set while a call is in flight");
        const answer = nextAnswer(page, "group_set");
        await groups.release();
        status = await (await answer).json();
        await idle(page);
        assert.equal(groupOf(status, target.id).on, true);

        await openTweaks(page, target.id);
        const keys = switchable(groupOf(status, target.id)).map((t) => t.key);
        const wereOn = switchable(groupOf(status, target.id)).filter((t) => t.on).map((t) => t.key);
        const tweaks = await holdCalls(page, "tweak_set");
        const before = named("tweak_set").length;
        const allOn = (await page.locator(allTweaksSwitch(target.id)).getAttribute("aria-checked")) === "true";
        await page.locator(allTweaksSwitch(target.id)).click();
        const expected = allOn ? keys : keys.filter((k) => !wereOn.includes(k));
        for (let i = 0; i < 250 && tweaks.held.length < expected.length; i += 1) await sleep(20);
        assert.equal(tweaks.held.length, expected.length, "every call left before any answer came back");
        assert.deepEqual(
          named("tweak_set").slice(before).map((c) => c.args),
          expected.map((key) => ({ group: target.id, key, on: !allOn })),
        );
        assert.equal(await page.locator(allTweaksSwitch(target.id)).isDisabled(), true);
        await page.locator(allTweaksSwitch(target.id)).click({ force: true });
        await page.locator(masterSwitch(other.id)).click();
        await sleep(200);
        assert.equal(named("tweak_set").length, before + expected.length, "nothing more while they are in flight");
        let lastAnswer = nextAnswer(page, "tweak_set");
        await tweaks.release();
        await lastAnswer;
        await idle(page);
        await page.waitForFunction(
          ([id, want]) => document.querySelector(`button[aria-labelledby="group-${id}-master"]`)?.getAttribute("aria-checked") === want,
          [target.id, String(!allOn)],
          { timeout: 10_000 },
        );

        // Put the group back as it was: its tweaks all on, the group off.
        if (allOn) {
          lastAnswer = nextAnswer(page, "tweak_set");
          await page.locator(allTweaksSwitch(target.id)).click();
          await lastAnswer;
          await idle(page);
        }
        status = await send(page, "dashboard_status", () => page.locator('[data-testid="status-check"]').click());
        await setGroup(page, status, target.id, false);
      }),
  },
  {
    name: "dashboard: the timer, power-plan and app pickers send their commands",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        if (backend.kind === "mock") backend.state.elevated = true;
        let status = await boot(page, backend.url);

        status = await setGroup(page, status, "timer", true);
        if (!groupOf(status, "timer").locked) {
          const picker = page.locator('[data-testid="timer-picker"]');
          await picker.waitFor();
          const next = status.timer_options.find((o) => o.key !== status.timer);
          const sent = named("timer_set").length;
          await picker.locator(`button[data-key="${status.timer}"]`).click();
          await sleep(200);
          assert.equal(named("timer_set").length, sent, "the selected option sends nothing");
          status = await send(page, "timer_set", () => picker.locator(`button[data-key="${next.key}"]`).click());
          assert.deepEqual(named("timer_set").at(-1).args, { choice: next.key });
          assert.equal(status.timer, next.key);
          assert.equal(await picker.locator(`button[data-key="${next.key}"]`).getAttribute("aria-checked"), "true");
          assert.equal(await picker.locator("p").last().innerText(), `در حالت فعلی: ${next.effect}.`);
          const timerJson = stateFile(backend, "timer.json");
          if (timerJson !== null) assert.equal(timerJson, JSON.stringify({ choice: next.key }));
          status = await setGroup(page, status, "timer", false);
          assert.equal(await picker.count(), 0, "the timer picker shows only while the group is on");
        }

        if (!groupOf(status, "power").locked && status.power_plans.length > 1) {
          status = await setGroup(page, status, "power", true);
          const picker = page.locator('[data-testid="power-picker"]');
          await picker.waitFor();
          assert.equal(
            await picker.locator("p").first().innerText(),
            `طرح برق — ${persian(status.power_plans.length)} طرح روی این سیستم`,
          );
          const next = status.power_plans.find((p) => p.guid !== status.power_plan);
          const sentPlans = named("power_plan_set").length;
          if (status.power_plan) await picker.locator(`button[data-guid="${status.power_plan}"]`).click();
          await sleep(150);
          assert.equal(named("power_plan_set").length, sentPlans, "the active plan sends nothing");
          status = await send(page, "power_plan_set", () => picker.locator(`button[data-guid="${next.guid}"]`).click());
          assert.deepEqual(named("power_plan_set").at(-1).args, { guid: next.guid });
          assert.equal(status.power_plan, next.guid, "the answered record names the plan now active");
          assert.equal(await picker.locator(`button[data-guid="${next.guid}"]`).getAttribute("aria-checked"), "true");
          const shownName = next.name || next.guid;
          assert.equal(await picker.locator("p").last().innerText(), `طرح فعال: ${shownName}.`);
          const planJson = stateFile(backend, "power-plan.json");
          if (planJson !== null) assert.equal(planJson, JSON.stringify({ guid: next.guid }));
          status = await setGroup(page, status, "power", false);
        }

        // Start with Windows moves when the back end answers, and back.
        const startup = page.locator('button[aria-labelledby="startup-label"]');
        const wasOn = (await startup.getAttribute("aria-checked")) === "true";
        const changed = await answered(page, "autostart_set", () => startup.click());
        assert.deepEqual(named("autostart_set").at(-1).args, { on: !wasOn });
        await page.waitForFunction(
          (want) => document.querySelector('button[aria-labelledby="startup-label"]').getAttribute("aria-checked") === want,
          String(changed.body),
        );
        if (changed.body !== wasOn) await answered(page, "autostart_set", () => startup.click());

        const apps = page.locator('[data-testid="apps-picker"]');
        const installed = status.apps_known.filter((a) => a.installed);
        if (installed.length > 0) {
          const first = installed[0];
          const had = status.apps_selection.includes(first.id);
          status = await send(page, "apps_select", () => apps.locator(`button[data-app="${first.id}"]`).click());
          const expected = had ? named("apps_select").at(-1).args.selected : null;
          if (had) assert.ok(!expected.includes(first.id));
          else assert.equal(named("apps_select").at(-1).args.selected.at(-1), first.id);
          assert.equal(status.apps_selection.includes(first.id), !had);
          assert.equal(await apps.locator(`button[data-app="${first.id}"]`).getAttribute("aria-checked"), String(!had));
          const all = status.apps_known.map((a) => a.id);
          status = await send(page, "apps_select", () => apps.locator("text=انتخاب همهٔ برنامه‌ها").click());
          assert.deepEqual(named("apps_select").at(-1).args, { selected: all });
          assert.deepEqual(status.apps_selection, all);
          assert.equal(await apps.locator("text=انتخاب همهٔ برنامه‌ها").count(), 0);
          const appsJson = stateFile(backend, "apps.json");
          if (appsJson !== null) assert.equal(appsJson, JSON.stringify({ selected: all }));
        } else {
          assert.match(await apps.innerText(), /^هیچ‌یک از برنامه‌های این فهرست/);
        }
      }),
  },
  {
    name: "dashboard: the timer and power-plan pickers are radio groups for the keyboard: one tab stop, arrows choose",
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        if (backend.kind === "mock") backend.state.elevated = true;
        let status = await boot(page, backend.url);
        const tabStops = (picker) =>
          picker.locator('[role="radio"]').evaluateAll((radios) => radios.map((r) => r.tabIndex));
        const check = async (id, pickerId, options, selectedOf, attribute, command, argOf) => {
          if (groupOf(status, id).locked || options(status).length < 2) return;
          status = await setGroup(page, status, id, true);
          const picker = page.locator(`[data-testid="${pickerId}"]`);
          await picker.waitFor();
          const stopsOf = (list) => list.map((o) => (o[attribute] === selectedOf(status) ? 0 : -1));
          const first = options(status);
          const expectedStops = stopsOf(first);
          if (!expectedStops.includes(0)) expectedStops[0] = 0;
          assert.deepEqual(await tabStops(picker), expectedStops, `${pickerId}: one tab stop`);
          await picker.locator('[role="radio"][tabindex="0"]').focus();
          // Right to left: the left arrow steps forwards, the right one back.
          for (const [key, step] of [
            ["ArrowLeft", 1],
            ["ArrowRight", -1],
          ]) {
            const list = options(status);
            const at = Math.max(
              list.findIndex((o) => o[attribute] === selectedOf(status)),
              0,
            );
            const target = list[(at + step + list.length) % list.length];
            status = await send(page, command, () => page.keyboard.press(key));
            assert.deepEqual(named(command).at(-1).args, argOf(target), `${pickerId}: ${key}`);
            assert.equal(selectedOf(status), target[attribute]);
            assert.equal(
              await page.evaluate(() => document.activeElement?.getAttribute("aria-checked")),
              "true",
              `${pickerId}: the focus moves with the choice`,
            );
            assert.deepEqual(await tabStops(picker), stopsOf(options(status)), `${pickerId}: the tab stop follows`);
          }
          status = await setGroup(page, status, id, false);
        };
        await check("timer", "timer-picker", (s) => s.timer_options, (s) => s.timer, "key", "timer_set", (o) => ({
          choice: o.key,
        }));
        await check("power", "power-picker", (s) => s.power_plans, (s) => s.power_plan, "guid", "power_plan_set", (o) => ({
          guid: o.guid,
        }));
      }),
  },
  {
    name: "dashboard: at the window's default size the side cards stand beside the groups; the tweak list shows it is open",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        const status = await boot(page, backend.url);
        const groups = await page.locator('section[aria-labelledby="groups-heading"]').boundingBox();
        const startup = await page.locator('[data-testid="startup-card"]').boundingBox();
        const system = await page.locator('[data-testid="system-card"]').boundingBox();
        // Right to left: the side column is the left one, level with the first rows.
        assert.ok(startup.x + startup.width <= groups.x, `side column beside the groups: ${JSON.stringify({ groups, startup })}`);
        assert.ok(startup.y < groups.y + groups.height / 4, "the start-with-Windows card stands at the top");
        assert.ok(system.y < groups.y + groups.height, "the system card is not under all the group rows");

        const id = status.groups.find((g) => g.tweaks.length > 0).id;
        const chevron = page.locator(`${row(id)} [data-testid="tweaks-chevron"]`);
        const turn = () => chevron.evaluate((icon) => getComputedStyle(icon).rotate);
        assert.equal(await turn(), "none");
        await openTweaks(page, id);
        await page.waitForFunction((sel) => getComputedStyle(document.querySelector(sel)).rotate === "180deg", `${row(id)} [data-testid="tweaks-chevron"]`);
        await page.screenshot({ path: screenshotPath("dashboard-1180.png") });
        await page.locator(`${row(id)} summary`).click();
        await page.waitForFunction((sel) => getComputedStyle(document.querySelector(sel)).rotate === "none", `${row(id)} [data-testid="tweaks-chevron"]`);
      }),
  },
  {
    name: "dashboard: a failed group comes back locked with its reason, the restore warning shows until a status without one",
    mockOnly: true,
    run: ({ backend }) =>
      withPage(async ({ page, named }) => {
        backend.state.dashboard.failing = ["timer"];
        backend.state.dashboard.restoreWarning = "نقطهٔ بازگردانی ساخته نشد (کد ۵)";
        let status = await boot(page, backend.url);
        assert.equal(await page.locator('[data-testid="restore-warning"]').count(), 0);
        status = await send(page, "group_set", () => page.locator(masterSwitch("timer")).click());
        const timer = groupOf(status, "timer");
        assert.deepEqual([timer.on, timer.locked, timer.reason], [false, true, "تایمر اعمال نشد"]);
        await assertShows(page, status);
        assert.equal(await page.locator(`${row("timer")} [data-testid="reason-lock"]`).count(), 1);
        assert.equal(await page.locator(`${row("timer")} >> text=اجرا با دسترسی مدیر`).count(), 0);
        assert.equal(await page.locator('[data-testid="restore-warning"]').innerText(), "نقطهٔ بازگردانی ساخته نشد (کد ۵)");
        assert.equal(await page.locator('[data-testid="timer-picker"]').count(), 0);

        const reads = await holdCalls(page, "dashboard_status");
        await page.locator('[data-testid="status-check"]').click();
        const check = page.locator('[data-testid="status-check"]');
        await page.waitForFunction(() => document.querySelector('[data-testid="status-check"]')?.disabled === true);
        assert.match(await check.innerText(), /در حال بررسی…/);
        assert.match(await check.locator("svg").getAttribute("class"), /tx-spin/);
        // The check is not guarded: a group switch still goes out beside it.
        backend.state.dashboard.failing = [];
        status = await send(page, "group_set", () => page.locator(masterSwitch("game_mode")).click());
        assert.equal(named("group_set").at(-1).args.id, "game_mode");
        await page.locator('[data-testid="restore-warning"]').waitFor();
        const read = nextAnswer(page, "dashboard_status");
        await reads.release();
        status = await (await read).json();
        await page.locator('[data-testid="restore-warning"]').waitFor({ state: "detached" });
        assert.match(await check.innerText(), /بررسی وضعیت/);
        await assertShows(page, status);
        assert.equal(groupOf(status, "timer").locked, false);
      }),
  },
  {
    name: "dashboard: screenshots in both palettes, right to left, Persian digits, nothing clipped",
    run: ({ backend }) =>
      withPage(async ({ page }) => {
        let status = await boot(page, backend.url);
        for (const id of ["timer", "game_mode"]) {
          const g = groupOf(status, id);
          if (g && !g.locked) status = await setGroup(page, status, id, true);
        }
        const withTweaks = status.groups.find((g) => g.on && switchable(g).length > 1);
        if (withTweaks) await openTweaks(page, withTweaks.id);
        await page.evaluate(() => document.fonts.ready);
        await sleep(500);

        assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('[data-testid="dashboard"]')).direction), "rtl");
        const first = await page.locator("li[data-group]").nth(0).boundingBox();
        const second = await page.locator("li[data-group]").nth(1).boundingBox();
        if (Math.abs(first.y - second.y) < 2) assert.ok(first.x > second.x, "the first group stands at the right");
        const digits = await page.evaluate(() =>
          ['[data-testid="boost-count"]', '[data-testid="boost-gauge"]', "#boost-label", '[data-testid="elevation-banner"] p']
            .map((sel) => document.querySelector(sel)?.textContent ?? "")
            .join(" "),
        );
        assert.doesNotMatch(digits, /[0-9]/, digits);
        assert.match(digits, /[۰-۹]/);
        const clipped = await page.evaluate(() =>
          [...document.querySelectorAll('[data-testid="dashboard"] *')]
            .filter((el) => {
              if (!el.childNodes.length || ![...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim())) return false;
              const style = getComputedStyle(el);
              if (style.display === "contents") return false;
              const clamps = style.overflow !== "visible" || style.webkitLineClamp !== "none";
              return clamps && (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1);
            })
            .map((el) => el.textContent.slice(0, 60)),
        );
        assert.deepEqual(clipped, [], "no text is cut off");

        const fullHeight = await page.evaluate(() => document.querySelector("main").scrollHeight + 44);
        await page.setViewportSize({ width: 1180, height: fullHeight });
        await sleep(250);
        await page.screenshot({ path: screenshotPath("dashboard-blue.png") });
        await page.locator('[data-testid="palette-switch"]').click();
        await sleep(250);
        await page.screenshot({ path: screenshotPath("dashboard-pink.png") });
        await page.locator('[data-testid="palette-switch"]').click();

        for (const id of ["timer", "game_mode"]) status = await setGroup(page, status, id, false);
      }),
  },
  {
    name: "dashboard: a failed relaunch shows its error in the banner and the buttons work again",
    run: async ({ backend }) => {
      if (backend.kind === "mock") return relaunchFlow(backend.url, backend.kind);
      // The simulated machine runs elevated, where no group needs a relaunch:
      // a second program on a copy of it that is not elevated shows the banner.
      const machine = stateFile(backend, "sim-machine.json");
      if (!machine || !/"elevated"\s*:\s*true/.test(machine)) return relaunchFlow(backend.url, backend.kind);
      const dir = mkdtempSync(join(tmpdir(), "tarvex-e2e-machine-"));
      const file = join(dir, "machine.json");
      writeFileSync(file, machine.replace(/"elevated"\s*:\s*true/, '"elevated":false'));
      const second = await startProgram(process.env.TARVEX_PROGRAM, { TARVEX_SIM_MACHINE: file });
      try {
        await relaunchFlow(second.url, second.kind);
      } finally {
        await second.close();
        rmSync(dir, { recursive: true, force: true });
      }
    },
  },
];

async function relaunchFlow(url, kind) {
  await withPage(async ({ page, named }) => {
    const status = await boot(page, url);
    const admin = status.groups.filter((g) => g.needs_admin);
    if (admin.length === 0) {
      assert.equal(await page.locator('[data-testid="elevation-banner"]').count(), 0, "no banner without admin groups");
      return;
    }
    const banner = page.locator('[data-testid="elevation-banner"]');
    assert.match(await banner.innerText(), new RegExp(`^${persian(admin.length)} گروه فقط با دسترسی مدیر`));
    const button = page.locator('[data-testid="elevate-all"]');
    const groupButton = page.locator(`${row(admin[0].id)} >> text=اجرا با دسترسی مدیر`);

    const calls = await holdCalls(page, "elevate");
    await button.click();
    await page.locator(`${dashboard}[data-elevating="true"]`).waitFor();
    assert.equal(await button.innerText(), "در انتظار تأیید ویندوز…");
    assert.equal(await button.isDisabled(), true);
    assert.equal(await groupButton.isDisabled(), true);
    await groupButton.click({ force: true });
    const usable = status.groups.find((g) => !g.locked);
    if (usable) {
      await page.locator(masterSwitch(usable.id)).click();
      await sleep(200);
      assert.equal(named("group_set").length, 0, "the rows are held while a relaunch is pending");
    }
    assert.deepEqual(named("elevate").map((c) => c.args), [{ requested: [] }]);
    const first = nextAnswer(page, "elevate");
    await calls.release();
    const r = await first;
    if (r.ok()) {
      // The relaunch went through: the program ends this instance and the
      // page stays waiting.
      assert.equal(await button.innerText(), "در انتظار تأیید ویندوز…");
      return;
    }
    const error = await r.json();
    if (kind === "mock") assert.equal(error, "ShellExecuteW(runas) failed with code 5");
    const line = page.locator('[data-testid="elevate-error"]');
    await line.waitFor();
    assert.equal(await line.innerText(), `راه‌اندازی دوباره ممکن نشد: ${error}`);
    assert.equal(await button.innerText(), "اجرای دوباره با دسترسی مدیر");
    assert.equal(await button.isDisabled(), false);

    const again = await answered(page, "elevate", () => groupButton.click());
    assert.deepEqual(named("elevate").at(-1).args, { requested: [admin[0].id] });
    if (again.ok) return;
    await page.locator(`${dashboard}[data-elevating="false"]`).waitFor();
    assert.equal(await line.innerText(), `راه‌اندازی دوباره ممکن نشد: ${again.body}`);
  });
}
