import type { Game, GamesStatus } from "../../shared/types";

export const genres = [
  { key: "competitive_fps", label: "شوتر رقابتی" },
  { key: "other", label: "سایر" },
];

export const game = (over: Partial<Game> = {}): Game => ({
  id: "steam:730",
  name: "Counter-Strike 2",
  source: "steam",
  installDir: "C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive",
  exe: "C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe",
  genre: "competitive_fps",
  known: true,
  seedGroups: ["game_mode", "power", "network"],
  groups: ["game_mode", "power", "network"],
  allowedGroups: ["game_mode", "power", "network"],
  active: false,
  ...over,
});

export const games = (list: Game[], over: Partial<GamesStatus> = {}): GamesStatus => ({
  scannedAt: null,
  elevated: false,
  active: null,
  games: list,
  genres,
  ...over,
});
