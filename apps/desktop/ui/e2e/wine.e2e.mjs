// End-to-end tests of tarvex.exe under Wine, driven over its loopback server
// and judged by what Wine's own tools read from the prefix (reg, wmic). The
// `before` tests run first, then the page's tests marked `wine`, then the
// quit, which ends the program.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { callBackend, wine } from "./harness.mjs";

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const persian = (n) => String(n).replace(/[0-9]/g, (d) => "۰۱۲۳۴۵۶۷۸۹"[d]);

// One value as the prefix's `reg query` prints it ("REG_DWORD 0x1"), or null
// when the value is absent.
async function regValue(key, name) {
  const { code, stdout } = await wine(["reg", "query", key, "/v", name]);
  if (code !== 0) return null;
  const line = stdout.split(/\r?\n/).find((l) => l.trim().startsWith(`${name} `) || l.trim().startsWith(`${name}\t`));
  if (!line) return null;
  const [, type, data = ""] = line.trim().split(/\s{2,}|\t+/);
  return `${type} ${data}`.trim();
}

// Registry values the boost changes, and what it sets them to.
const boosted = [
  { group: "game_mode", key: "HKCU\\Software\\Microsoft\\GameBar", name: "AllowAutoGameMode", value: "REG_DWORD 0x1" },
  { group: "game_mode", key: "HKCU\\System\\GameConfigStore", name: "GameDVR_Enabled", value: "REG_DWORD 0x0" },
  {
    group: "bios_tuner",
    key: "HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
    name: "Win32PrioritySeparation",
    value: "REG_DWORD 0x26",
  },
];
const readBoosted = () => Promise.all(boosted.map((v) => regValue(v.key, v.name)));

const runKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const snapshotFile = (backend) => join(backend.dataDir, "tweaks-snapshot.json");
const readIf = (path) => (existsSync(path) ? readFileSync(path, "utf8") : null);

async function call(backend, name, args = {}) {
  const { ok, value } = await callBackend(backend, name, args);
  assert.ok(ok, `${name} failed: ${JSON.stringify(value)}`);
  return value;
}

const groupOf = (status, id) => status.groups.find((g) => g.id === id);
const lineOf = (status, label) => status.system.lines.find((l) => l.label === label)?.value;

export const before = [
  {
    name: "wine: dashboard_status answers the processor, memory and Windows version that Wine reports",
    run: async ({ backend }) => {
      const status = await call(backend, "dashboard_status");
      assert.equal(status.elevated, true, "Wine runs every process elevated");
      assert.equal(status.groups.length, 13);

      // wmic writes UTF-16.
      const wmic = (await wine(["wmic", "cpu", "get", "name"])).stdout.replaceAll("\0", "");
      const cpuName = wmic.split(/\r?\n/).map((l) => l.trim()).filter(Boolean)[1];
      assert.ok(cpuName, `wmic named no processor: ${wmic}`);
      // The Latin name stands isolated (U+2068…U+2069) before the Persian counts.
      assert.ok(
        lineOf(status, "پردازنده")?.startsWith(`\u2068${cpuName}\u2069`),
        `${lineOf(status, "پردازنده")} names ${cpuName}`,
      );

      const totalKb = Number(readFileSync("/proc/meminfo", "utf8").match(/^MemTotal:\s+(\d+) kB/m)[1]);
      const megabytes = Math.floor(totalKb / 1024);
      const ram = megabytes % 1024 === 0 ? `${persian(megabytes / 1024)} گیگابایت` : `${persian(megabytes)} مگابایت`;
      assert.equal(lineOf(status, "رم"), ram);

      const build = (await regValue("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentBuildNumber"))?.split(" ")[1];
      assert.ok(build, "the prefix names its build");
      assert.ok(lineOf(status, "ویندوز")?.includes(persian(build)), `${lineOf(status, "ویندوز")} holds build ${build}`);

      // Wine has no MSFT_PhysicalDisk, and answers the power-scheme calls with
      // "not implemented": no disk line, no plans.
      assert.equal(lineOf(status, "دیسک"), undefined);
      assert.deepEqual(status.power_plans, []);
      assert.equal(status.power_plan, "");
    },
  },
  {
    name: "wine: boost on changes Wine's registry and boost off puts every value back",
    run: async ({ backend }) => {
      const was = await readBoosted();
      const on = await call(backend, "boost_set", { on: true });
      for (const id of new Set(boosted.map((v) => v.group))) assert.equal(groupOf(on, id).on, true, `${id} is on`);
      assert.deepEqual(await readBoosted(), boosted.map((v) => v.value));
      assert.ok(existsSync(snapshotFile(backend)), "the previous values are kept");

      const off = await call(backend, "boost_set", { on: false });
      assert.ok(off.groups.every((g) => !g.on), "every group is off");
      assert.deepEqual(await readBoosted(), was);
      assert.equal(existsSync(snapshotFile(backend)), false, "no group holds previous values");
    },
  },
  {
    name: "wine: start with Windows writes the Run value and removes it",
    run: async ({ backend }) => {
      // The first start found no startup.json and switched it off.
      assert.deepEqual(JSON.parse(readIf(join(backend.dataDir, "startup.json"))), { autostart: false });
      assert.equal(await regValue(runKey, "Tarvex"), null);
      assert.equal(await call(backend, "autostart_set", { on: true }), true);
      const value = await regValue(runKey, "Tarvex");
      assert.match(value ?? "", /^REG_SZ "[A-Z]:\\.*\\tarvex\.exe" --minimized$/);
      assert.equal(await call(backend, "autostart_get"), true);
      assert.equal(await call(backend, "autostart_set", { on: false }), false);
      assert.equal(await regValue(runKey, "Tarvex"), null);
      assert.equal(await call(backend, "autostart_get"), false);
    },
  },
  {
    name: "wine: a second start hands over to the first, which shows its window, and exits with code 0",
    run: async ({ backend }) => {
      const visible = () => call(backend, "plugin:window|is_visible", { label: "main" });
      assert.equal(await visible(), false, "started minimised, the window is hidden");
      const second = await backend.startAgain();
      assert.equal(second.code, 0);
      // Without a browser (TARVEX_BROWSER=none) the first has no window to
      // show: the second start prints the first's page address, serving nothing.
      assert.equal(second.stdout.trim(), backend.url, "the second start gives the first's page address");
      for (let i = 0; i < 300 && !(await visible()); i += 1) await sleep(100);
      assert.equal(await visible(), true, "the first instance showed its window");
      assert.equal((await call(backend, "dashboard_status")).groups.length, 13, "the first instance still answers");
    },
  },
];

export const last = [
  {
    name: "wine: the tray's quit restores what is applied and exits with code 0; prefs.json stays",
    run: async ({ backend }) => {
      const was = await readBoosted();
      await call(backend, "group_set", { id: "game_mode", on: true });
      await call(backend, "group_set", { id: "bios_tuner", on: true });
      assert.notDeepEqual(await readBoosted(), was);
      const prefs = readIf(join(backend.dataDir, "prefs.json"));
      assert.match(prefs, /"game_mode":true/);

      assert.equal((await backend.quitFromTray()).code, 0, "the driver found the program's window");
      assert.equal(await backend.exited, 0);
      assert.deepEqual(await readBoosted(), was);
      assert.equal(existsSync(snapshotFile(backend)), false);
      assert.equal(readIf(join(backend.dataDir, "prefs.json")), prefs);
    },
  },
];
