import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { applyPalette, readStoredPalette } from "./shared/palette";
import { followTokenInFragment } from "./shared/transport";
import { AppShell } from "./shell/AppShell";

applyPalette(readStoredPalette());
followTokenInFragment();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
);
