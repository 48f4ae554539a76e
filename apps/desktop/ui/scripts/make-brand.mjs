// Draws the four wordmark images of public/brand/ with Debian's chromium.
// Run by hand when the artwork changes: node scripts/make-brand.mjs
import { chromium } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const here = resolve(import.meta.dirname, "..");
const font = (family, file) =>
  `@font-face{font-family:${family};src:url(${pathToFileURL(join(here, "node_modules/@fontsource", file)).href});}`;
const faces =
  font("P6", "poppins/files/poppins-latin-600-normal.woff2") +
  font("V6", "vazirmatn/files/vazirmatn-arabic-600-normal.woff2");

const palettes = { blue: "#2b6bff", pink: "#ff2e79" };
const violet = "#8b5cf6";

function mark(primary, size) {
  return `<svg width="${size}" height="${size}" viewBox="0 0 64 64"><defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
<stop offset="0" stop-color="${primary}"/><stop offset="1" stop-color="${violet}"/></linearGradient></defs>
<rect x="2" y="2" width="60" height="60" rx="16" fill="url(#g)"/>
<path d="M36 10 L18 36 H30 L26 54 L46 26 H34 Z" fill="#fff"/></svg>`;
}

function page(kind, primary) {
  const grad = `background:linear-gradient(90deg,#fff 0%,#fff 45%,${primary} 100%);-webkit-background-clip:text;color:transparent`;
  const body =
    kind === "compact"
      ? `<div style="display:flex;align-items:center;gap:36px;height:263px;padding:0 24px">${mark(primary, 200)}
<div style="display:flex;flex-direction:column;justify-content:center">
<div style="font:600 124px/1 P6;letter-spacing:-2px;${grad}">Tarvex</div>
<div style="font:600 64px/1.3 V6;color:${primary};direction:rtl;text-align:left">تاروکس</div></div></div>`
      : `<div style="display:flex;align-items:center;gap:48px;height:250px;padding:0 20px">${mark(primary, 220)}
<div style="font:600 190px/1 P6;letter-spacing:-3px;${grad}">Tarvex</div>
<div style="width:6px;height:150px;border-radius:3px;background:${violet};opacity:.7"></div>
<div style="font:600 150px/1 V6;color:${primary};direction:rtl">تاروکس</div></div>`;
  return `<!doctype html><html><head><style>${faces}html,body{margin:0;background:transparent}</style></head><body>${body}</body></html>`;
}

const profile = mkdtempSync(join(tmpdir(), "tarvex-brand-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
try {
  for (const [kind, width, height, name] of [
    ["compact", 940, 263, "tarvex"],
    ["wide", 2029, 250, "tarvex-wide"],
  ]) {
    for (const [palette, primary] of Object.entries(palettes)) {
      const p = await context.newPage();
      await p.setViewportSize({ width, height });
      const file = join(profile, "wordmark.html");
      writeFileSync(file, page(kind, primary));
      await p.goto(pathToFileURL(file).href);
      await p.evaluate(() => document.fonts.ready);
      await p.screenshot({ path: join(here, "public/brand", `${name}-${palette}.png`), omitBackground: true });
      await p.close();
    }
  }
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
