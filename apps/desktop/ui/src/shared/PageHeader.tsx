import { ArrowRight, RefreshCw } from "lucide-react";
import type { ReactNode } from "react";
import { backLabel } from "./texts";

export interface PageHeaderProps {
  title: string;
  subtitle?: string;
  onBack?: () => void;
  actions?: ReactNode;
}

export function PageHeader({ title, subtitle, onBack, actions }: PageHeaderProps) {
  return (
    <header className="flex flex-wrap items-center gap-3">
      {onBack && (
        <button
          type="button"
          onClick={onBack}
          className="inline-flex min-h-8 items-center gap-1.5 rounded-full px-2 text-[11px] text-[var(--color-muted)] transition hover:text-white"
        >
          <ArrowRight size={14} aria-hidden="true" />
          {backLabel}
        </button>
      )}
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <h1 className="text-[20px] font-semibold text-white">{title}</h1>
        {subtitle && <p className="line-clamp-2 text-[12px] text-[var(--color-muted)]">{subtitle}</p>}
      </div>
      {actions && <div className="flex flex-wrap items-center gap-2">{actions}</div>}
    </header>
  );
}

// The centred column shared by the dashboard and the secondary screens.
export function ScreenColumn({ children }: { children: ReactNode }) {
  return <div className="mx-auto w-full max-w-[1180px] px-7 pt-5 pb-10">{children}</div>;
}

// The small pill button of header actions.
export const pillButtonClass =
  "inline-flex min-h-8 items-center gap-1.5 rounded-full bg-white/[0.06] px-3 text-[11px] text-white transition hover:bg-white/[0.12] disabled:opacity-50";

// The screens' spinner: one turn per 900 ms.
const spinClass = "animate-[tx-spin_900ms_linear_infinite]";

type DataHooks = { [hook: `data-${string}`]: string };

export interface RefreshButtonProps extends DataHooks {
  label: string;
  spinning: boolean;
  disabled: boolean;
  onClick: () => void;
  iconSize?: number;
  className?: string;
}

// A button with the refresh icon, which turns while `spinning`.
export function RefreshButton({ label, spinning, disabled, onClick, iconSize = 13, className = pillButtonClass, ...hooks }: RefreshButtonProps) {
  return (
    <button type="button" className={className} disabled={disabled} onClick={onClick} {...hooks}>
      <RefreshCw size={iconSize} aria-hidden="true" className={spinning ? spinClass : undefined} />
      {label}
    </button>
  );
}
