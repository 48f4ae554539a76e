// The mock back end's model of the cleaning commands: the paused services and
// the last pause or restore, the groups held in the snapshot store (a group
// switched on is held, switched off is not), the disk scan and clean over the
// planted tree, and the activity feed built from all of it.
import { walkCleanTree } from "./clean-tree.mjs";

const groupOrder = [
  "timer", "islc", "game_mode", "power", "network", "storage", "gpu",
  "adapter", "peripheral", "services", "bios_tuner", "debloat", "apps",
];
const tracked = new Set(groupOrder.filter((id) => id !== "timer" && id !== "islc"));
const labels = { idle: "Nothing to do", cleaned: "Services stopped", restored: "Services restored", failed: "Could not finish" };

const targetTexts = {
  "user-temp": {
    title: "فایل‌های موقت این حساب",
    note: "فایل‌هایی که برنامه‌ها در پوشهٔ Temp ساخته‌اند و پس از بسته شدنشان لازم نیستند.",
  },
  "local-temp": {
    title: "پوشهٔ Temp محلی",
    note: "همان پوشهٔ موقت از مسیر LocalAppData؛ اگر با مورد بالا یکی باشد، یک‌بار حساب می‌شود.",
  },
  "update-cache": {
    title: "دانلودهای به‌روزرسانی ویندوز",
    note: "فایل‌های نصب‌شدهٔ به‌روزرسانی؛ ویندوز هر چه لازم داشته باشد دوباره دانلود می‌کند.",
  },
  "thumbnail-cache": {
    title: "پیش‌نمایش تصاویر",
    note: "تصاویر بندانگشتی پوشه‌ها؛ با نخستین باز شدن پوشه دوباره ساخته می‌شوند.",
  },
  "icon-cache": {
    title: "حافظهٔ نهان آیکون‌ها",
    note: "آیکون‌های پوشه‌ها و برنامه‌ها؛ Explorer بعد از بازسازی، خودش آنها را می‌سازد.",
  },
  "crash-dumps": {
    title: "فایل‌های خطا (dump)",
    note: "تصویر حافظهٔ برنامه‌هایی که از کار افتاده‌اند؛ فقط برای عیب‌یابی به کار می‌آید.",
  },
  "error-reports": {
    title: "گزارش‌های خطای ویندوز",
    note: "بسته‌های گزارش خطا که Windows Error Reporting کنار گذاشته است.",
  },
  skipped: "برای پاک‌کردن این مورد دسترسی مدیر لازم است.",
};

export function initialCleaner() {
  return {
    // Services a boost left stopped, and the outcome in cleaner-last.json.
    stopped: [],
    last: null,
    // Held groups: id → Unix seconds of the capture, or null for none.
    held: {},
    lastDisk: null,
    // Paths whose removal fails, as a file held open would.
    lockedFiles: new Set(),
    // Extra feed items, as other state files would give them.
    extraFeed: [],
  };
}

const now = () => Math.floor(Date.now() / 1000);

export function cleanStatusRecord(state) {
  const c = state.cleaner;
  return {
    pending: c.stopped.length > 0,
    stopped: [...c.stopped],
    last: c.last && { state: c.last.state, label: labels[c.last.state], services: [...c.last.services], reason: c.last.reason, at: c.last.at },
    groups: groupOrder
      .filter((id) => id in c.held)
      .map((id) => ({ id, age_secs: c.held[id] === null ? null : Math.max(0, now() - c.held[id]) })),
    elevated: state.elevated,
  };
}

function activityFeed(state) {
  const c = state.cleaner;
  const items = [];
  const add = (kind, subject, rest) => items.push({
    id: subject ? `${kind}:${subject}` : kind,
    kind,
    subject,
    label: "",
    count: 0,
    bytes: 0,
    ...rest,
  });
  for (const id of groupOrder) {
    if (!(id in c.held)) continue;
    add("group", id, { state: "held", count: 2, at: c.held[id] ?? now(), precision: c.held[id] === null ? "file" : "second", source: "tweaks-snapshot.json" });
  }
  if (c.last && c.last.state !== "idle" && c.last.at !== 0)
    add("clean", "", { state: c.last.state, count: c.last.services.length, at: c.last.at, precision: "second", source: "cleaner-last.json" });
  if (c.lastDisk && c.lastDisk.at !== 0)
    add("disk", "", { state: "cleaned", count: c.lastDisk.removed_files, bytes: c.lastDisk.removed_bytes, at: c.lastDisk.at, precision: "second", source: "disk-clean-last.json" });
  items.push(...c.extraFeed);
  return items.sort((a, b) => b.at - a.at || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

// `answers` are the mock's other answers; group_set keeps its own record and
// only tells the snapshot store what it switched.
export function cleanerAnswers(state, answers, cleanDirs) {
  const baseGroupSet = answers.group_set;
  const walk = (remove) =>
    walkCleanTree(cleanDirs, { remove, elevated: state.elevated, failing: state.cleaner.lockedFiles, texts: targetTexts });
  return {
    group_set: (args) => {
      // The dashboard model checks the arguments and answers the record.
      const record = baseGroupSet(args);
      const { id, on } = args;
      const row = record.groups.find((g) => g.id === id);
      if (tracked.has(id) && row) {
        if (!on) delete state.cleaner.held[id];
        else if (!row.locked && !(id in state.cleaner.held)) state.cleaner.held[id] = now();
      }
      return record;
    },
    clean_status: () => cleanStatusRecord(state),
    clean_restore: () => {
      const c = state.cleaner;
      if (c.stopped.length > 0) {
        if (state.elevated) {
          c.last = { state: "restored", services: [...c.stopped], reason: null, at: now() };
          c.stopped = [];
        } else {
          c.last = { state: "failed", services: [], reason: "starting a service back needs administrator rights", at: now() };
        }
      }
      return cleanStatusRecord(state);
    },
    disk_scan: () => walk(false),
    disk_clean: () => {
      const report = walk(true);
      state.cleaner.lastDisk = report;
      return report;
    },
    activity_feed: () => activityFeed(state),
  };
}
