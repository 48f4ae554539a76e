import { DashboardScreen } from "../screens/dashboard/DashboardScreen";
import { ActivityScreen } from "../screens/activity/ActivityScreen";
import { CleanHistoryScreen } from "../screens/clean/CleanHistoryScreen";
import { GameLibraryScreen } from "../screens/games/GameLibraryScreen";
import type { DashboardStatus } from "../shared/types";
import { PendingScreen } from "./PendingScreen";
import { navLabels } from "./texts";
import type { View } from "./views";
import type { LightingScreenProps } from "./screenProps";

// One entry per view. Each screen lives in its own module under src/screens/;
// a view whose screen is not here yet keeps its place with PendingScreen.
const LightingScreen = (p: LightingScreenProps) => <PendingScreen title={navLabels.rgb} onBack={p.onBack} />;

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
