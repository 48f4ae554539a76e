import { DashboardScreen } from "../screens/dashboard/DashboardScreen";
import { ActivityScreen } from "../screens/activity/ActivityScreen";
import { CleanHistoryScreen } from "../screens/clean/CleanHistoryScreen";
import { GameLibraryScreen } from "../screens/games/GameLibraryScreen";
import { LightingScreen } from "../screens/lighting/LightingScreen";
import type { DashboardStatus } from "../shared/types";
import type { View } from "./views";

export interface ScreenContext {
  status: DashboardStatus;
  onStatus: (status: DashboardStatus) => void;
  startup: boolean;
  onStartupChange: (on: boolean) => void;
  onBack: () => void;
}

export function renderScreen(view: View, c: ScreenContext) {
  switch (view) {
    case "boost":
      return <DashboardScreen status={c.status} onStatus={c.onStatus} startup={c.startup} onStartupChange={c.onStartupChange} />;
    case "games":
      return <GameLibraryScreen status={c.status} onStatus={c.onStatus} onBack={c.onBack} />;
    case "clean":
      return <CleanHistoryScreen status={c.status} onStatus={c.onStatus} onBack={c.onBack} />;
    case "activity":
      return <ActivityScreen status={c.status} onBack={c.onBack} />;
    case "rgb":
      return <LightingScreen onBack={c.onBack} />;
  }
}
