import { useCallback, useEffect, useRef, useState } from "react";
import * as commands from "../../shared/commands";
import { groupCatalogue } from "../../shared/groupCatalogue";
import { PageHeader, RefreshButton, ScreenColumn } from "../../shared/PageHeader";
import { ToggleSwitch } from "../../shared/ToggleSwitch";
import { errorText } from "../../shared/transport";
import type { GamesStatus, ProcessStatus } from "../../shared/types";
import type { GameLibraryScreenProps } from "../../shell/screenProps";
import { AddGameForm, errorLineClass } from "./AddGameForm";
import { actionClass, GameRow, monoClass } from "./GameRow";
import { activePresetLine, lastCheckPhrase, libraryCooldownLeft, processCardText, refreshButtonText } from "./gamesView";
import * as t from "./texts";

const processPollMs = 5000;
// The automatic mode starts and ends boosts on its own: the list is read
// again while the screen is shown.
const libraryPollMs = 3000;
const nowSeconds = () => Date.now() / 1000;

export function GameLibraryScreen({ status, onStatus, onBack }: GameLibraryScreenProps) {
  const [games, setGames] = useState<GamesStatus | null>(null);
  const [process, setProcess] = useState<ProcessStatus | null>(null);
  const [auto, setAuto] = useState(false);
  const [loading, setLoading] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [addError, setAddError] = useState<string | null>(null);
  const [addOpen, setAddOpen] = useState(false);
  const [now, setNow] = useState(nowSeconds);

  // Answers that arrive after the screen has gone are dropped.
  const alive = useRef(true);
  // Held beside the state so that a second click before the next render
  // sends nothing.
  const busyRef = useRef(false);
  // Counts the actions begun: a poll's answer is dropped once an action began
  // after it was sent, since the action answers with a newer list.
  const actionsBegun = useRef(0);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    commands
      .gamesStatus()
      .then((next) => alive.current && setGames(next))
      .catch(() => alive.current && setError(t.loadFailed))
      .finally(() => alive.current && setLoading(false));
    commands
      .gameAutoGet()
      .then((on) => alive.current && setAuto(on))
      .catch(() => {});
  }, []);

  useEffect(() => {
    const timer = setInterval(() => {
      if (busyRef.current) return;
      const begun = actionsBegun.current;
      commands
        .gamesStatus()
        .then((next) => {
          if (alive.current && actionsBegun.current === begun) setGames(next);
        })
        .catch(() => {});
    }, libraryPollMs);
    return () => clearInterval(timer);
  }, []);

  const cooldown = libraryCooldownLeft(games?.scannedAt, now);
  const cooling = cooldown > 0;
  useEffect(() => {
    if (!cooling) return;
    const timer = setInterval(() => setNow(nowSeconds()), 1000);
    return () => clearInterval(timer);
  }, [cooling]);

  const presetActive = games?.active != null;
  useEffect(() => {
    if (!presetActive) return;
    let live = true;
    const poll = () =>
      commands
        .processStatus()
        .then((next) => live && alive.current && setProcess(next))
        .catch(() => {});
    void poll();
    const timer = setInterval(poll, processPollMs);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [presetActive]);

  // The shell outlives the screen: a record read after an action is its
  // own even when the user has left the screen meanwhile, or the dashboard
  // would show the machine as it was before the action.
  const refreshShell = useCallback(async () => {
    try {
      onStatus(await commands.dashboardStatus());
    } catch {
      // The dashboard keeps its last record.
    }
  }, [onStatus]);

  // Runs one action at a time; `work` gives the action's own steps.
  const exclusive = async (work: () => Promise<void>) => {
    if (busyRef.current) return;
    busyRef.current = true;
    actionsBegun.current += 1;
    setBusy(true);
    try {
      await work();
    } finally {
      busyRef.current = false;
      if (alive.current) setBusy(false);
    }
  };

  // A boost's start or stop that fails answers why, and may have changed what
  // runs (a stop whose end the file could not record still ended the boost),
  // so the list is read again for the line and the rest of the screen.
  const general = (command: () => Promise<GamesStatus>, boost = false) =>
    exclusive(async () => {
      setError(null);
      try {
        const next = await command();
        if (alive.current) {
          setGames(next);
          setNow(nowSeconds());
        }
      } catch (e) {
        if (!boost) {
          if (alive.current) setError(t.actionFailed);
          return;
        }
        if (alive.current) {
          setError(errorText(e));
          try {
            const next = await commands.gamesStatus();
            if (alive.current) setGames(next);
          } catch {
            // The list keeps its last record.
          }
        }
      }
      try {
        const next = await commands.processStatus();
        if (alive.current) setProcess(next);
      } catch {
        // The card keeps its last answer.
      }
      await refreshShell();
    });

  const switchAuto = (on: boolean) =>
    exclusive(async () => {
      setError(null);
      try {
        const stored = await commands.gameAutoSet(on);
        if (alive.current) setAuto(stored);
      } catch {
        if (alive.current) setError(t.actionFailed);
        return;
      }
      try {
        const next = await commands.gamesStatus();
        if (alive.current) setGames(next);
      } catch {
        // The list keeps its last record.
      }
      await refreshShell();
    });

  const add = (exe: string, name: string | null, genre: string) =>
    exclusive(async () => {
      setAddError(null);
      try {
        const next = await commands.gameAdd(exe, name, genre);
        if (alive.current) setGames(next);
      } catch (e) {
        if (alive.current) setAddError(errorText(e));
      }
    });

  const remove = (id: string) =>
    exclusive(async () => {
      setError(null);
      try {
        const next = await commands.gameRemove(id);
        if (alive.current) setGames(next);
      } catch {
        if (alive.current) setError(t.removeFailed);
        return;
      }
      await refreshShell();
    });

  const active = games?.active ?? null;
  const card = processCardText(process);
  const list = games?.games ?? [];

  return (
    <ScreenColumn>
      <div className="flex flex-col gap-5">
        <PageHeader
          title={t.title}
          subtitle={t.subtitle}
          onBack={onBack}
          actions={
            <>
              <span className="text-[11px] text-[var(--color-muted)]" data-games-checked="true">
                {lastCheckPhrase(games?.scannedAt, now)}
              </span>
              <RefreshButton
                label={refreshButtonText(cooldown)}
                spinning={busy}
                disabled={busy || loading || cooling}
                onClick={() => void general(commands.gamesRefresh)}
                data-games-refresh="true"
              />
            </>
          }
        />

        <section className="tx-panel flex items-center gap-4 p-5" aria-labelledby="games-auto-title" data-auto-mode={auto ? "on" : "off"}>
          <div className="flex min-w-0 flex-1 flex-col gap-1">
            <h2 id="games-auto-title" className="text-[14px] font-semibold text-white">
              {t.autoTitle}
            </h2>
            <p className="text-[12px] leading-6 text-[var(--color-muted)]">{t.autoText}</p>
          </div>
          <ToggleSwitch on={auto} disabled={busy} labelledBy="games-auto-title" onToggle={(next) => void switchAuto(next)} />
        </section>

        <AddGameForm
          genres={games?.genres ?? []}
          open={addOpen}
          busy={busy}
          error={addError}
          onOpenChange={setAddOpen}
          onAdd={(exe, name, genre) => void add(exe, name, genre)}
        />

        {active !== null && games !== null && (
          <section
            className="tx-panel flex flex-col gap-3 p-5"
            style={{ borderColor: "var(--color-primary)" }}
            aria-label={t.activeRegion}
            data-active-preset={active.game}
          >
            <p className="text-[13px] font-semibold text-white" dir="auto">
              {activePresetLine(games)}
            </p>
            {active.groups.length > 0 && (
              <ul className="flex flex-wrap gap-1.5">
                {active.groups.map((id, i) => (
                  <li key={`${id}-${i}`} className="rounded-full bg-white/[0.06] px-2.5 py-1 text-[11px] text-white" data-active-chip={id}>
                    {groupCatalogue.find((row) => row.id === id)?.title ?? id}
                  </li>
                ))}
              </ul>
            )}
            <button
              type="button"
              className={`${actionClass} w-full bg-white/[0.06] hover:bg-white/[0.12]`}
              disabled={busy}
              onClick={() => void general(commands.gameDeactivate, true)}
              data-active-stop="true"
            >
              {t.stopAll}
            </button>
          </section>
        )}

        {card !== null && (
          <section className="tx-panel flex flex-col gap-1.5 p-5" aria-label={t.processRegion} data-process-card={process?.state ?? ""}>
            <p className="text-[13px] font-semibold text-white" dir="auto">
              {card.title}
            </p>
            {card.detail !== null && <p className="text-[12px] text-[var(--color-muted)]">{card.detail}</p>}
            {card.reason !== null && (
              <p dir="ltr" className={`${monoClass} text-start text-[11px] break-words text-[#f5c26b]`}>
                {card.reason}
              </p>
            )}
          </section>
        )}
        {process?.alreadyReverted === true && (
          <p className="text-[12px] text-[var(--color-muted)]" data-process-reverted="true">
            {t.alreadyReverted}
          </p>
        )}

        {error !== null && (
          <p role="alert" className={errorLineClass} data-games-error="true">
            {error}
          </p>
        )}

        {loading ? (
          <p className="text-[12px] text-[var(--color-muted)]" data-games-loading="true">
            {t.loading}
          </p>
        ) : list.length === 0 ? (
          <p className="tx-panel px-5 py-4 text-[12px] leading-6 text-[var(--color-muted)]" data-games-empty="true">
            {t.empty}
          </p>
        ) : (
          <ul className="flex flex-col gap-3" aria-label={t.listLabel} data-games-list="true">
            {list.map((game) => (
              <GameRow
                key={game.id}
                game={game}
                active={active}
                dashboardGroups={status.groups}
                busy={busy}
                onActivate={(id) => void general(() => commands.gameActivate(id), true)}
                onStop={() => void general(commands.gameDeactivate, true)}
                onRemove={(id) => void remove(id)}
              />
            ))}
          </ul>
        )}

        <footer className="text-[11px] text-[var(--color-nav)]">{t.footer}</footer>
      </div>
    </ScreenColumn>
  );
}
