// A temporary tree of files under the seven clean targets, for the program
// (through TEMP, LOCALAPPDATA and SystemRoot; on Linux a tree on drive C: of
// its simulated machine) and for the mock back end, which walks the same
// folders. Beside each target sit files that do not belong to
// it, and a link to a folder outside every target; a clean must leave those.
import { existsSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, rmSync, symlinkSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// The folders and file rules of the targets, in the program's order.
export const cleanTargets = [
  { id: "user-temp", folder: (d) => d.temp, belongs: () => true, needsAdmin: false },
  { id: "local-temp", folder: (d) => join(d.local, "Temp"), belongs: () => true, needsAdmin: false },
  { id: "update-cache", folder: (d) => join(d.systemRoot, "SoftwareDistribution", "Download"), belongs: () => true, needsAdmin: true },
  { id: "thumbnail-cache", folder: (d) => join(d.local, "Microsoft", "Windows", "Explorer"), belongs: (n) => n.toLowerCase().startsWith("thumbcache_"), needsAdmin: false },
  { id: "icon-cache", folder: (d) => join(d.local, "Microsoft", "Windows", "Explorer"), belongs: (n) => n.toLowerCase().startsWith("iconcache_"), needsAdmin: false },
  { id: "crash-dumps", folder: (d) => join(d.local, "CrashDumps"), belongs: (n) => n.lastIndexOf(".") > 0 && n.slice(n.lastIndexOf(".") + 1).toLowerCase() === "dmp", needsAdmin: false },
  { id: "error-reports", folder: (d) => join(d.local, "Microsoft", "Windows", "WER"), belongs: () => true, needsAdmin: false },
];

// Files planted per target (paths relative to the target folder, sizes in
// bytes). "error-reports" has no folder at all.
const planted = {
  "user-temp": [["a.tmp", 1_048_576], ["nested/b.log", 524_288], ["c.txt", 2_000]],
  "local-temp": [["x.tmp", 4_096], ["y.tmp", 4_096]],
  "update-cache": [["update.cab", 8_192]],
  "thumbnail-cache": [["thumbcache_32.db", 65_536], ["Thumbcache_96.db", 16_384]],
  "icon-cache": [["iconcache_16.db", 32_768]],
  "crash-dumps": [["app.dmp", 262_144]],
};
// Files beside the targets that no target takes.
const bystanders = [
  ["explorer", "explorer.ini", 100],
  ["crash", "notes.txt", 50],
];

// `local` is the LOCALAPPDATA folder, which also holds the program's log; only
// the targets' folders inside it are ever replanted.
export function makeCleanDirs(local) {
  const root = mkdtempSync(join(tmpdir(), "tarvex-e2e-clean-"));
  return {
    root,
    temp: join(root, "temp"),
    local: local ?? join(root, "local"),
    systemRoot: join(root, "windows"),
    outside: join(root, "outside"),
  };
}

// The Linux program reads the variables as Windows path texts of its drives
// folder: the targets lie on drive C: there, TEMP and SystemRoot name them
// and LOCALAPPDATA is left unset (it also names the folder of the program's
// log, natively), so the cleaner takes its default C:\Users\Public\AppData\Local.
export function makeSimCleanDirs(drives) {
  const root = mkdtempSync(join(tmpdir(), "tarvex-e2e-clean-"));
  const drive = join(drives, "C");
  return {
    root,
    temp: join(drive, "Temp"),
    local: join(drive, "Users", "Public", "AppData", "Local"),
    systemRoot: join(drive, "Windows"),
    outside: join(root, "outside"),
    env: { TEMP: "C:\\Temp", SystemRoot: "C:\\Windows" },
  };
}

export const expectedTree = {
  files: 10,
  bytes: 1_968_080,
  adminFiles: 1,
  adminBytes: 8_192,
};

const targetFolder = (dirs, id) => cleanTargets.find((t) => t.id === id).folder(dirs);

function writeSized(path, size) {
  mkdirSync(join(path, ".."), { recursive: true });
  writeFileSync(path, Buffer.alloc(size, 0x61));
}

// Empties the targets' folders and plants the tree again; with `empty` only
// the folders stay. Of `systemRoot` only the update cache's folder is owned:
// under Wine it is the prefix's own Windows folder.
export function plantCleanTree(dirs, { empty = false } = {}) {
  const owned = [
    dirs.temp,
    join(dirs.local, "Temp"),
    join(dirs.local, "Microsoft"),
    join(dirs.local, "CrashDumps"),
    join(dirs.systemRoot, "SoftwareDistribution"),
    dirs.outside,
  ];
  for (const folder of owned) rmSync(folder, { recursive: true, force: true });
  for (const target of cleanTargets) {
    if (target.id !== "error-reports") mkdirSync(target.folder(dirs), { recursive: true });
  }
  if (empty) return;
  for (const [id, files] of Object.entries(planted)) {
    for (const [rel, size] of files) writeSized(join(targetFolder(dirs, id), rel), size);
  }
  writeSized(join(targetFolder(dirs, "thumbnail-cache"), bystanders[0][1]), bystanders[0][2]);
  writeSized(join(targetFolder(dirs, "crash-dumps"), bystanders[1][1]), bystanders[1][2]);
  writeSized(join(dirs.outside, "keep.txt"), 300);
  symlinkSync(dirs.outside, join(dirs.temp, "linked-folder"));
  // A Windows program under Wine sees a link to a file as the file itself.
  if (dirs.fileLinks !== false) symlinkSync(join(dirs.outside, "keep.txt"), join(dirs.temp, "linked-file.tmp"));
}

// What must be gone after a clean, and what must still be there.
export function treeFiles(dirs) {
  const removable = [];
  for (const [id, files] of Object.entries(planted)) {
    for (const [rel] of files) removable.push({ id, path: join(targetFolder(dirs, id), rel) });
  }
  const kept = [
    join(targetFolder(dirs, "thumbnail-cache"), bystanders[0][1]),
    join(targetFolder(dirs, "crash-dumps"), bystanders[1][1]),
    join(dirs.outside, "keep.txt"),
  ];
  return { removable, kept };
}

// The mock back end's walk: the same report the program builds, without its
// Windows details (no canonical paths; each folder once per rule).
export function walkCleanTree(dirs, { remove, elevated, failing = new Set(), texts }) {
  const targets = cleanTargets.map((target) => {
    const folder = target.folder(dirs);
    const row = {
      id: target.id,
      title_fa: texts[target.id].title,
      note_fa: texts[target.id].note,
      files: 0,
      bytes: 0,
      removed_files: 0,
      removed_bytes: 0,
      failed: 0,
      missing: !existsSync(folder),
      skipped: null,
    };
    const skip = remove && target.needsAdmin && !elevated;
    if (skip) row.skipped = texts.skipped;
    const deleting = remove && !skip;
    const walk = (dir, depth) => {
      if (depth > 8) return;
      let entries;
      try {
        entries = readdirSync(dir);
      } catch {
        return;
      }
      for (const name of entries) {
        const path = join(dir, name);
        const info = lstatSync(path);
        if (info.isSymbolicLink()) continue;
        if (info.isDirectory()) walk(path, depth + 1);
        else if (target.belongs(name)) {
          row.files += 1;
          row.bytes += info.size;
          if (deleting && !failing.has(path)) {
            unlinkSync(path);
            row.removed_files += 1;
            row.removed_bytes += info.size;
          }
        }
      }
    };
    if (!row.missing) walk(folder, 0);
    if (deleting) row.failed = Math.max(0, row.files - row.removed_files);
    return row;
  });
  const sum = (field) => targets.reduce((total, t) => total + t[field], 0);
  return {
    targets,
    files: sum("files"),
    bytes: sum("bytes"),
    removed_files: sum("removed_files"),
    removed_bytes: sum("removed_bytes"),
    failed: sum("failed"),
    at: Math.floor(Date.now() / 1000),
    dry_run: !remove,
  };
}
