// Runs the browser tests and prints one line per test and the closing
// "e2e: N passed, N failed". Against the program or the mock back end the
// tests run in TARVEX_E2E_LANES processes side by side (default: one for
// every two cores this process may use, three at the most; a boost under
// the sanitizers outlasts the tests' waits on a machine shared any further):
// of N lanes, each takes every Nth test and runs them one after another
// against a back end and a browser of its own. Under Wine they run in one
// lane, as the prefix is shared.
import { spawn } from "node:child_process";
import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { closeBrowser, startBackend } from "./harness.mjs";
import { tests as assistantTests } from "./assistant.e2e.mjs";
import { tests as cleanTests } from "./clean.e2e.mjs";
import { tests as dashboardTests } from "./dashboard.e2e.mjs";
import { tests as gamesTests } from "./games.e2e.mjs";
import { tests as lightingTests } from "./lighting.e2e.mjs";
import { tests as shellTests } from "./shell.e2e.mjs";
import { before as wineFirst, last as wineLast } from "./wine.e2e.mjs";

const defaultLanes = Math.max(1, Math.min(3, Math.floor(availableParallelism() / 2)));
const lanes = process.env.TARVEX_WINE_PROGRAM ? 1 : Number(process.env.TARVEX_E2E_LANES ?? defaultLanes);
// TARVEX_E2E_LANE ("k/N") is what a lane is told: run the tests k, k + N, ...
const lane = process.env.TARVEX_E2E_LANE?.split("/").map(Number);
if (!lane && lanes > 1) process.exit(await runLanes(lanes));

// Starts `count` lanes of this script and, once all have ended, prints their
// lines in lane order and the sum of their closing lines; answers the exit
// code.
async function runLanes(count) {
  const ended = Array.from({ length: count }, (_, k) => {
    const child = spawn(process.execPath, [fileURLToPath(import.meta.url)], {
      env: { ...process.env, TARVEX_E2E_LANE: `${k}/${count}` },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    return new Promise((ok) => child.on("close", (code) => ok({ code, output })));
  });
  const results = await Promise.all(ended);
  const sum = { passed: 0, failed: 0, skipped: 0 };
  let headed = false;
  for (const { code, output } of results) {
    const lines = output.split("\n").filter((line) => line !== "");
    const header = lines.find((line) => line.startsWith("e2e against "));
    if (header && !headed) console.log(`${header}, in ${count} lanes`);
    headed ||= Boolean(header);
    for (const line of lines) {
      if (!line.startsWith("e2e against ") && !line.startsWith("e2e: ")) console.log(line);
    }
    const closing = lines
      .find((line) => line.startsWith("e2e: "))
      ?.match(/^e2e: (\d+) passed, (\d+) failed(?:, (\d+) skipped)?$/);
    if (!closing) {
      sum.failed += 1;
      console.log(`  FAIL a lane ended with ${code} and no closing line`);
      continue;
    }
    sum.passed += Number(closing[1]);
    sum.failed += Number(closing[2]);
    sum.skipped += Number(closing[3] ?? 0);
  }
  const { passed, failed, skipped } = sum;
  console.log(`e2e: ${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ""}`);
  return failed === 0 && passed > 0 ? 0 : 1;
}

const backend = await startBackend().catch((error) => {
  console.log(`  FAIL starting the back end\n    ${String(error?.message ?? error)}`);
  process.exit(1);
});
const pageTests = [...shellTests, ...dashboardTests, ...cleanTests, ...lightingTests, ...assistantTests, ...gamesTests];
// Under Wine every boost takes seconds: its own checks, the page's tests
// marked `wine`, and the quit that ends the program.
const all = backend.kind === "wine" ? [...wineFirst, ...pageTests.filter((t) => t.wine), ...wineLast] : pageTests;
// TARVEX_E2E_FILTER runs only the tests whose name holds that text.
const filter = process.env.TARVEX_E2E_FILTER;
const chosen = filter ? all.filter((t) => t.name.includes(filter)) : all;
const tests = lane ? chosen.filter((_, index) => index % lane[1] === lane[0]) : chosen;

// The wait catches a hang, not slowness. A boost under Wine starts dozens of
// schtasks processes, and each check starts Wine's own reg: on a loaded
// two-core machine one test can take a minute where it takes half that alone.
// Against the sanitizer build beside the back end's own tests, a lane's first
// test also starts its browser, and tests that take 40 s alone take twice that.
const perTestMs = backend.kind === "wine" ? 150_000 : 120_000;

function withTimeout(promise, ms) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

const kinds = { mock: "mock back end", program: "program", wine: "Windows program under Wine" };
console.log(`e2e against the ${kinds[backend.kind]} at ${backend.origin}`);
let passed = 0;
let failed = 0;
let skipped = 0;
try {
  for (const test of tests) {
    if ((test.mockOnly && backend.kind !== "mock") || (test.programOnly && backend.kind !== "program")) {
      skipped += 1;
      continue;
    }
    backend.reset();
    const started = Date.now();
    try {
      await withTimeout(test.run({ backend }), perTestMs);
      passed += 1;
      console.log(`  ok ${test.name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed += 1;
      console.log(`  FAIL ${test.name}\n    ${String(error?.stack ?? error).split("\n").slice(0, 6).join("\n    ")}`);
    }
  }
} finally {
  await closeBrowser();
  await backend.close();
}
console.log(`e2e: ${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ""}`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
