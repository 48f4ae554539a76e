// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToggleSwitch, type ToggleSwitchProps } from "./ToggleSwitch";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;

beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

function show(props: ToggleSwitchProps) {
  act(() => root.render(<ToggleSwitch {...props} />));
  return host.querySelector<HTMLButtonElement>('[role="switch"]')!;
}

const knobStart = (button: HTMLButtonElement) =>
  (button.querySelector(".tx-switch-knob") as HTMLElement).style.insetInlineStart;

describe("ToggleSwitch", () => {
  it("asks for the opposite state and stays put until the owner passes it", () => {
    const onToggle = vi.fn();
    const button = show({ on: false, onToggle, labelledBy: "boost-label" });
    expect(button.getAttribute("aria-checked")).toBe("false");
    expect(button.getAttribute("aria-labelledby")).toBe("boost-label");
    act(() => button.click());
    expect(onToggle).toHaveBeenCalledWith(true);
    expect(button.getAttribute("aria-checked")).toBe("false");
    expect(knobStart(button)).toBe("4px");
  });

  it.each([
    ["md", false, "4px"],
    ["md", true, "24px"],
    ["lg", false, "4px"],
    ["lg", true, "32px"],
  ] as const)("size %s with on=%s puts the knob %s from the start edge", (size, on, start) => {
    const button = show({ on, onToggle: () => {}, size });
    expect(knobStart(button)).toBe(start);
    expect(button.getAttribute("aria-checked")).toBe(String(on));
  });

  it("sends nothing while disabled", () => {
    const onToggle = vi.fn();
    const button = show({ on: true, disabled: true, onToggle });
    act(() => button.click());
    expect(onToggle).not.toHaveBeenCalled();
    expect(button.disabled).toBe(true);
  });
});
