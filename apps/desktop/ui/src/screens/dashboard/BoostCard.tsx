import { Flame } from "lucide-react";
import { useEffect, useState } from "react";
import { toPersianDigits } from "../../shared/format";
import { percentSign } from "../../shared/texts";
import { ToggleSwitch } from "../../shared/ToggleSwitch";
import type { BoostView } from "./groupView";
import { boost } from "./texts";

export const pulseMs = 600;
const radius = 40;
const circumference = 2 * Math.PI * radius;

export interface BoostCardProps {
  view: BoostView;
  // The resolution the timer group holds; no chip while it holds none.
  timer: string | null;
  pulse: number;
  busy: boolean;
  onToggle: () => void;
}

export function BoostCard({ view, timer, pulse, busy, onToggle }: BoostCardProps) {
  const [pulsing, setPulsing] = useState(false);
  useEffect(() => {
    if (pulse === 0) return;
    setPulsing(true);
    const timer = window.setTimeout(() => setPulsing(false), pulseMs);
    return () => window.clearTimeout(timer);
  }, [pulse]);

  return (
    <section
      className="tx-card relative overflow-hidden rounded-[22px] border border-white/10 p-4"
      style={{
        background:
          "linear-gradient(135deg, rgb(var(--tx-primary-rgb) / 0.16), rgb(139 92 246 / 0.10) 46%, rgba(255,255,255,0.02))",
      }}
      data-testid="boost-card"
    >
      <div aria-hidden="true" className="tx-halo-35 pointer-events-none absolute -end-16 -top-16 h-48 w-48 rounded-full blur-2xl" />
      <div className="relative flex flex-wrap items-center gap-5">
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <p className="flex items-center gap-1.5 text-[10.5px] font-semibold text-[var(--color-primary)]">
            <Flame size={14} aria-hidden="true" />
            {boost.kicker}
          </p>
          <h2 id="boost-label" className="flex flex-wrap items-baseline gap-2 text-white">
            <span className="text-[40px] leading-none font-semibold" data-testid="boost-count">
              {toPersianDigits(view.onCount)}
            </span>{" "}
            <span className="text-[14px] text-[var(--color-muted)]">{boost.ofGroups(toPersianDigits(view.unlocked))}</span>
          </h2>
          <div className="flex flex-wrap gap-2 text-[11px]">
            <span className="inline-flex items-center gap-1.5 rounded-full bg-white/[0.06] px-2.5 py-1 text-white" data-testid="boost-state">
              <span
                aria-hidden="true"
                className="h-1.5 w-1.5 rounded-full"
                style={{ background: view.isBoostOn ? "#3ddc97" : "var(--color-nav)" }}
              />
              {view.isBoostOn ? boost.running : boost.off}
            </span>
            {timer !== null && (
              <span className="rounded-full bg-white/[0.06] px-2.5 py-1 text-white" data-testid="boost-timer">
                {boost.timerChip(timer)}
              </span>
            )}
            <span className="rounded-full bg-white/[0.06] px-2.5 py-1 text-white">{boost.noRestartChip}</span>
          </div>
        </div>

        <div className="relative h-24 w-24 shrink-0" data-testid="boost-gauge" data-percent={view.percent}>
          <svg viewBox="0 0 96 96" className="h-24 w-24 -rotate-90" aria-hidden="true">
            <defs>
              <linearGradient id="tx-gauge-gradient" x1="0" y1="0" x2="1" y2="1">
                <stop offset="0%" stopColor="var(--tx-primary)" />
                <stop offset="100%" stopColor="#8b5cf6" />
              </linearGradient>
            </defs>
            <circle cx="48" cy="48" r={radius} fill="none" stroke="rgba(255,255,255,0.09)" strokeWidth="8" />
            <circle
              cx="48"
              cy="48"
              r={radius}
              fill="none"
              stroke="url(#tx-gauge-gradient)"
              strokeWidth="8"
              strokeLinecap="round"
              strokeDasharray={circumference}
              strokeDashoffset={circumference * (1 - view.fraction)}
              className="tx-gauge-ring"
            />
          </svg>
          <div className="absolute inset-0 flex flex-col items-center justify-center">
            <span className="text-[15px] font-semibold text-white">
              {toPersianDigits(view.percent)}
              {percentSign}
            </span>
            <span className="text-[10px] text-[var(--color-muted)]">{boost.percentOn}</span>
          </div>
        </div>

        <ToggleSwitch
          size="lg"
          on={view.isBoostOn}
          disabled={view.unlocked === 0}
          labelledBy="boost-label"
          className={pulsing ? "tx-boost-pulse" : ""}
          onToggle={() => {
            if (!busy) onToggle();
          }}
        />
      </div>
    </section>
  );
}
