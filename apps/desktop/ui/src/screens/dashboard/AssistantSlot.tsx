import { Sparkles } from "lucide-react";
import type { ReplaceStatus } from "../../shell/screenProps";
import { assistantTitle } from "./texts";

// Keeps the assistant panel's place in the side column until its module is
// plugged in here; it is given the way to replace the shell's status.
export function AssistantSlot(_: { onStatus: ReplaceStatus }) {
  return (
    <section className="tx-row flex items-center gap-3 p-4" aria-labelledby="assistant-label" data-testid="assistant-pending">
      <Sparkles size={20} aria-hidden="true" className="shrink-0 text-[var(--color-primary)]" />
      <h3 id="assistant-label" className="truncate text-[14px] font-semibold text-white">
        {assistantTitle}
      </h3>
    </section>
  );
}
