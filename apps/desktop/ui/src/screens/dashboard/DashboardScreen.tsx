import { Info, ShieldCheck } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import * as commands from "../../shared/commands";
import { toPersianDigits } from "../../shared/format";
import { RefreshButton, ScreenColumn } from "../../shared/PageHeader";
import { errorText } from "../../shared/transport";
import type { DashboardStatus, Group } from "../../shared/types";
import type { DashboardScreenProps } from "../../shell/screenProps";
import { AssistantPanel } from "./AssistantPanel";
import { BoostCard } from "./BoostCard";
import { GroupRow } from "./GroupRow";
import { boostView, nonEmptyText, timerInForce } from "./groupView";
import { AppsPicker, PowerPlanPicker, TimerPicker } from "./Pickers";
import { StartupCard, SystemCard } from "./SideCards";
import { elevation, groupsSection, header } from "./texts";

const amberBox = "flex flex-wrap items-center gap-3 rounded-2xl border px-4 py-3 text-[12px]";

export function DashboardScreen({ status, onStatus, startup, onStartupChange }: DashboardScreenProps) {
  const [checking, setChecking] = useState(false);
  // Guarded calls in flight. The screen is busy while any is; a click tests
  // the busy state the screen last showed, so the calls one click starts all
  // go out together.
  const [inFlight, setInFlight] = useState(0);
  const [pulse, setPulse] = useState(0);
  const [elevating, setElevating] = useState(false);
  const [elevateError, setElevateError] = useState<string | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const busy = inFlight > 0;
  const held = busy || elevating;
  const boost = boostView(status.groups);

  // A failure is dropped without a message and hands back nothing; an answer
  // reaches the shell even when the screen has been left meanwhile.
  function guarded(send: () => Promise<DashboardStatus>): Promise<DashboardStatus | null> {
    if (busy) return Promise.resolve(null);
    setInFlight((n) => n + 1);
    return send()
      .then(
        (answer) => {
          onStatus(answer);
          return answer;
        },
        () => null,
      )
      .finally(() => {
        if (alive.current) setInFlight((n) => n - 1);
      });
  }

  function toggleBoost() {
    const wasOn = boost.isBoostOn;
    const turnOn = !wasOn;
    void guarded(() => commands.boostSet(turnOn)).then((answer) => {
      if (answer && turnOn && !wasOn && alive.current && boostView(answer.groups).isBoostOn) setPulse((p) => p + 1);
    });
  }

  function relaunch(requested: string[]) {
    if (elevating) return;
    setElevating(true);
    setElevateError(null);
    commands.elevate(requested).then(
      () => {
        // The program relaunches itself and ends this instance; the buttons
        // stay in their waiting state until the window goes away.
      },
      (error: unknown) => {
        if (!alive.current) return;
        setElevating(false);
        setElevateError(errorText(error));
      },
    );
  }

  function check() {
    setChecking(true);
    commands
      .dashboardStatus()
      .then(onStatus, () => {})
      .finally(() => {
        if (alive.current) setChecking(false);
      });
  }

  function extraFor(group: Group) {
    if (group.id === "apps")
      return (
        <AppsPicker
          known={status.apps_known}
          selection={status.apps_selection}
          disabled={held}
          onChange={(selected) => void guarded(() => commands.appsSelect(selected))}
        />
      );
    if (group.id === "timer" && group.on)
      return (
        <TimerPicker
          options={status.timer_options}
          timer={status.timer}
          disabled={held}
          onChange={(choice) => void guarded(() => commands.timerSet(choice))}
        />
      );
    if (group.id === "power" && group.on)
      return (
        <PowerPlanPicker
          plans={status.power_plans}
          active={status.power_plan}
          disabled={held}
          onChange={(guid) => void guarded(() => commands.powerPlanSet(guid))}
        />
      );
    return null;
  }

  return (
    <ScreenColumn>
      <div className="flex flex-col gap-5" data-testid="dashboard" data-busy={busy} data-elevating={elevating}>
        <header className="flex flex-wrap items-center gap-3">
          <div className="flex min-w-0 flex-1 flex-col gap-0.5">
            <p className="text-[10.5px] font-semibold text-[var(--color-primary)]">{header.kicker}</p>
            <h1 className="text-[18px] font-semibold text-white">{header.title}</h1>
            <p className="max-w-[560px] truncate text-[11.5px] text-[var(--color-muted)]">{header.lead}</p>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            {status.elevated ? (
              <span
                className="inline-flex items-center gap-1.5 rounded-full border px-3 py-1 text-[11px]"
                style={{ borderColor: "rgba(61,220,151,0.35)", background: "rgba(61,220,151,0.08)", color: "#8df0c0" }}
                data-testid="elevation-pill"
              >
                <span aria-hidden="true" className="h-1.5 w-1.5 rounded-full bg-[#3ddc97]" />
                {header.elevated}
              </span>
            ) : (
              <span
                className="inline-flex items-center gap-1.5 rounded-full border border-white/10 bg-white/5 px-3 py-1 text-[11px] text-[var(--color-muted)]"
                data-testid="elevation-pill"
              >
                <span aria-hidden="true" className="h-1.5 w-1.5 rounded-full bg-[#f5a623]" />
                {header.notElevated}
              </span>
            )}
            <RefreshButton
              label={checking ? header.checking : header.check}
              spinning={checking}
              disabled={checking}
              onClick={check}
              iconSize={14}
              data-testid="status-check"
            />
          </div>
        </header>

        {boost.adminGroups > 0 && (
          <div
            className={amberBox}
            style={{ borderColor: "rgba(245,166,35,0.28)", background: "rgba(245,166,35,0.07)" }}
            data-testid="elevation-banner"
          >
            <ShieldCheck size={18} aria-hidden="true" className="shrink-0 text-[#f5c26b]" />
            <p className="min-w-0 flex-1 text-white/90">{elevation.banner(toPersianDigits(boost.adminGroups))}</p>
            <button
              type="button"
              disabled={elevating}
              onClick={() => relaunch([])}
              className="tx-grad-b inline-flex min-h-8 items-center rounded-full px-4 text-[11.5px] font-semibold text-white transition disabled:cursor-not-allowed disabled:opacity-60"
              data-testid="elevate-all"
            >
              {elevating ? elevation.waiting : elevation.relaunch}
            </button>
            {elevateError !== null && (
              <p className="w-full text-[11.5px] text-[#f5a623]" data-testid="elevate-error">
                {elevation.failedLead}
                <bdi>{elevateError}</bdi>
              </p>
            )}
          </div>
        )}

        {nonEmptyText(status.restore_warning) && (
          <div
            className={amberBox}
            style={{ borderColor: "rgba(245,166,35,0.28)", background: "rgba(245,166,35,0.05)" }}
            data-testid="restore-warning"
          >
            <Info size={18} aria-hidden="true" className="shrink-0 text-[#f5c26b]" />
            <p className="min-w-0 flex-1 text-white/90">{status.restore_warning}</p>
          </div>
        )}

        <BoostCard
          view={boost}
          timer={timerInForce(status.groups, status.timer, status.timer_options)}
          pulse={pulse}
          busy={busy}
          onToggle={toggleBoost}
        />

        {/* Two columns from 1100 px up, the window's own default width included; beside
            the side column the group list keeps to one column of its own. */}
        <div className="grid gap-5 min-[68.75rem]:grid-cols-[1.55fr_1fr]">
          <section aria-labelledby="groups-heading" className="flex min-w-0 flex-col gap-3">
            <h2 id="groups-heading" className="text-[12.5px] font-semibold text-white">
              {groupsSection.heading}
            </h2>
            <ul aria-label={groupsSection.list} className="grid items-start gap-3 lg:grid-cols-2 min-[68.75rem]:grid-cols-1">
              {status.groups.map((group) => (
                <GroupRow
                  key={group.id}
                  group={group}
                  busy={held}
                  onMaster={(on) => void guarded(() => commands.groupSet(group.id, on))}
                  onTweak={(key, on) => void guarded(() => commands.tweakSet(group.id, key, on))}
                  onRelaunch={group.needs_admin ? () => relaunch([group.id]) : undefined}
                  extra={extraFor(group)}
                  wide={group.on && (group.id === "timer" || group.id === "power")}
                />
              ))}
            </ul>
          </section>
          <div className="flex min-w-0 flex-col gap-3" data-testid="side-column">
            <StartupCard startup={startup} busy={busy} onChange={onStartupChange} />
            <SystemCard system={status.system} />
            <AssistantPanel onStatus={onStatus} />
          </div>
        </div>
      </div>
    </ScreenColumn>
  );
}
