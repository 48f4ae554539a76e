// Checks that the build output is exactly the page's 31 files, which the
// program embeds: the entry document, one script, one style sheet, 24 font
// files and the four wordmark images.
import { readdirSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";

const dist = resolve(import.meta.dirname, "../dist");
const hash = "[A-Za-z0-9_-]{8}";

const expected = [
  { name: "index.html", pattern: /^index\.html$/ },
  { name: "script", pattern: new RegExp(`^assets/index-${hash}\\.js$`) },
  { name: "style sheet", pattern: new RegExp(`^assets/index-${hash}\\.css$`) },
];
const fonts = [
  ["vazirmatn", ["arabic", "latin", "latin-ext"], [400, 600]],
  ["poppins", ["devanagari", "latin", "latin-ext"], [500, 600]],
];
for (const [family, subsets, weights] of fonts)
  for (const subset of subsets)
    for (const weight of weights)
      for (const ext of ["woff2", "woff"]) {
        const base = `${family}-${subset}-${weight}-normal`;
        expected.push({ name: `${base}.${ext}`, pattern: new RegExp(`^assets/${base}-${hash}\\.${ext}$`) });
      }
for (const image of ["tarvex-blue", "tarvex-pink", "tarvex-wide-blue", "tarvex-wide-pink"])
  expected.push({ name: `${image}.png`, pattern: new RegExp(`^brand/${image}\\.png$`) });

function walk(dir) {
  return readdirSync(dir).flatMap((entry) => {
    const path = join(dir, entry);
    return statSync(path).isDirectory() ? walk(path) : [relative(dist, path).split("\\").join("/")];
  });
}

const files = walk(dist).sort();
const problems = [];
for (const want of expected) {
  const hits = files.filter((f) => want.pattern.test(f));
  if (hits.length !== 1) problems.push(`${want.name}: ${hits.length} files match`);
}
for (const file of files)
  if (!expected.some((want) => want.pattern.test(file))) problems.push(`unexpected file ${file}`);

if (expected.length !== 31) problems.push(`the expected set holds ${expected.length} files`);
if (problems.length) {
  console.log(`dist: ${files.length} files; wrong:\n  ${problems.join("\n  ")}`);
  process.exit(1);
}
console.log(`dist: the ${files.length} files of the page`);
