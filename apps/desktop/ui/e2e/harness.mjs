// The browser-test harness: starts the back end (the built program when
// TARVEX_PROGRAM names it, the mock otherwise) and gives each test a fresh
// Chromium profile with a log of the page's command calls.
import { execFile, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { promisify } from "node:util";
import { chromium } from "playwright-core";
import { makeCleanDirs, makeSimCleanDirs, plantCleanTree } from "./clean-tree.mjs";
import { startMockBackend } from "./mock-backend.mjs";

// TARVEX_E2E_RESULTS names another folder, so two runs side by side keep
// their screenshots apart.
export const resultsDir = process.env.TARVEX_E2E_RESULTS ?? resolve(import.meta.dirname, "../test-results");

const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Starts the built program on a data folder of its own (its single-instance
// guard is per data folder, so a test may start a second one beside the run's).
// Its clean targets lie on drive C: of its simulated machine, in the drives
// folder (`sim-drives` in the data folder, or TARVEX_SIM_DRIVES of `env`).
// `keptData` names a data folder to use and keep (a second start of the same
// installation).
export async function startProgram(program, env = {}, keptData = null) {
  const dataDir = keptData ?? mkdtempSync(join(tmpdir(), "tarvex-e2e-data-"));
  const cleanDirs = makeSimCleanDirs(env.TARVEX_SIM_DRIVES ?? join(dataDir, "Tarvex", "sim-drives"));
  plantCleanTree(cleanDirs);
  const inherited = { ...process.env };
  delete inherited.LOCALAPPDATA;
  const child = spawn(program, [], {
    env: { ...inherited, TARVEX_BROWSER: "none", APPDATA: dataDir, ...cleanDirs.env, ...env },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await printedAddress(child, 30_000);
  return {
    kind: "program",
    url,
    origin: new URL(url).origin,
    state: null,
    // The program's data folder, so tests can read the state files it wrote.
    dataDir: join(dataDir, "Tarvex"),
    cleanDirs,
    reset: () => {},
    // Ends the program as a crash would: no quit path puts anything back, and
    // the data folder and the simulated machine stay for the next start.
    crash: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((ok) => child.once("exit", ok));
        child.kill("SIGKILL");
        await exited;
      }
      rmSync(cleanDirs.root, { recursive: true, force: true });
    },
    close: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((ok) => child.once("exit", ok));
        child.kill("SIGTERM");
        const late = setTimeout(() => child.kill("SIGKILL"), 10_000);
        await exited;
        clearTimeout(late);
      }
      if (!keptData) rmSync(dataDir, { recursive: true, force: true });
      rmSync(cleanDirs.root, { recursive: true, force: true });
    },
  };
}

// The start address the program prints on standard output.
function printedAddress(child, limitMs) {
  const url = new Promise((ok, fail) => {
    const printed = [];
    const timer = setTimeout(() => {
      const said = printed.length ? `; it printed: ${printed.join(" | ")}` : "; it printed nothing";
      fail(new Error(`the program printed no address within ${limitMs / 1000} s${said}`));
    }, limitMs);
    const lines = createInterface({ input: child.stdout });
    lines.on("line", (line) => {
      printed.push(line);
      const match = line.match(/http:\/\/127\.0\.0\.1[^\s"']*/);
      if (!match) return;
      clearTimeout(timer);
      ok(match[0]);
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`the program exited with ${code} before printing its address`));
    });
  });
  return url.finally(() => child.stdout.resume());
}

// Wine's own programs (reg, wmic) and ours, in the run's prefix; resolves
// with { code, stdout } whatever the exit code.
export async function wine(args, { env = {} } = {}) {
  try {
    const { stdout } = await promisify(execFile)(process.env.TARVEX_WINE, args, {
      env: { ...process.env, ...env },
      encoding: "utf8",
      timeout: 90_000,
    });
    return { code: 0, stdout };
  } catch (error) {
    return { code: error.code ?? -1, stdout: error.stdout ?? "" };
  }
}

// A Linux path as a Windows program under Wine names it.
export const windowsPath = (path) => `Z:${path.replaceAll("/", "\\")}`;

// tarvex.exe under Wine, started through the program driver (TARVEX_WINE_DRIVER),
// which hands it the data folder and the clean targets: Wine sets APPDATA and
// TEMP from its own registry for a process started from Linux. SystemRoot it
// sets in every process, so the update cache is planted in the prefix's own
// Windows folder; a link to a file it shows as the file, so none is planted.
// `--minimized` keeps the window hidden until a second start
// shows it.
export async function startWineProgram(exe) {
  const dataDir = mkdtempSync(join(tmpdir(), "tarvex-e2e-wine-data-"));
  const cleanDirs = {
    ...makeCleanDirs(dataDir),
    systemRoot: join(process.env.WINEPREFIX, "drive_c", "windows"),
    fileLinks: false,
  };
  plantCleanTree(cleanDirs);
  const folders = { APPDATA: dataDir, LOCALAPPDATA: dataDir, TEMP: cleanDirs.temp, TMP: cleanDirs.temp };
  const launch = ["launch", ...Object.entries(folders).map(([name, path]) => `${name}=${windowsPath(path)}`), "--", windowsPath(exe)];
  const env = { ...process.env, TARVEX_BROWSER: "none" };
  const child = spawn(process.env.TARVEX_WINE, [process.env.TARVEX_WINE_DRIVER, ...launch, "--minimized"], {
    env,
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = new Promise((ok) => child.once("exit", (code) => ok(code)));
  // A fresh wineserver starts its own services under the new display first,
  // which a machine busy with other builds can make slow.
  const url = await printedAddress(child, 240_000);
  const quitFromTray = () => wine([process.env.TARVEX_WINE_DRIVER, "tray-menu", "1"]);
  return {
    kind: "wine",
    url,
    origin: new URL(url).origin,
    state: null,
    dataDir: join(dataDir, "Tarvex"),
    cleanDirs,
    reset: () => {},
    exited,
    quitFromTray,
    // Another start of the program, as the user would make it; resolves with
    // its exit code and what it printed.
    startAgain: () => wine([process.env.TARVEX_WINE_DRIVER, ...launch], { env: { TARVEX_BROWSER: "none" } }),
    close: async () => {
      if (child.exitCode === null) {
        await quitFromTray();
        const late = setTimeout(() => child.kill("SIGKILL"), 90_000);
        await exited;
        clearTimeout(late);
      }
      rmSync(dataDir, { recursive: true, force: true });
      rmSync(cleanDirs.root, { recursive: true, force: true });
      rmSync(join(cleanDirs.systemRoot, "SoftwareDistribution"), { recursive: true, force: true });
    },
  };
}

export async function startBackend() {
  const program = process.env.TARVEX_PROGRAM;
  const wineProgram = process.env.TARVEX_WINE_PROGRAM;
  if (wineProgram) return startWineProgram(wineProgram);
  if (program) return startProgram(program);
  const cleanDirs = makeCleanDirs();
  plantCleanTree(cleanDirs);
  const mock = await startMockBackend({ cleanDirs });
  return {
    kind: "mock",
    ...mock,
    cleanDirs,
    close: async () => {
      await mock.close();
      rmSync(cleanDirs.root, { recursive: true, force: true });
    },
  };
}

// Calls a command the way the page does, for tests that arrange the back end
// through its own commands. Resolves with { ok, value }.
export async function callBackend(backend, name, args = {}) {
  const token = new URL(backend.url).hash.match(/token=([0-9a-f]+)/i)?.[1] ?? "";
  const response = await fetch(`${backend.origin}/ipc/${encodeURIComponent(name)}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Tarvex-Token": token },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  let value = text;
  try {
    value = JSON.parse(text);
  } catch {
    // A plain-text refusal stays text.
  }
  return { ok: response.ok, value };
}

// One browser for the run (Playwright gives it a fresh user-data-dir of its
// own) and a fresh context per test, so local and session storage start empty.
let browser = null;

export async function closeBrowser() {
  if (browser) await browser.close();
  browser = null;
}

export async function openPage(options = {}) {
  browser ??= await chromium.launch({
    executablePath: process.env.TARVEX_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: chromiumArgs,
  });
  const context = await browser.newContext({ viewport: { width: 1180, height: 760 }, ...options });
  const page = await context.newPage();
  const calls = [];
  const requested = [];
  page.on("request", (request) => {
    requested.push(request.url());
    const url = new URL(request.url());
    if (request.method() !== "POST" || !url.pathname.startsWith("/ipc/")) return;
    let args = null;
    try {
      args = JSON.parse(request.postData() ?? "null");
    } catch {
      args = request.postData();
    }
    calls.push({ name: decodeURIComponent(url.pathname.slice(5)), args, at: Date.now() });
  });
  return {
    page,
    calls,
    // Every address the page asked for, to show it stays on the loopback origin.
    requested,
    named: (name) => calls.filter((c) => c.name === name),
    close: () => context.close(),
  };
}

// A browser profile kept in `profileDir`, as the program's own window keeps
// one: its local storage lasts from one opening to the next.
export async function openKeptProfile(profileDir) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: process.env.TARVEX_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: chromiumArgs,
    viewport: { width: 1180, height: 760 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return { page, close: () => context.close() };
}

// Runs `fn` on a fresh page and closes the page whatever happens.
export async function withPage(fn, options) {
  const p = await openPage(options);
  try {
    await fn(p);
  } finally {
    await p.close();
  }
}

// Waits until the page has sent `count` calls of each name (a busy machine may
// take longer than any fixed pause), then a moment more, so a test can check
// that no further call followed.
export async function callsSent(named, counts, limitMs = 5_000) {
  const started = Date.now();
  const short = () => Object.entries(counts).some(([name, count]) => named(name).length < count);
  while (short() && Date.now() - started < limitMs) await new Promise((ok) => setTimeout(ok, 50));
  await new Promise((ok) => setTimeout(ok, 200));
}

export function screenshotPath(name) {
  mkdirSync(resultsDir, { recursive: true });
  return join(resultsDir, name);
}

// Where `parts` are drawn: each is found in the element's text after the one
// before it and answers { left, right } in page pixels. A text area's text has
// no ranges to measure, so its line `line` is drawn in a copy styled as the
// text area is. Compare boxes to check the order a right-to-left reader meets
// the parts in.
export function drawnBoxes(locator, parts, { line } = {}) {
  return locator.evaluate(
    (element, { parts, line }) => {
      let measured = element;
      if (element instanceof HTMLTextAreaElement) {
        const style = getComputedStyle(element);
        measured = document.createElement("div");
        for (const name of ["font", "direction", "unicode-bidi", "text-align", "letter-spacing", "padding"]) {
          measured.style.setProperty(name, style.getPropertyValue(name));
        }
        Object.assign(measured.style, { position: "absolute", top: "0", left: "0", width: style.width, whiteSpace: "pre" });
        measured.textContent = element.value.split("\n")[line];
        document.body.append(measured);
      }
      try {
        const nodes = [];
        let text = "";
        const walker = document.createTreeWalker(measured, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          nodes.push({ node, start: text.length });
          text += node.data;
        }
        // The text node holding the character at `offset`, and the offset in it.
        const place = (offset) => {
          const at = nodes.findLast((n) => n.start <= offset);
          return [at.node, offset - at.start];
        };
        let from = 0;
        return parts.map((part) => {
          const index = text.indexOf(part, from);
          if (index < 0) throw new Error(`"${part}" is not in "${text}" after ${from}`);
          from = index + part.length;
          const range = document.createRange();
          range.setStart(...place(index));
          const [endNode, endOffset] = place(index + part.length - 1);
          range.setEnd(endNode, endOffset + 1);
          const rects = [...range.getClientRects()].filter((r) => r.width > 0);
          return { left: Math.min(...rects.map((r) => r.left)), right: Math.max(...rects.map((r) => r.right)) };
        });
      } finally {
        if (measured !== element) measured.remove();
      }
    },
    { parts, line },
  );
}

// True when box `a` is drawn wholly to the right of box `b` (a right-to-left
// reader meets it first); a pixel of overlap is allowed for kerning.
export const drawnRightOf = (a, b) => a.left >= b.right - 1;
