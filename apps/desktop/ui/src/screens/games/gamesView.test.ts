import { describe, expect, it } from "vitest";
import type { Group, ProcessStatus } from "../../shared/types";
import {
  activationNote,
  activePresetLine,
  exeShown,
  lastCheckPhrase,
  libraryCooldownLeft,
  processCardText,
  refreshButtonText,
  rowTitleId,
  sourceBadge,
} from "./gamesView";
import { games as gamesFixture, game } from "./testFixtures";
import { subtitle } from "./texts";

const ltr = (value: string) => `\u2066${value}\u2069`;

const now = 1_800_000_000.75;

describe("library cool-down and last-check phrase", () => {
  it.each([
    // seconds ago, cool-down left, button, phrase
    [30, 270, "بررسی دوباره تا ۵ دقیقه دیگر", "آخرین بررسی: چند لحظه پیش"],
    [241, 59, "بررسی دوباره تا ۱ دقیقه دیگر", "آخرین بررسی: ۴ دقیقه پیش"],
    [299, 1, "بررسی دوباره تا ۱ دقیقه دیگر", "آخرین بررسی: ۴ دقیقه پیش"],
    [300, 0, "بررسی کتابخانه", "آخرین بررسی: ۵ دقیقه پیش"],
    [3 * 3600 + 5, 0, "بررسی کتابخانه", "آخرین بررسی: ۳ ساعت پیش"],
    [50 * 3600, 0, "بررسی کتابخانه", "آخرین بررسی: ۲ روز پیش"],
    // a scan stamped a little in the future counts as just now
    [-20, 300, "بررسی دوباره تا ۵ دقیقه دیگر", "آخرین بررسی: چند لحظه پیش"],
  ])("%s s ago: %s s left", (ago, left, button, phrase) => {
    const scannedAt = Math.floor(now) - ago;
    expect(libraryCooldownLeft(scannedAt, now)).toBe(left);
    expect(refreshButtonText(libraryCooldownLeft(scannedAt, now))).toBe(button);
    expect(lastCheckPhrase(scannedAt, now)).toBe(phrase);
  });

  it.each([null, undefined, Number.NaN, Number.POSITIVE_INFINITY])("scannedAt %s: never checked, no cool-down", (scannedAt) => {
    expect(libraryCooldownLeft(scannedAt, now)).toBe(0);
    expect(refreshButtonText(0)).toBe("بررسی کتابخانه");
    expect(lastCheckPhrase(scannedAt, now)).toBe("هنوز کتابخانه‌ای بررسی نشده");
  });

  it("whole seconds of both times count, not their fractions", () => {
    expect(libraryCooldownLeft(1000.9, 1300.1)).toBe(0);
    expect(libraryCooldownLeft(1000.1, 1299.9)).toBe(1);
  });
});

const tuned: ProcessStatus = {
  game: "steam:730",
  exe: "cs2.exe",
  priority: "high",
  network: "aggressive",
  adapter: "0001",
  state: "tuned",
  pid: 812,
  reason: null,
  restored: null,
  alreadyReverted: false,
};

describe("processCardText", () => {
  it.each<[string, Partial<ProcessStatus>, ReturnType<typeof processCardText>]>([
    [
      "tuned with every part",
      {},
      { title: `در حال اعمال روی ${ltr("cs2.exe")}`, detail: "اولویت بالا · پروفایل شبکه تهاجمی · آداپتور شبکه · شناسه ۸۱۲", reason: null },
    ],
    [
      "tuned without network, adapter and pid",
      { priority: "above_normal", network: null, adapter: "", pid: null },
      { title: `در حال اعمال روی ${ltr("cs2.exe")}`, detail: "اولویت بالاتر از معمول", reason: null },
    ],
    ["tuned with unknown words", { priority: "turbo", network: "custom", adapter: null, pid: null }, {
      title: `در حال اعمال روی ${ltr("cs2.exe")}`,
      detail: "اولویت turbo · پروفایل شبکه custom",
      reason: null,
    }],
    ["tuned with no priority", { priority: null, network: null, adapter: null, pid: null }, {
      title: `در حال اعمال روی ${ltr("cs2.exe")}`,
      detail: "اولویت ",
      reason: null,
    }],
    [
      "failed with a reason",
      { state: "failed", reason: "OpenProcess failed for pid 812: access denied" },
      { title: `اعمال روی ${ltr("cs2.exe")} انجام نشد`, detail: null, reason: "OpenProcess failed for pid 812: access denied" },
    ],
    ["failed without a reason", { state: "failed", reason: "" }, { title: `اعمال روی ${ltr("cs2.exe")} انجام نشد`, detail: null, reason: null }],
    [
      "waiting",
      { state: "waiting", pid: null },
      { title: `در انتظار اجرای ${ltr("cs2.exe")}`, detail: "به محض اجرای بازی، اولویت و پروفایل شبکه اعمال می‌شود.", reason: null },
    ],
    ["no exe", { exe: null, state: null }, null],
    ["empty exe", { exe: "" }, null],
  ])("%s", (_, change, card) => {
    expect(processCardText({ ...tuned, ...change })).toEqual(card);
  });

  it("no status gives no card", () => {
    expect(processCardText(null)).toBeNull();
  });

  // A name that begins with Persian letters would take the title's direction
  // and draw as "exe.بازی"; isolated left to right it reads as in the row.
  it.each([
    ["tuned", "در حال اعمال روی \u2066بازی.exe\u2069"],
    ["failed", "اعمال روی \u2066بازی.exe\u2069 انجام نشد"],
    ["waiting", "در انتظار اجرای \u2066بازی.exe\u2069"],
  ])("the %s title isolates a Persian executable left to right", (state, title) => {
    expect(processCardText({ ...tuned, state, exe: "بازی.exe" })?.title).toBe(title);
  });
});

describe("row texts", () => {
  it.each([
    ["C:\\Games\\Foo\\Foo.exe", "Foo.exe"],
    ["/opt/games/bar.exe", "bar.exe"],
    ["  D:\\x\\y.exe  ", "y.exe"],
    ["C:\\Games\\", "C:\\Games\\"],
    ["", "—"],
    ["   ", "—"],
    [null, "—"],
  ])("executable %j shows %j", (exe, shown) => {
    expect(exeShown(exe)).toBe(shown);
  });

  it.each([
    ["steam", "Steam"],
    ["epic", "Epic Games"],
    ["standalone", "نصب مستقل"],
    ["user", "افزودهٔ شما"],
    ["gog", "gog"],
  ])("source %s badge %s", (source, badge) => {
    expect(sourceBadge(source)).toBe(badge);
  });

  it.each([
    ["steam:730", "game-steam-730-title"],
    ["user:00ff00ff00ff00ff", "game-user-00ff00ff00ff00ff-title"],
    ["epic:Fortnite Game:x/y", "game-epic-Fortnite-Game-x-y-title"],
    ["local:overwatch-2", "game-local-overwatch-2-title"],
  ])("row title id of %s", (id, expected) => {
    expect(rowTitleId(id)).toBe(expected);
  });

  it("active preset line names the game, or its id when it left the library, with the group count", () => {
    const status = gamesFixture([game({ id: "steam:730", name: "Counter-Strike 2" })], {
      active: { game: "steam:730", groups: ["game_mode", "power", "network"] },
    });
    expect(activePresetLine(status)).toBe("پریست «\u2068Counter-Strike 2\u2069» فعال است — ۳ گروه");
    expect(activePresetLine({ ...status, active: { game: "user:gone", groups: [] } })).toBe("پریست «\u2068user:gone\u2069» فعال است");
    expect(activePresetLine({ ...status, active: null })).toBeNull();
  });

  // Bare, a name that begins with digits draws as «Days to Die 7».
  it.each([
    ["7 Days to Die", "پریست «\u20687 Days to Die\u2069» فعال است — ۱ گروه"],
    ["بازی ۲", "پریست «\u2068بازی ۲\u2069» فعال است — ۱ گروه"],
  ])("active preset line isolates the name %s", (name, line) => {
    const status = gamesFixture([game({ id: "user:00000000000000d7", name })], {
      active: { game: "user:00000000000000d7", groups: ["power"] },
    });
    expect(activePresetLine(status)).toBe(line);
  });

  // Bare, the comma joins the two names into one run that reads "Epic" first.
  it("the subtitle isolates both launcher names", () => {
    expect(subtitle.startsWith("بازی‌های \u2068Steam\u2069، \u2068Epic\u2069 و نصب‌های مستقل")).toBe(true);
  });
});

describe("activationNote", () => {
  const row = (id: string, locked: boolean, reason: string | null): Group => ({
    id,
    on: false,
    locked,
    needs_admin: locked,
    reason,
    tweaks: [],
    recommended: false,
    preset: null,
  });
  it.each([
    ["the first locked group's reason", ["game_mode", "services", "debloat"], "نیاز به دسترسی مدیر"],
    ["a locked group without a reason", ["bios_tuner"], "همهٔ گروه‌های این بازی از قبل روشن است"],
    ["no locked group", ["game_mode"], "همهٔ گروه‌های این بازی از قبل روشن است"],
    ["no dashboard row", ["unknown"], "همهٔ گروه‌های این بازی از قبل روشن است"],
  ])("%s", (_, groups, note) => {
    const dashboard = [
      row("game_mode", false, null),
      row("services", true, "نیاز به دسترسی مدیر"),
      row("debloat", true, "دیگر"),
      row("bios_tuner", true, null),
    ];
    expect(activationNote(groups, dashboard)).toBe(note);
  });
});
