// Records the back end answers with, field names exactly as sent.

export type GroupId =
  | "timer"
  | "islc"
  | "game_mode"
  | "power"
  | "network"
  | "storage"
  | "gpu"
  | "adapter"
  | "peripheral"
  | "services"
  | "bios_tuner"
  | "debloat"
  | "apps";

export type TweakImpact = "safe" | "moderate" | "risky";

export interface Tweak {
  title: string;
  effect: string;
  impact: TweakImpact;
  key: string | null;
  on: boolean;
  available: boolean;
  note: string | null;
  category: string | null;
  category_label: string | null;
}

// The running game preset that holds a group on the machine.
export interface GroupPreset {
  game: string;
  name: string;
}

export interface Group {
  id: string;
  // Switched on, or held by the running preset.
  on: boolean;
  locked: boolean;
  needs_admin: boolean;
  reason: string | null;
  tweaks: Tweak[];
  recommended: boolean;
  preset: GroupPreset | null;
}

export interface SummaryLine {
  label: string;
  value: string;
}

export interface DeviceRecommendation {
  id: string;
  group: string;
  title: string;
  reason: string;
  recommended: boolean;
}

export interface SystemSummary {
  lines: SummaryLine[];
  recommendations: DeviceRecommendation[];
  recommendedGroups: string[];
  unknown: boolean;
}

export type TimerChoice = "default" | "1ms" | "0.5ms";

export interface TimerOption {
  key: TimerChoice;
  title: string;
  effect: string;
}

export interface KnownApp {
  id: string;
  label: string;
  setting: string;
  installed: boolean;
  selected: boolean;
}

export interface PowerPlan {
  guid: string;
  name: string;
  active: boolean;
  own: boolean;
}

export interface DashboardStatus {
  elevated: boolean;
  groups: Group[];
  system: SystemSummary;
  restore_warning: string | null;
  timer: TimerChoice;
  timer_options: TimerOption[];
  apps_selection: string[];
  apps_known: KnownApp[];
  power_plans: PowerPlan[];
  power_plan: string;
}

export type ActivityKind =
  | "group"
  | "preset"
  | "clean"
  | "disk"
  | "restore_point"
  | "timer"
  | "power_plan"
  | "apps"
  | "tweaks"
  | "auto";

export type ActivityPrecision = "second" | "day" | "file";

export interface ActivityItem {
  id: string;
  kind: ActivityKind;
  subject: string;
  label: string;
  state: string;
  count: number;
  bytes: number;
  at: number;
  precision: ActivityPrecision;
  source: string;
}

export interface RgbChannel {
  channel: "argb" | "rgb";
  count: number;
}

export interface RgbDevice {
  id: string;
  name: string;
  kind: "aura" | "lamp_array" | "vendor" | "ram";
  state: "detect_only" | "planned" | "refused" | "controlled";
  transport: "hid_vendor" | "win_rt" | "smbios";
  source: "hid" | "smbios";
  vendor_id: string;
  product_id: string;
  channels: RgbChannel[];
  firmware: string;
  frame_bytes: number;
  reason: string;
  probed: boolean;
  probe_error: string;
}

export interface RgbStatus {
  devices: RgbDevice[];
  writes_proven: boolean;
}

export type CleanState = "idle" | "cleaned" | "restored" | "failed";

export interface LastCleanView {
  state: CleanState;
  label: string;
  services: string[];
  reason: string | null;
  at: number;
}

export interface HeldGroup {
  id: string;
  age_secs: number | null;
}

export interface CleanStatus {
  pending: boolean;
  stopped: string[];
  last: LastCleanView | null;
  groups: HeldGroup[];
  elevated: boolean;
}

export interface TargetReport {
  id: string;
  title_fa: string;
  note_fa: string;
  files: number;
  bytes: number;
  removed_files: number;
  removed_bytes: number;
  failed: number;
  missing: boolean;
  skipped: string | null;
}

export interface CleanReport {
  targets: TargetReport[];
  files: number;
  bytes: number;
  removed_files: number;
  removed_bytes: number;
  failed: number;
  at: number;
  dry_run: boolean;
}

export interface ActivePreset {
  game: string;
  groups: string[];
}

export interface Game {
  id: string;
  name: string;
  source: string;
  installDir: string;
  exe: string | null;
  genre: string | null;
  known: boolean;
  seedGroups: string[];
  groups: string[];
  allowedGroups: string[];
  active: boolean;
}

export interface GenreOption {
  key: string;
  label: string;
}

export interface GamesStatus {
  scannedAt: number | null;
  elevated: boolean;
  active: ActivePreset | null;
  games: Game[];
  genres: GenreOption[];
}

export interface ProcessStatus {
  game: string | null;
  exe: string | null;
  priority: string | null;
  network: string | null;
  adapter: string | null;
  state: string | null;
  pid: number | null;
  reason: string | null;
  restored: number | null;
  alreadyReverted: boolean;
}

// The assistant's public settings view; the key is never part of it.
export interface AssistantStatus {
  configured: boolean;
  model: string;
  baseUrl: string;
}

// One action the assistant proposes; the page carries it out on a click.
export interface AssistantAction {
  action: string;
  id: string | null;
  on: boolean;
  label: string;
}

export interface AssistantReply {
  message: string;
  actions: AssistantAction[];
  source: "model" | "local";
  notice: string | null;
}
