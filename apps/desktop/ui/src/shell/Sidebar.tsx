import { toPersianDigits } from "../shared/format";
import { PaletteSwitch } from "./PaletteSwitch";
import { elevatedNote, navAriaLabel, notElevatedNote, trayNote, versionPrefix, versionUnknown } from "./texts";
import { shownNavItems, type View } from "./views";

export interface SidebarProps {
  view: View;
  onView: (view: View) => void;
  elevated: boolean;
  appVersion: string;
  hasLighting: boolean;
}

export function Sidebar({ view, onView, elevated, appVersion, hasLighting }: SidebarProps) {
  return (
    <aside className="flex w-[236px] shrink-0 flex-col border-e border-white/5 bg-[rgba(255,255,255,0.015)] px-3 py-4">
      <p className="text-[10px] text-[var(--color-nav)]" data-testid="app-version">
        {appVersion ? versionPrefix + toPersianDigits(appVersion) : versionUnknown}
      </p>
      <nav aria-label={navAriaLabel} className="mt-3 flex flex-col gap-1">
        {shownNavItems(hasLighting).map((item) => {
          const active = item.view === view;
          const Icon = item.icon;
          return (
            <button
              key={item.view}
              type="button"
              className="tx-nav-item"
              data-active={active ? "true" : "false"}
              aria-current={active ? "page" : undefined}
              onClick={() => onView(item.view)}
            >
              <Icon size={16} aria-hidden="true" />
              {item.label}
            </button>
          );
        })}
      </nav>
      <div className="mt-auto flex flex-col gap-2">
        <PaletteSwitch />
        <p className="flex items-start gap-1.5 text-[10.5px] text-[var(--color-nav)]" data-testid="elevation-note">
          <span
            aria-hidden="true"
            className="mt-[6px] h-1.5 w-1.5 shrink-0 rounded-full"
            style={{ background: elevated ? "#3ddc97" : "#f5a623" }}
          />
          {elevated ? elevatedNote : notElevatedNote}
        </p>
        <p className="text-[10px] text-[var(--color-nav)]/70">{trayNote}</p>
      </div>
    </aside>
  );
}
