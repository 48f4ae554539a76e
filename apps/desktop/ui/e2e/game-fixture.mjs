// A game library for browser tests against the Linux program: a Steam library
// on the simulated machine's drives that detection finds, the game's process
// running on the simulated machine, and a stand-in executable that the file
// picker (TARVEX_PICK_FILE) answers for the add form.
//
//   const fixture = await makeGameFixture(process.env.TARVEX_PROGRAM);
//   const backend = await startProgram(process.env.TARVEX_PROGRAM, fixture.env);
//   ... backend.close(); fixture.close();
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { startProgram } from "./harness.mjs";

const steamFolder = ["C", "Program Files (x86)", "Steam"];

// The detected game: a known catalogue game in the machine's own Steam folder
// (the SteamPath of its registry), its process running when `running` is set.
export const steamGame = {
  id: "steam:1172470",
  name: "Apex Legends",
  exe: "r5apex.exe",
  windowsExe: "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Apex Legends\\r5apex.exe",
  pid: 24680,
};

// The game the add form adds: its executable is a real file on Linux, named
// by its native path, and a process of that name runs when `running` is set.
export const standInGame = { exe: "standin.exe", name: "standin", pid: 24690 };

const manifest = `"AppState"
{
\t"appid"\t\t"1172470"
\t"Universe"\t\t"1"
\t"name"\t\t"Apex Legends"
\t"installdir"\t\t"Apex Legends"
}
`;

function write(path, text) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

// A process as the simulated machine file holds it, started by the user.
function processEntry(pid, exe, image) {
  return JSON.stringify({ pid, exe, priority: "normal", user: true, image, created: 133_790_120_000_000_000 + pid * 10_000_000 });
}

// The program writes its embedded desktop machine to TARVEX_SIM_MACHINE when
// that file is missing: one short start gives the machine to extend.
// The file's text is extended, not parsed and written again: its creation
// times are integers beyond what a JavaScript number holds exactly.
async function desktopMachine(program, file) {
  const first = await startProgram(program, { TARVEX_SIM_MACHINE: file });
  await first.close();
  return readFileSync(file, "utf8");
}

// `running` lists which of "steam" and "standin" have a running process.
// Resolves with the environment for startProgram and the paths it made.
export async function makeGameFixture(program, { running = ["steam", "standin"] } = {}) {
  const root = mkdtempSync(join(tmpdir(), "tarvex-e2e-games-"));
  const drives = join(root, "drives");
  const steam = join(drives, ...steamFolder);
  write(join(steam, "steamapps", "appmanifest_1172470.acf"), manifest);
  write(join(steam, "steamapps", "common", "Apex Legends", "r5apex.exe"), "MZ");
  const standInExe = join(root, "My Games", "Stand In", standInGame.exe);
  write(standInExe, "MZ");

  const machineFile = join(root, "machine.json");
  const entries = [];
  if (running.includes("steam")) entries.push(processEntry(steamGame.pid, steamGame.exe, steamGame.windowsExe));
  if (running.includes("standin")) entries.push(processEntry(standInGame.pid, standInGame.exe, standInExe));
  const machine = await desktopMachine(program, machineFile);
  const processes = /"processes"\s*:\s*\[/;
  if (!processes.test(machine)) throw new Error("the simulated machine file has no process list");
  const none = /"processes"\s*:\s*\[\s*\]/.test(machine);
  const added = entries.join(",") + (none || entries.length === 0 ? "" : ",");
  writeFileSync(machineFile, machine.replace(processes, (list) => list + added));

  return {
    env: { TARVEX_SIM_DRIVES: drives, TARVEX_SIM_MACHINE: machineFile, TARVEX_PICK_FILE: standInExe },
    drives,
    machineFile,
    standInExe,
    // The simulated machine file as the program left it (it writes every change).
    machine: () => readFileSync(machineFile, "utf8"),
    close: () => rmSync(root, { recursive: true, force: true }),
  };
}
