import { groupInfo } from "../../shared/groupCatalogue";
import { formatBytes, formatDayPhrase, toPersianDigits } from "../../shared/format";
import type { ActivityItem, PowerPlan, TimerOption } from "../../shared/types";
import * as t from "./texts";

// Newest first; equal times by id in code-unit order, so the page shows the
// same order whatever order the feed arrived in.
export function activityOrder(feed: readonly ActivityItem[]): ActivityItem[] {
  return [...feed].sort((a, b) => {
    if (a.at !== b.at) return b.at - a.at;
    if (a.id === b.id) return 0;
    return a.id < b.id ? -1 : 1;
  });
}

// `code` is a stored key or GUID that ends the detail; it is kept apart so
// the page can isolate it as left-to-right text inside the Persian line.
export interface ActivityText {
  title: string;
  detail: string | null;
  code?: string;
}

export interface ActivityLookups {
  timerOptions: readonly TimerOption[];
  powerPlans: readonly PowerPlan[];
}

export function activityText(item: ActivityItem, lookups: ActivityLookups): ActivityText {
  const n = toPersianDigits(item.count);
  const kind: string = item.kind;
  switch (kind) {
    case "group":
      return {
        title: t.groupTitle(groupInfo(item.subject).title),
        detail: item.count > 0 ? t.groupHeld(n) : t.groupHeldNone,
      };
    case "preset":
      return {
        title: t.presetTitle(item.label !== "" ? item.label : item.subject),
        detail: item.count > 0 ? t.presetGroups(n) : t.presetGroupsNone,
      };
    case "clean":
      if (item.state === "restored")
        return { title: t.cleanRestoredTitle, detail: item.count > 0 ? t.cleanRestored(n) : t.cleanRestoredNone };
      if (item.state === "failed") return { title: t.cleanFailedTitle, detail: t.cleanFailed };
      return { title: t.cleanStoppedTitle, detail: t.cleanStopped(n) };
    case "restore_point":
      return { title: t.restorePointTitle, detail: t.restorePoint };
    case "disk":
      return item.count > 0
        ? { title: t.diskTitle, detail: t.disk(n, formatBytes(item.bytes)) }
        : { title: t.diskNoneTitle, detail: t.diskNone };
    case "timer": {
      const option = lookups.timerOptions.find((o) => o.key === item.state);
      return option
        ? { title: t.timerTitle(option.title), detail: option.effect }
        : { title: t.timerUnknownTitle, detail: t.timerUnknownLead, code: item.state };
    }
    case "power_plan": {
      const plan = lookups.powerPlans.find((p) => p.guid === item.subject);
      return plan
        ? { title: t.powerPlanTitle(plan.name), detail: t.powerPlan }
        : { title: t.powerPlanUnknownTitle, detail: t.powerPlanUnknownLead, code: item.subject };
    }
    case "apps":
      return item.count > 0 ? { title: t.appsTitle(n), detail: t.apps } : { title: t.appsNoneTitle, detail: t.appsNone };
    case "tweaks":
      return { title: t.tweaksTitle, detail: t.tweaks(n) };
    case "auto":
      return item.state === "armed"
        ? { title: t.autoArmedTitle, detail: t.autoArmed }
        : { title: t.autoDisarmedTitle, detail: t.autoDisarmed };
    default:
      return { title: t.otherTitle, detail: null };
  }
}

export function activitySourceLabel(source: string): string {
  return Object.hasOwn(t.sourceLabels, source) ? t.sourceLabels[source] : source;
}

// The time text and the small line under an entry.
export function activityWhen(item: ActivityItem, now: number): string {
  return formatDayPhrase(item.at, item.precision, now);
}

export function activityCountLine(feed: readonly ActivityItem[]): string {
  const sources = new Set(feed.map((item) => item.source));
  return t.countLine(toPersianDigits(feed.length), toPersianDigits(sources.size));
}
