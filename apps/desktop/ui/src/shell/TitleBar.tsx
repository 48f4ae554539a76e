import { Minus, X } from "lucide-react";
import { useState } from "react";
import { windowHide, windowMinimize } from "../shared/commands";
import { insideDesktopShell } from "../shared/transport";
import { BrandMark } from "./BrandMark";
import { dragRegionProps } from "./dragRegion";
import { hideToTrayLabel, minimiseLabel } from "./texts";

const buttonClass =
  "flex h-8 w-8 items-center justify-center rounded-lg text-[var(--color-nav)] transition-colors";

export function TitleBar() {
  // Decided once, when the bar is first shown; in a plain browser the buttons do nothing.
  const [inShell] = useState(insideDesktopShell);
  const run = (action: () => Promise<unknown>) => () => {
    if (inShell) action().catch(() => {});
  };
  return (
    <header
      {...dragRegionProps}
      className="relative z-20 flex h-11 shrink-0 items-center justify-between gap-3 border-b border-white/5 bg-[rgba(7,7,15,0.55)] px-3 backdrop-blur-xl"
    >
      <div {...dragRegionProps} className="flex h-full flex-1 items-center">
        <BrandMark kind="wide" height={20} />
      </div>
      <div className="flex items-center gap-1.5">
        <button
          type="button"
          aria-label={minimiseLabel}
          onClick={run(windowMinimize)}
          className={`${buttonClass} hover:bg-white/[0.08] hover:text-white`}
        >
          <Minus size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          aria-label={hideToTrayLabel}
          onClick={run(windowHide)}
          className={`${buttonClass} hover:bg-[#e5484d]/20 hover:text-[#ff7b7f]`}
        >
          <X size={16} aria-hidden="true" />
        </button>
      </div>
    </header>
  );
}
