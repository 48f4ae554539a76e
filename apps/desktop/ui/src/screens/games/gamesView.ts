import { isolate, isolateLeftToRight } from "../../shared/bidi";
import { toPersianDigits } from "../../shared/format";
import type { GamesStatus, Group, ProcessStatus } from "../../shared/types";
import * as t from "./texts";

export const libraryCooldownSeconds = 300;

const knownTime = (scannedAt: number | null | undefined): scannedAt is number =>
  typeof scannedAt === "number" && Number.isFinite(scannedAt);

// Whole seconds since the scan, never negative: a scan stamped a little in the
// future (a clock set back) counts as just now.
const secondsSince = (scannedAt: number, now: number) => Math.max(0, Math.floor(now) - Math.floor(scannedAt));

export function libraryCooldownLeft(scannedAt: number | null | undefined, now: number): number {
  if (!knownTime(scannedAt)) return 0;
  return Math.max(0, libraryCooldownSeconds - secondsSince(scannedAt, now));
}

export function refreshButtonText(cooldown: number): string {
  if (cooldown <= 0) return t.refreshReady;
  return t.refreshWait(toPersianDigits(Math.max(1, Math.ceil(cooldown / 60))));
}

export function lastCheckPhrase(scannedAt: number | null | undefined, now: number): string {
  if (!knownTime(scannedAt)) return t.neverChecked;
  const d = secondsSince(scannedAt, now);
  if (d < 60) return t.checkedJustNow;
  const m = Math.floor(d / 60);
  if (m < 60) return t.checkedMinutes(toPersianDigits(m));
  const h = Math.floor(m / 60);
  if (h < 24) return t.checkedHours(toPersianDigits(h));
  return t.checkedDays(toPersianDigits(Math.floor(h / 24)));
}

// The name isolated: "7 Days to Die" left to itself draws as "Days to Die 7".
export function activePresetLine(games: GamesStatus): string | null {
  const active = games.active;
  if (!active) return null;
  const name = isolate(games.games.find((g) => g.id === active.game)?.name ?? active.game);
  const n = active.groups.length;
  return n === 0 ? t.activeLine(name) : t.activeLineWithGroups(name, toPersianDigits(n));
}

export const sourceBadge = (source: string) => t.sourceBadges[source] ?? source;

const lastComponent = (path: string) => path.split(/[\\/]/).pop() ?? "";

export function exeShown(exe: string | null | undefined): string {
  const trimmed = (exe ?? "").trim();
  if (trimmed === "") return t.noExe;
  return lastComponent(trimmed) || trimmed;
}

export const pickedFileName = (path: string) => lastComponent(path);

// The note under a game that cannot be activated: why its first locked group
// is locked, else that every group is already on.
export function activationNote(groups: readonly string[], dashboardGroups: readonly Group[]): string {
  for (const id of groups) {
    const row = dashboardGroups.find((g) => g.id === id);
    if (row?.locked) return row.reason || t.allGroupsOn;
  }
  return t.allGroupsOn;
}

export const rowTitleId = (id: string) => `game-${id.replace(/[^A-Za-z0-9_-]+/g, "-")}-title`;

const label = (table: Record<string, string>, word: string | null | undefined) => {
  if (!word) return "";
  return table[word] ?? word;
};

export interface ProcessCard {
  title: string;
  detail: string | null;
  reason: string | null;
}

export function processCardText(process: ProcessStatus | null | undefined): ProcessCard | null {
  if (!process || !process.exe) return null;
  // Left to right whatever its first letter, as the game row shows it:
  // "بازی.exe" would otherwise draw as "exe.بازی".
  const exe = isolateLeftToRight(process.exe);
  if (process.state === "failed") return { title: t.processFailed(exe), detail: null, reason: process.reason || null };
  if (process.state === "tuned") {
    const parts = [t.detailPriority(label(t.priorityLabels, process.priority))];
    if (process.network) parts.push(t.detailNetwork(label(t.networkLabels, process.network)));
    if (process.adapter) parts.push(t.detailAdapter);
    if (typeof process.pid === "number") parts.push(t.detailPid(toPersianDigits(process.pid)));
    return { title: t.processTuned(exe), detail: parts.join(t.detailJoin), reason: null };
  }
  return { title: t.processWaiting(exe), detail: t.processWaitingDetail, reason: null };
}
