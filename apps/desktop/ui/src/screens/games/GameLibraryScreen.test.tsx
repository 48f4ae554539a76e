// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as commands from "../../shared/commands";
import type { GamesStatus, ProcessStatus } from "../../shared/types";
import { status as dashboard, group } from "../dashboard/testFixtures";
import { GameLibraryScreen } from "./GameLibraryScreen";
import { game, games } from "./testFixtures";

vi.mock("../../shared/commands");
const mocked = vi.mocked(commands);

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;

const idle: ProcessStatus = {
  game: null,
  exe: null,
  priority: null,
  network: null,
  adapter: null,
  state: null,
  pid: null,
  reason: null,
  restored: null,
  alreadyReverted: false,
};
const library = games([game(), game({ id: "user:0123456789abcdef", name: "Foo", source: "user", allowedGroups: [] })]);
const activeLibrary: GamesStatus = { ...library, active: { game: "steam:730", groups: ["game_mode", "power"] } };

beforeEach(() => {
  vi.useFakeTimers();
  vi.resetAllMocks();
  mocked.gamesStatus.mockResolvedValue(library);
  mocked.gameAutoGet.mockResolvedValue(false);
  mocked.processStatus.mockResolvedValue(idle);
  mocked.dashboardStatus.mockResolvedValue(dashboard([group()]));
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
});

const settle = async () => {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
};

async function show() {
  act(() =>
    root.render(<GameLibraryScreen status={dashboard([group({ id: "game_mode", locked: true, reason: "قفل" })])} onStatus={() => {}} onBack={() => {}} />),
  );
  await settle();
}

const $ = <T extends Element = HTMLElement>(selector: string) => host.querySelector<T>(selector);
const click = async (selector: string) => {
  act(() => $<HTMLButtonElement>(selector)!.click());
  await settle();
};

describe("GameLibraryScreen", () => {
  it("a double click on activate sends one command", async () => {
    let answer!: (s: GamesStatus) => void;
    mocked.gameActivate.mockReturnValue(new Promise((ok) => (answer = ok)));
    await show();
    const button = $<HTMLButtonElement>('[data-game="steam:730"] [data-game-activate]')!;
    act(() => {
      button.click();
      button.click();
    });
    await act(async () => answer(activeLibrary));
    await settle();
    expect(mocked.gameActivate).toHaveBeenCalledTimes(1);
    expect($('[data-active-preset="steam:730"]')).not.toBeNull();
  });

  it("polls the process every 5 s while a preset is active and stops once it is not", async () => {
    mocked.gamesStatus.mockResolvedValue(activeLibrary);
    mocked.processStatus.mockResolvedValue({ ...idle, game: "steam:730", exe: "cs2.exe", state: "tuned", priority: "high", pid: 812 });
    await show();
    expect(mocked.processStatus).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(10_000));
    expect(mocked.processStatus).toHaveBeenCalledTimes(3);
    expect($("[data-process-card]")!.textContent).toContain("شناسه ۸۱۲");

    mocked.gameDeactivate.mockResolvedValue(library);
    mocked.gamesStatus.mockResolvedValue(library);
    await click("[data-active-stop]");
    const afterStop = mocked.processStatus.mock.calls.length;
    await act(async () => vi.advanceTimersByTimeAsync(10_000));
    expect(mocked.processStatus).toHaveBeenCalledTimes(afterStop);
    expect($("[data-active-preset]")).toBeNull();
  });

  it("reads the list again every 3 s while shown, so a boost the tick starts or ends appears without reopening", async () => {
    await show();
    expect(mocked.gamesStatus).toHaveBeenCalledTimes(1);
    mocked.gamesStatus.mockResolvedValue(activeLibrary);
    await act(async () => vi.advanceTimersByTimeAsync(3000));
    expect(mocked.gamesStatus).toHaveBeenCalledTimes(2);
    expect($('[data-active-preset="steam:730"]')).not.toBeNull();
    mocked.gamesStatus.mockResolvedValue(library);
    await act(async () => vi.advanceTimersByTimeAsync(3000));
    expect($("[data-active-preset]")).toBeNull();
    act(() => root.unmount());
    root = createRoot(host);
    await act(async () => vi.advanceTimersByTimeAsync(9000));
    expect(mocked.gamesStatus).toHaveBeenCalledTimes(3);
  });

  it("a read of the list that answers after an action began is dropped: the action's answer is newer", async () => {
    await show();
    let polled!: (s: GamesStatus) => void;
    mocked.gamesStatus.mockReturnValueOnce(new Promise((ok) => (polled = ok)));
    await act(async () => vi.advanceTimersByTimeAsync(3000));
    mocked.gameActivate.mockResolvedValue(activeLibrary);
    await click('[data-game="steam:730"] [data-game-activate]');
    expect($('[data-active-preset="steam:730"]')).not.toBeNull();
    await act(async () => polled(library));
    await settle();
    expect($('[data-active-preset="steam:730"]')).not.toBeNull();
  });

  it("the dashboard record read after a start reaches the shell also when the screen was left meanwhile", async () => {
    let activated!: (s: GamesStatus) => void;
    mocked.gameActivate.mockReturnValue(new Promise((ok) => (activated = ok)));
    const shown = dashboard([group({ id: "gpu", on: true, preset: { game: "steam:730", name: "CS2" } })]);
    mocked.dashboardStatus.mockResolvedValue(shown);
    const onStatus = vi.fn();
    act(() => root.render(<GameLibraryScreen status={dashboard([])} onStatus={onStatus} onBack={() => {}} />));
    await settle();
    await click('[data-game="steam:730"] [data-game-activate]');
    act(() => root.unmount());
    root = createRoot(host);
    await act(async () => activated(activeLibrary));
    await settle();
    expect(onStatus).toHaveBeenCalledWith(shown);
  });

  it("a stop whose end was not saved shows the answer and then the game as ended", async () => {
    mocked.gamesStatus.mockResolvedValueOnce(activeLibrary).mockResolvedValue(library);
    mocked.gameDeactivate.mockRejectedValue("پایان بوست در فایل ذخیره نشد: \u2068Access is denied\u2069");
    await show();
    expect($('[data-active-preset="steam:730"]')).not.toBeNull();
    await click("[data-active-stop]");
    expect($("[data-active-preset]")).toBeNull();
    expect(host.textContent).toContain("پایان بوست در فایل ذخیره نشد: \u2068Access is denied\u2069");
    expect(mocked.dashboardStatus).toHaveBeenCalled();
  });

  it("adds with a blank name as null, closes the form at once and shows a refusal after its fixed text", async () => {
    mocked.gameAddDialog.mockResolvedValueOnce("C:\\Games\\Foo\\Foo.EXE").mockResolvedValueOnce(null);
    mocked.gameAdd.mockRejectedValue("این بازی از قبل در فهرست است.");
    await show();
    await click("[data-add-open]");
    expect($("[data-add-submit]")!.hasAttribute("disabled")).toBe(true);
    await click("[data-add-pick]");
    await click("[data-add-pick]");
    expect($("[data-add-picked]")!.textContent).toBe("Foo.EXE");
    const name = $<HTMLInputElement>("[data-add-name]")!;
    act(() => {
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      set.call(name, "   ");
      name.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click("[data-add-submit]");
    expect(mocked.gameAdd).toHaveBeenCalledWith("C:\\Games\\Foo\\Foo.EXE", null, "competitive_fps");
    expect($("[data-add-game]")!.getAttribute("data-add-game")).toBe("closed");
    expect($("[data-add-error]")!.textContent).toBe("افزودن بازی ممکن نشد. این بازی از قبل در فهرست است.");
  });

  it("only the user game can be removed, and one without allowed groups names the locked group's reason", async () => {
    await show();
    expect($('[data-game="steam:730"] [data-remove-game]')).toBeNull();
    expect($('[data-game="user:0123456789abcdef"] [data-remove-game]')).not.toBeNull();
    const user = $('[data-game="user:0123456789abcdef"]')!;
    expect(user.querySelector("[data-game-activate]")!.hasAttribute("disabled")).toBe(true);
    expect(user.querySelector("[data-game-note]")!.textContent).toBe("قفل");
  });

  // No library, no genre: an enabled add button would do nothing at all.
  it("after a failed load a picked file leaves the add button disabled, under the load error", async () => {
    mocked.gamesStatus.mockRejectedValue("engine down");
    mocked.gameAddDialog.mockResolvedValue("C:\\Games\\Foo\\Foo.exe");
    await show();
    await click("[data-add-open]");
    await click("[data-add-pick]");
    expect($("[data-add-picked]")!.getAttribute("data-add-picked")).toBe("true");
    expect($<HTMLSelectElement>("[data-add-genre]")!.disabled).toBe(true);
    expect($("[data-add-submit]")!.hasAttribute("disabled")).toBe(true);
    await click("[data-add-submit]");
    expect(mocked.gameAdd).not.toHaveBeenCalled();
    expect($("[data-games-error]")!.textContent).toBe("کتابخانه خوانده نشد؛ یک‌بار دیگر تلاش کنید.");
  });

  it("a failed load shows the fixed text and ends loading", async () => {
    mocked.gamesStatus.mockRejectedValue("engine down");
    await show();
    expect($("[data-games-error]")!.textContent).toBe("کتابخانه خوانده نشد؛ یک‌بار دیگر تلاش کنید.");
    expect($("[data-games-loading]")).toBeNull();
    expect($("[data-games-empty]")).not.toBeNull();
  });
});
