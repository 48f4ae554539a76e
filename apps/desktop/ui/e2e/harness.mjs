// The browser-test harness: starts the back end (the built program when
// TARVEX_PROGRAM names it, the mock otherwise) and gives each test a fresh
// Chromium profile with a log of the page's command calls.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";
import { makeCleanDirs, plantCleanTree } from "./clean-tree.mjs";
import { startMockBackend } from "./mock-backend.mjs";

export const resultsDir = resolve(import.meta.dirname, "../test-results");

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
// Its clean targets lie in a temporary tree: TEMP, the LOCALAPPDATA folder
// (also the data folder) and SystemRoot.
export async function startProgram(program, env = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), "tarvex-e2e-data-"));
  const cleanDirs = makeCleanDirs(dataDir);
  plantCleanTree(cleanDirs);
  const child = spawn(program, [], {
    env: {
      ...process.env,
      TARVEX_BROWSER: "none",
      APPDATA: dataDir,
      LOCALAPPDATA: dataDir,
      TEMP: cleanDirs.temp,
      SystemRoot: cleanDirs.systemRoot,
      ...env,
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error("the program printed no address within 30 s")), 30_000);
    const lines = createInterface({ input: child.stdout });
    lines.on("line", (line) => {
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
  child.stdout.resume();
  return {
    kind: "program",
    url,
    origin: new URL(url).origin,
    state: null,
    // The program's data folder, so tests can read the state files it wrote.
    dataDir: join(dataDir, "Tarvex"),
    cleanDirs,
    reset: () => {},
    close: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((ok) => child.once("exit", ok));
        child.kill("SIGTERM");
        const late = setTimeout(() => child.kill("SIGKILL"), 10_000);
        await exited;
        clearTimeout(late);
      }
      rmSync(dataDir, { recursive: true, force: true });
      rmSync(cleanDirs.root, { recursive: true, force: true });
    },
  };
}

export async function startBackend() {
  const program = process.env.TARVEX_PROGRAM;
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

export function screenshotPath(name) {
  mkdirSync(resultsDir, { recursive: true });
  return join(resultsDir, name);
}
