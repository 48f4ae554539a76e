import { callCommand } from "./callCommand";
import type {
  ActivityItem,
  AssistantReply,
  AssistantStatus,
  CleanReport,
  CleanStatus,
  DashboardStatus,
  GamesStatus,
  ProcessStatus,
  RgbStatus,
  TimerChoice,
} from "./types";

// One thin wrapper per command the page sends, argument objects exactly as the
// back end reads them.

export const dashboardStatus = () => callCommand<DashboardStatus>("dashboard_status");
export const boostSet = (on: boolean) => callCommand<DashboardStatus>("boost_set", { on });
export const groupSet = (id: string, on: boolean) => callCommand<DashboardStatus>("group_set", { id, on });
export const tweakSet = (group: string, key: string, on: boolean) =>
  callCommand<DashboardStatus>("tweak_set", { group, key, on });
export const timerSet = (choice: TimerChoice) => callCommand<DashboardStatus>("timer_set", { choice });
export const powerPlanSet = (guid: string) => callCommand<DashboardStatus>("power_plan_set", { guid });
export const appsSelect = (selected: string[]) => callCommand<DashboardStatus>("apps_select", { selected });
export const elevate = (requested: string[]) => callCommand<null>("elevate", { requested });
export const autostartGet = () => callCommand<boolean>("autostart_get");
export const autostartSet = (on: boolean) => callCommand<boolean>("autostart_set", { on });
export const bootNote = (message: string) => callCommand<null>("boot_note", { message });
export const uiReady = () => callCommand<null>("ui_ready");
export const activityFeed = () => callCommand<ActivityItem[]>("activity_feed");
export const cleanStatus = () => callCommand<CleanStatus>("clean_status");
export const cleanRestore = () => callCommand<CleanStatus>("clean_restore");
export const diskScan = () => callCommand<CleanReport>("disk_scan");
export const diskClean = () => callCommand<CleanReport>("disk_clean");
export const gamesStatus = () => callCommand<GamesStatus>("games_status");
export const gamesRefresh = () => callCommand<GamesStatus>("games_refresh");
export const gameAutoGet = () => callCommand<boolean>("game_auto_get");
export const gameAutoSet = (on: boolean) => callCommand<boolean>("game_auto_set", { on });
export const gameAddDialog = () => callCommand<string | null>("game_add_dialog");
export const gameAdd = (exe: string, name: string | null, genre: string) =>
  callCommand<GamesStatus>("game_add", { exe, name, genre });
export const gameRemove = (id: string) => callCommand<GamesStatus>("game_remove", { id });
export const gameActivate = (id: string) => callCommand<GamesStatus>("game_activate", { id });
export const gameDeactivate = () => callCommand<GamesStatus>("game_deactivate");
export const processStatus = () => callCommand<ProcessStatus>("process_status");
export const assistantStatus = () => callCommand<AssistantStatus>("assistant_status");
export const assistantConfigure = (baseUrl: string, model: string, apiKey: string) =>
  callCommand<AssistantStatus>("assistant_configure", { baseUrl, model, apiKey });
export const assistantForget = () => callCommand<AssistantStatus>("assistant_forget");
export const assistantAsk = (message: string) => callCommand<AssistantReply>("assistant_ask", { message });
export const rgbStatus = (ask: boolean) => callCommand<RgbStatus>("rgb_status", { ask });

// Operations of the desktop shell; the window is always "main".
export const windowMinimize = () => callCommand<null>("plugin:window|minimize", { label: "main" });
export const windowHide = () => callCommand<null>("plugin:window|hide", { label: "main" });
export const windowStartDragging = () => callCommand<null>("plugin:window|start_dragging");
export const windowToggleMaximize = () => callCommand<null>("plugin:window|internal_toggle_maximize");
export const appVersion = () => callCommand<string>("plugin:app|version");
