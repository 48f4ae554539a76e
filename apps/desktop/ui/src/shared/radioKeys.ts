import type { KeyboardEvent } from "react";

// The option a key moves a radio group's choice to, or null for any other key.
// Down and Up step forwards and backwards; Left and Right follow the reading
// direction (in a right-to-left page Left is forwards); Home and End jump to
// the ends; the steps wrap around.
export function radioKeyTarget(key: string, index: number, count: number, rtl: boolean): number | null {
  if (count <= 0) return null;
  const step = (by: number) => (((index + by) % count) + count) % count;
  switch (key) {
    case "ArrowDown":
      return step(1);
    case "ArrowUp":
      return step(-1);
    case "ArrowLeft":
      return step(rtl ? 1 : -1);
    case "ArrowRight":
      return step(rtl ? -1 : 1);
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

// One tab stop for the group: the chosen option, or the first when none is.
export function radioTabIndex(index: number, selectedIndex: number): 0 | -1 {
  return index === (selectedIndex >= 0 ? selectedIndex : 0) ? 0 : -1;
}

// The key handler of option `index`: moves the focus to the option the key
// names and chooses it, as a radio group does.
export function onRadioKey(event: KeyboardEvent<HTMLElement>, index: number, count: number, choose: (to: number) => void) {
  const rtl = getComputedStyle(event.currentTarget).direction === "rtl";
  const to = radioKeyTarget(event.key, index, count, rtl);
  if (to === null) return;
  event.preventDefault();
  const group = event.currentTarget.closest('[role="radiogroup"]');
  const options = group ? Array.from(group.querySelectorAll<HTMLElement>('[role="radio"]')) : [];
  options[to]?.focus();
  if (to !== index) choose(to);
}
