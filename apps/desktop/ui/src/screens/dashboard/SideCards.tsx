import { Lightbulb, MonitorCog, Power } from "lucide-react";
import { ToggleSwitch } from "../../shared/ToggleSwitch";
import type { SystemSummary } from "../../shared/types";
import { recommendedBadge, startup as startupTexts, system as systemTexts } from "./texts";

const iconTile = (on: boolean) =>
  `flex h-10 w-10 shrink-0 items-center justify-center rounded-xl ${
    on ? "tx-grad-tint text-white" : "bg-white/[0.06] text-[var(--color-nav)]"
  }`;

export interface StartupCardProps {
  startup: boolean;
  busy: boolean;
  onChange: (on: boolean) => void;
}

export function StartupCard({ startup, busy, onChange }: StartupCardProps) {
  return (
    <section className="tx-row flex items-center gap-3 p-4" aria-labelledby="startup-label" data-testid="startup-card">
      <span className={iconTile(startup)}>
        <Power size={18} aria-hidden="true" />
      </span>
      <div className="min-w-0 flex-1">
        <h3 id="startup-label" className="text-[13.5px] font-semibold text-white">
          {startupTexts.heading}
        </h3>
        <p className="text-[11.5px] text-[var(--color-muted)]">{startup ? startupTexts.on : startupTexts.off}</p>
      </div>
      <ToggleSwitch on={startup} disabled={busy} labelledBy="startup-label" onToggle={onChange} />
    </section>
  );
}

export function SystemCard({ system }: { system: SystemSummary }) {
  const lines = Array.isArray(system.lines) ? system.lines : [];
  const recommendations = Array.isArray(system.recommendations) ? system.recommendations : [];
  return (
    <section className="tx-row flex flex-col gap-3 p-4" aria-labelledby="system-label" data-testid="system-card">
      <div className="flex items-center gap-3">
        <span className={iconTile(false)}>
          <MonitorCog size={18} aria-hidden="true" />
        </span>
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <h3 id="system-label" className="text-[14px] font-semibold text-white">
              {systemTexts.heading}
            </h3>
            {!system.unknown && (
              <span className="tx-tint-12 rounded-full px-2 py-0.5 text-[10px] font-semibold text-[var(--color-primary)]">
                {systemTexts.auto}
              </span>
            )}
          </div>
          <p className="text-[11.5px] text-[var(--color-muted)]">{system.unknown ? systemTexts.unknown : systemTexts.known}</p>
        </div>
      </div>
      {lines.length > 0 && (
        <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1.5 text-[11px]">
          {lines.map((line, index) => (
            <div key={index} className="contents">
              <dt className="text-[var(--color-nav)]">{line.label}</dt>
              <dd className="min-w-0 break-words text-white/90">{line.value}</dd>
            </div>
          ))}
        </dl>
      )}
      {recommendations.length > 0 && (
        <ul aria-label={systemTexts.recommendations} className="flex flex-col gap-2 border-t border-white/[0.06] pt-3">
          {recommendations.map((rec, index) => (
            <li key={`${rec.id}-${index}`} className="flex flex-col gap-0.5 text-[11.5px]">
              <span className="flex flex-wrap items-center gap-1.5 text-white">
                {rec.recommended && <Lightbulb size={13} aria-hidden="true" className="text-[var(--color-primary)]" />}
                {rec.title}
                {rec.recommended && (
                  <span className="tx-tint-12 rounded-full px-2 py-0.5 text-[10px] font-semibold text-[var(--color-primary)]">
                    {recommendedBadge}
                  </span>
                )}
              </span>
              <span className="text-[var(--color-muted)]">{rec.reason}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
