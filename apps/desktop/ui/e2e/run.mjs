// Runs the browser tests one after another against one back end and prints
// one line per test and the closing "e2e: N passed, N failed".
import { closeBrowser, startBackend } from "./harness.mjs";
import { tests as assistantTests } from "./assistant.e2e.mjs";
import { tests as cleanTests } from "./clean.e2e.mjs";
import { tests as dashboardTests } from "./dashboard.e2e.mjs";
import { tests as gamesTests } from "./games.e2e.mjs";
import { tests as lightingTests } from "./lighting.e2e.mjs";
import { tests as shellTests } from "./shell.e2e.mjs";
import { before as wineFirst, last as wineLast } from "./wine.e2e.mjs";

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
const tests = filter ? all.filter((t) => t.name.includes(filter)) : all;

// A boost under Wine starts dozens of schtasks processes, and each check
// starts Wine's own reg: on a loaded two-core machine one test can take a
// minute where it takes half that alone.
const perTestMs = backend.kind === "wine" ? 150_000 : 45_000;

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
