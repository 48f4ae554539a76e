import type { DashboardStatus } from "../shared/types";

// What the shell hands to each screen. Every screen that receives a new
// DashboardStatus from a command gives it to `onStatus`, which replaces the
// shell's copy at once.

export type ReplaceStatus = (status: DashboardStatus) => void;

export interface DashboardScreenProps {
  status: DashboardStatus;
  onStatus: ReplaceStatus;
  startup: boolean;
  onStartupChange: (on: boolean) => void;
}

export interface GameLibraryScreenProps {
  status: DashboardStatus;
  onStatus: ReplaceStatus;
  onBack: () => void;
}

export interface CleanHistoryScreenProps {
  status: DashboardStatus;
  onStatus: ReplaceStatus;
  onBack: () => void;
}

export interface ActivityScreenProps {
  status: DashboardStatus;
  onBack: () => void;
}

export interface LightingScreenProps {
  onBack: () => void;
}
