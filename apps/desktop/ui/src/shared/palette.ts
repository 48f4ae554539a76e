// The page's two palettes. index.html applies the stored one before the first
// paint with the same rule; this module is the rule for the page's script.

export type Palette = "blue" | "pink";

export const paletteStorageKey = "tx-brand";

export function normalisePalette(value: unknown): Palette {
  return value === "pink" ? "pink" : "blue";
}

export function readStoredPalette(): Palette {
  try {
    return normalisePalette(window.localStorage.getItem(paletteStorageKey));
  } catch {
    return "blue";
  }
}

export function applyPalette(palette: Palette): void {
  document.documentElement.setAttribute("data-brand", palette);
}

export function storePalette(palette: Palette): void {
  try {
    window.localStorage.setItem(paletteStorageKey, palette);
  } catch {
    // The palette still changes for this page load.
  }
}
