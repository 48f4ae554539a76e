import { Eraser, Gamepad2, Lightbulb, RotateCcwClock, Zap, type LucideIcon } from "lucide-react";
import { navLabels } from "./texts";

export type View = "boost" | "games" | "clean" | "activity" | "rgb";

export interface NavItem {
  view: View;
  label: string;
  icon: LucideIcon;
  // The lighting item shows only when the first lighting listing found a device.
  needsLighting: boolean;
}

export const navItems: readonly NavItem[] = [
  { view: "boost", label: navLabels.boost, icon: Zap, needsLighting: false },
  { view: "games", label: navLabels.games, icon: Gamepad2, needsLighting: false },
  { view: "clean", label: navLabels.clean, icon: Eraser, needsLighting: false },
  { view: "activity", label: navLabels.activity, icon: RotateCcwClock, needsLighting: false },
  { view: "rgb", label: navLabels.rgb, icon: Lightbulb, needsLighting: true },
];

export function shownNavItems(hasLighting: boolean): NavItem[] {
  return navItems.filter((item) => !item.needsLighting || hasLighting);
}
