import {
  AppWindow,
  Cog,
  Cpu,
  EthernetPort,
  Gamepad2,
  HardDrive,
  MemoryStick,
  MonitorCog,
  Mouse,
  Network,
  ShieldOff,
  Timer,
  Zap,
  type LucideIcon,
} from "lucide-react";
import { groupTexts } from "./texts";
import type { GroupId } from "./types";

export interface GroupCatalogueRow {
  id: string;
  title: string;
  subtitle: string;
  icon: LucideIcon;
}

const icons: Record<GroupId, LucideIcon> = {
  timer: Timer,
  islc: MemoryStick,
  game_mode: Gamepad2,
  power: Zap,
  network: Network,
  storage: HardDrive,
  gpu: MonitorCog,
  adapter: EthernetPort,
  peripheral: Mouse,
  services: Cog,
  bios_tuner: Cpu,
  debloat: ShieldOff,
  apps: AppWindow,
};

// In the order of the tweak group ids.
export const groupCatalogue: readonly GroupCatalogueRow[] = (Object.keys(icons) as GroupId[]).map((id) => ({
  id,
  title: groupTexts[id].title,
  subtitle: groupTexts[id].subtitle,
  icon: icons[id],
}));

// An id the page does not know is shown by the id itself with the cog icon.
export function groupInfo(id: string): GroupCatalogueRow {
  return groupCatalogue.find((row) => row.id === id) ?? { id, title: id, subtitle: "", icon: Cog };
}
