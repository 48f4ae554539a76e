import type { Group, TimerChoice, TimerOption, Tweak } from "../../shared/types";

// Values derived afresh from the record on every display; nothing here is kept.

export interface SwitchableTweak extends Tweak {
  key: string;
}

export function switchableTweaks(group: Group): SwitchableTweak[] {
  return group.tweaks.filter((t): t is SwitchableTweak => t.key !== null && t.available === true);
}

export interface GroupView {
  h: number;
  k: number;
  allOn: boolean;
  mixed: boolean;
  risky: number;
}

export function groupView(group: Group): GroupView {
  const switchable = switchableTweaks(group);
  const h = switchable.length;
  const k = switchable.filter((t) => t.on).length;
  return {
    h,
    k,
    allOn: h > 0 && k === h,
    mixed: group.on && k > 0 && k < h,
    risky: group.tweaks.filter((t) => t.impact === "risky").length,
  };
}

export interface TweakCategory {
  id: string;
  label: string | null;
  tweaks: Tweak[];
}

// Categories in the order each first occurs; a missing category counts as
// "other", and each is labelled by its first tweak (null: the caller's "other").
export function tweakCategories(tweaks: readonly Tweak[]): TweakCategory[] {
  const byId = new Map<string, TweakCategory>();
  for (const tweak of tweaks) {
    const id = tweak.category ?? "other";
    let category = byId.get(id);
    if (!category) {
      category = { id, label: tweak.category_label ?? null, tweaks: [] };
      byId.set(id, category);
    }
    category.tweaks.push(tweak);
  }
  return [...byId.values()];
}

// The keys the all-tweaks switch sends, in list order: every switchable tweak
// whose state differs from the target.
export function allTweaksKeys(group: Group, target: boolean): string[] {
  return switchableTweaks(group)
    .filter((t) => t.on !== target)
    .map((t) => t.key);
}

// A click on an app drops it when selected, otherwise appends it at the end.
export function toggledAppSelection(selection: readonly string[], id: string): string[] {
  return selection.includes(id) ? selection.filter((s) => s !== id) : [...selection, id];
}

export interface BoostView {
  unlocked: number;
  onCount: number;
  isBoostOn: boolean;
  fraction: number;
  percent: number;
  adminGroups: number;
}

export function boostView(groups: readonly Group[]): BoostView {
  const unlocked = groups.filter((g) => !g.locked);
  const onCount = unlocked.filter((g) => g.on).length;
  const fraction = unlocked.length === 0 ? 0 : Math.min(1, onCount / unlocked.length);
  return {
    unlocked: unlocked.length,
    onCount,
    isBoostOn: unlocked.length > 0 && onCount === unlocked.length,
    fraction,
    percent: Math.round(fraction * 100),
    adminGroups: groups.filter((g) => g.needs_admin).length,
  };
}

// The title of the chosen resolution while the timer group is on; nothing
// while it is off, or for a choice the options do not hold.
export function timerInForce(groups: readonly Group[], timer: TimerChoice, options: readonly TimerOption[]): string | null {
  if (!groups.some((g) => g.id === "timer" && g.on)) return null;
  return options.find((o) => o.key === timer)?.title ?? null;
}

export const nonEmptyText = (value: unknown): value is string => typeof value === "string" && value.length > 0;
