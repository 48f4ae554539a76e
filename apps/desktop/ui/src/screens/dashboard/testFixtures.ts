import type { DashboardStatus, Group, Tweak } from "../../shared/types";

// Small records for the dashboard's unit tests.

export const tweak = (key: string | null, over: Partial<Tweak> = {}): Tweak => ({
  title: `t ${key}`,
  effect: "e",
  impact: "safe",
  key,
  on: true,
  available: true,
  note: null,
  category: "general",
  category_label: "عمومی",
  ...over,
});

export const group = (over: Partial<Group> = {}): Group => ({
  id: "game_mode",
  on: true,
  locked: false,
  needs_admin: false,
  reason: null,
  tweaks: [],
  recommended: false,
  preset: null,
  ...over,
});

// Five switchable tweaks, two of them on, plus one without a key and one
// whose requirement is not met.
export const fiveTwoOn = [
  tweak("a", { on: false }),
  tweak("b"),
  tweak(null),
  tweak("c", { on: false }),
  tweak("d", { available: false, note: "n", on: false }),
  tweak("e"),
  tweak("f", { on: false }),
];

export const status = (groups: Group[], over: Partial<DashboardStatus> = {}): DashboardStatus => ({
  elevated: false,
  groups,
  system: { lines: [], recommendations: [], recommendedGroups: [], unknown: false },
  restore_warning: null,
  timer: "0.5ms",
  timer_options: [],
  apps_selection: [],
  apps_known: [],
  power_plans: [],
  power_plan: "",
  ...over,
});
