import { windowStartDragging, windowToggleMaximize } from "../shared/commands";

// Elements carrying this attribute move the frameless window: a press of the
// left button starts a drag, a double click maximises or restores. Only the
// element itself counts, not its children, so buttons inside stay buttons.
export const dragRegionAttribute = "data-tarvex-drag-region";

export const dragRegionProps = { [dragRegionAttribute]: "" } as Record<string, string>;

export function installDragRegion(): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute(dragRegionAttribute)) return;
    event.preventDefault();
    const call = event.detail === 2 ? windowToggleMaximize : windowStartDragging;
    if (event.detail <= 2) call().catch(() => {});
  };
  document.addEventListener("mousedown", onMouseDown);
  return () => document.removeEventListener("mousedown", onMouseDown);
}
