export type ToggleSwitchSize = "md" | "lg";

export interface ToggleSwitchProps {
  on: boolean;
  disabled?: boolean;
  onToggle: (next: boolean) => void;
  labelledBy?: string;
  size?: ToggleSwitchSize;
  className?: string;
}

const sizes: Record<ToggleSwitchSize, { track: string; knob: string; off: number; on: number }> = {
  md: { track: "h-7 w-12", knob: "h-5 w-5", off: 4, on: 24 },
  lg: { track: "h-9 w-16", knob: "h-7 w-7", off: 4, on: 32 },
};

// Stateless: the knob moves only when the owner passes the new `on`.
export function ToggleSwitch({ on, disabled = false, onToggle, labelledBy, size = "md", className = "" }: ToggleSwitchProps) {
  const s = sizes[size];
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-labelledby={labelledBy}
      disabled={disabled}
      onClick={() => {
        if (!disabled) onToggle(!on);
      }}
      className={[
        "tx-switch relative inline-flex shrink-0 rounded-full border border-[var(--color-border)]",
        "transition-colors duration-300 outline-none",
        "before:absolute before:-inset-x-1 before:-inset-y-2 before:content-['']",
        "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-[var(--color-primary)]",
        "disabled:cursor-not-allowed disabled:opacity-40",
        on ? "bg-[var(--color-primary)]" : "bg-[#111123]",
        s.track,
        className,
      ].join(" ")}
    >
      <span
        aria-hidden="true"
        className={`tx-switch-knob absolute top-1/2 -translate-y-1/2 rounded-full bg-white shadow-sm ${s.knob}`}
        style={{ insetInlineStart: `${on ? s.on : s.off}px` }}
      />
    </button>
  );
}
