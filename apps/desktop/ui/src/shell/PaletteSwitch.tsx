import { Palette as PaletteIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { applyPalette, readStoredPalette, storePalette, type Palette } from "../shared/palette";
import { paletteNextTag, paletteSwitchLabel, paletteText } from "./texts";

export function PaletteSwitch() {
  const [palette, setPalette] = useState<Palette>("blue");

  useEffect(() => {
    const stored = readStoredPalette();
    setPalette(stored);
    applyPalette(stored);
  }, []);

  const flip = () => {
    const next: Palette = palette === "pink" ? "blue" : "pink";
    setPalette(next);
    applyPalette(next);
    storePalette(next);
  };

  return (
    <button
      type="button"
      onClick={flip}
      aria-label={paletteSwitchLabel[palette]}
      title={paletteText}
      data-testid="palette-switch"
      className="flex min-h-8 w-full items-center justify-between gap-2 rounded-xl px-2.5 text-[12px] text-[var(--color-muted)] transition-colors hover:bg-white/[0.05] hover:text-white"
    >
      <span className="flex items-center gap-2">
        <PaletteIcon size={14} className="text-[var(--color-primary)]" aria-hidden="true" />
        {paletteText}
      </span>
      <span className="rounded-full bg-white/[0.06] px-2 py-0.5 text-[10px] text-[var(--color-nav)]">
        {paletteNextTag[palette]}
      </span>
    </button>
  );
}
