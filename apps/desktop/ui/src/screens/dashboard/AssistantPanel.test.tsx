// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as commands from "../../shared/commands";
import type { AssistantReply } from "../../shared/types";
import { AssistantPanel, configuredModel, messageDirection, sourceLine } from "./AssistantPanel";

vi.mock("../../shared/commands");
const mocked = vi.mocked(commands);
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("AssistantPanel", () => {
  it("is created closed, with the local status line and no body", () => {
    const out = renderToStaticMarkup(<AssistantPanel onStatus={() => {}} />);
    expect(out).toContain('aria-expanded="false"');
    expect(out).toContain("بدون کلید مدل — از دانش داخلی برنامه جواب می‌دهد");
    expect(out).toContain('id="assistant-label"');
    expect(out).not.toContain('data-testid="assistant-body"');
  });

  it("names the model only when the status says configured", () => {
    expect(configuredModel(null)).toBeNull();
    expect(configuredModel({ configured: false, model: "m", baseUrl: "u" })).toBeNull();
    expect(configuredModel({ configured: true, model: "gpt-4o-mini", baseUrl: "u" })).toBe("gpt-4o-mini");
  });

  it("source lines for the two sources and none for the panel's own messages", () => {
    expect(sourceLine("local")).toBe("از دانش داخلی تاروکس");
    expect(sourceLine("model")).toBe("از مدل تنظیم‌شده");
    expect(sourceLine(undefined)).toBeNull();
    expect(sourceLine("other")).toBeNull();
  });
});

describe("AssistantPanel conversation", () => {
  let host: HTMLDivElement;
  let root: Root;
  const reply = (message: string): AssistantReply => ({ message, actions: [], source: "local", notice: null });

  beforeEach(() => {
    vi.resetAllMocks();
    mocked.assistantStatus.mockResolvedValue({ configured: false, model: "", baseUrl: "" });
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    act(() => root.render(<AssistantPanel onStatus={() => {}} />));
    act(() => host.querySelector<HTMLButtonElement>('[data-testid="assistant-header"]')!.click());
  });

  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  const field = () => host.querySelector<HTMLInputElement>('[data-testid="assistant-question"]')!;
  const type = (text: string) =>
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field(), text);
      field().dispatchEvent(new Event("input", { bubbles: true }));
    });
  const texts = () => [...host.querySelectorAll<HTMLElement>('[data-testid="message-text"]')];

  it("each message takes the direction of its own first strong letter; a suggested question keeps the page's", async () => {
    mocked.assistantAsk.mockResolvedValueOnce(reply("TRIM stays on.")).mockResolvedValueOnce(reply("۳ از ۱۱ گروه روشن است."));
    type("how do I enable TRIM?");
    await act(async () => field().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    expect(texts().map((t) => [t.textContent, t.getAttribute("dir")])).toEqual([
      ["how do I enable TRIM?", "auto"],
      ["TRIM stays on.", "auto"],
    ]);
    expect(messageDirection({ role: "user", text: "RGB چه کاری می‌کند؟" })).toBe("rtl");
    expect(messageDirection({ role: "user", text: "RGB lights?" })).toBe("auto");
    expect(messageDirection({ role: "assistant", text: "RGB چه کاری می‌کند؟" })).toBe("auto");
  });

  it("the question field gets the focus back when the answer is shown", async () => {
    let answer!: (r: AssistantReply) => void;
    mocked.assistantAsk.mockReturnValue(new Promise((ok) => (answer = ok)));
    field().focus();
    type("چرا شبکه قفل است؟");
    // The browser takes the focus off the field as it is disabled.
    act(() => {
      field().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      field().blur();
    });
    expect(field().disabled).toBe(true);
    expect(document.activeElement).toBe(document.body);
    await act(async () => answer(reply("پاسخ")));
    expect(field().disabled).toBe(false);
    expect(document.activeElement).toBe(field());
  });

  it("a refused save says it was not saved and why, and keeps the form open with its fields", async () => {
    const reason = "changing the service address needs the key entered again";
    mocked.assistantConfigure.mockRejectedValueOnce(reason).mockRejectedValueOnce("");
    act(() => host.querySelector<HTMLButtonElement>('[data-testid="assistant-settings-toggle"]')!.click());
    const save = () => host.querySelector<HTMLButtonElement>('[data-testid="assistant-save"]')!;
    await act(async () => save().click());
    await act(async () => save().click());
    expect(texts().map((t) => t.innerHTML)).toEqual([`ذخیره تنظیمات انجام نشد: <bdi>${reason}</bdi>`, "ذخیره تنظیمات انجام نشد."]);
    expect(host.querySelector('[data-testid="assistant-settings"]')).not.toBeNull();
  });

  it("a forget the app could not do says the key was not removed, and the model stays named", async () => {
    act(() => root.unmount());
    mocked.assistantStatus.mockResolvedValue({ configured: true, model: "gpt-4o-mini", baseUrl: "https://api.example.com/v1" });
    mocked.assistantForget.mockRejectedValue("assistant.json could not be removed: Permission denied (os error 13)");
    root = createRoot(host);
    act(() => root.render(<AssistantPanel onStatus={() => {}} />));
    await act(async () => host.querySelector<HTMLButtonElement>('[data-testid="assistant-header"]')!.click());
    act(() => host.querySelector<HTMLButtonElement>('[data-testid="assistant-settings-toggle"]')!.click());
    const status = () => host.querySelector('[data-testid="assistant-status"]')!.textContent;
    expect(status()).toContain("gpt-4o-mini");
    await act(async () => host.querySelector<HTMLButtonElement>('[data-testid="assistant-forget"]')!.click());
    expect(mocked.assistantForget).toHaveBeenCalledTimes(1);
    expect(texts().map((t) => t.textContent)).toEqual(["حذف کلید انجام نشد."]);
    expect(status()).toContain("gpt-4o-mini");
    expect(host.querySelector('[data-testid="assistant-settings"]')).not.toBeNull();
  });

  it("focus the user moved elsewhere while the answer came stays there", async () => {
    let answer!: (r: AssistantReply) => void;
    mocked.assistantAsk.mockReturnValue(new Promise((ok) => (answer = ok)));
    type("چرا شبکه قفل است؟");
    act(() => field().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    const settings = host.querySelector<HTMLButtonElement>('[data-testid="assistant-settings-toggle"]')!;
    act(() => settings.focus());
    await act(async () => answer(reply("پاسخ")));
    expect(document.activeElement).toBe(settings);
  });
});
