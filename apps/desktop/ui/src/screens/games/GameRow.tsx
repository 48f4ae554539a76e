import { Gamepad2, Lock, Trash2 } from "lucide-react";
import { groupCatalogue } from "../../shared/groupCatalogue";
import type { ActivePreset, Game, Group } from "../../shared/types";
import { activationNote, exeShown, rowTitleId, sourceBadge } from "./gamesView";
import * as t from "./texts";

export const monoClass =
  "[font-family:ui-monospace,SFMono-Regular,Menlo,Monaco,Consolas,'Liberation_Mono','Courier_New',Vazirmatn,monospace]";
export const badgeClass = "rounded-full bg-white/[0.06] px-2 py-0.5 text-[10px] font-semibold text-[var(--color-muted)]";
export const actionClass =
  "inline-flex min-h-9 items-center justify-center gap-1.5 rounded-full px-4 text-[12px] font-semibold text-white transition disabled:cursor-not-allowed disabled:opacity-50";

export interface GameRowProps {
  game: Game;
  active: ActivePreset | null;
  dashboardGroups: readonly Group[];
  busy: boolean;
  onActivate: (id: string) => void;
  onStop: () => void;
  onRemove: (id: string) => void;
}

export function GameRow({ game, active, dashboardGroups, busy, onActivate, onStop, onRemove }: GameRowProps) {
  const isActive = active !== null && active.game === game.id;
  const canActivate = game.allowedGroups.length > 0;
  const titleId = rowTitleId(game.id);
  return (
    <li className="tx-row flex min-w-0 flex-col gap-3 p-4" data-on={isActive} data-game={game.id} aria-labelledby={titleId}>
      <div className="flex flex-wrap items-center gap-3">
        <span
          className={`flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-white/[0.06] ${
            isActive ? "text-[var(--color-primary)]" : "text-[var(--color-nav)]"
          }`}
        >
          <Gamepad2 size={18} aria-hidden="true" />
        </span>
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <div className="flex flex-wrap items-center gap-2">
            <span id={titleId} dir="auto" className="text-[14px] font-semibold break-words text-white">
              {game.name}
            </span>
            <span className={badgeClass} data-game-source={game.source}>
              {sourceBadge(game.source)}
            </span>
            {isActive && (
              <span className="tx-tint-12 rounded-full px-2 py-0.5 text-[10px] font-semibold text-[var(--color-primary)]" data-game-active="true">
                {t.activeBadge}
              </span>
            )}
          </div>
          <span dir="ltr" className={`${monoClass} max-w-full self-start truncate text-[11px] text-[var(--color-nav)]`}>
            {exeShown(game.exe)}
          </span>
        </div>
        {game.source === "user" && (
          <button
            type="button"
            className={`${actionClass} bg-white/[0.06] hover:bg-white/[0.12]`}
            disabled={busy}
            title={t.removeTooltip}
            onClick={() => onRemove(game.id)}
            data-remove-game="true"
          >
            <Trash2 size={14} aria-hidden="true" />
            {t.remove}
          </button>
        )}
      </div>

      {game.groups.length > 0 && (
        <ul className="flex flex-wrap gap-1.5" data-game-groups="true">
          {game.groups.map((id, i) => (
            <GroupChip
              key={`${id}-${i}`}
              id={id}
              allowed={game.allowedGroups.includes(id)}
              highlighted={isActive && active.groups.includes(id)}
              reason={dashboardGroups.find((g) => g.id === id)?.reason ?? null}
            />
          ))}
        </ul>
      )}

      <div className="flex flex-wrap items-center gap-3">
        {isActive ? (
          <button type="button" className={`${actionClass} bg-white/[0.06] hover:bg-white/[0.12]`} disabled={busy} onClick={onStop} data-game-stop="true">
            {t.stop}
          </button>
        ) : (
          <button
            type="button"
            className={`${actionClass} tx-grad-b`}
            disabled={busy || !canActivate}
            onClick={() => onActivate(game.id)}
            data-game-activate="true"
          >
            {t.activate}
          </button>
        )}
        {!canActivate && (
          <p className="text-[11px] text-[var(--color-muted)]" data-game-note="true">
            {activationNote(game.groups, dashboardGroups)}
          </p>
        )}
      </div>
    </li>
  );
}

function GroupChip({ id, allowed, highlighted, reason }: { id: string; allowed: boolean; highlighted: boolean; reason: string | null }) {
  // A group the page does not know shows its id alone.
  const info = groupCatalogue.find((row) => row.id === id);
  const title = info?.title ?? id;
  const Icon = info?.icon;
  return (
    <li
      className={[
        "inline-flex items-center gap-1 rounded-full border px-2.5 py-1 text-[11px]",
        highlighted ? "border-[var(--color-primary)] text-white" : "border-white/[0.08] text-[var(--color-muted)]",
        allowed ? "" : "opacity-70",
      ].join(" ")}
      title={allowed ? title : reason || title}
      data-chip={id}
      data-chip-on={highlighted}
      data-chip-locked={!allowed}
    >
      {Icon && <Icon size={12} aria-hidden="true" />}
      {title}
      {!allowed && <Lock size={10} aria-hidden="true" />}
    </li>
  );
}
