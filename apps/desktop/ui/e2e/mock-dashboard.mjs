// The mock back end's model of the dashboard commands: group switches, the
// switched-off tweaks, the timer, power-plan and apps choices and the
// elevation request, answered as the program answers them (a whole
// DashboardStatus after each change).

export const groupIds = [
  "timer", "islc", "game_mode", "power", "network", "storage", "gpu",
  "adapter", "peripheral", "services", "bios_tuner", "debloat", "apps",
];
const adminGroups = new Set(["islc", "power", "network", "storage", "gpu", "adapter", "services", "bios_tuner", "debloat"]);
const adminReason = "نیاز به اجرای با دسترسی مدیر";

const tweak = (title, key, extra = {}) => ({
  title,
  effect: extra.effect ?? "مقدار ویندوز را برای بازی تنظیم می‌کند",
  impact: extra.impact ?? "moderate",
  key,
  on: true,
  available: extra.note === undefined,
  note: extra.note ?? null,
  category: extra.category ?? "general",
  category_label: extra.label ?? "عمومی",
});

const tweaksOf = {
  timer: [tweak("درخواست دقت تایمر", null, { impact: "safe", category: "timer", label: "تایمر" })],
  islc: [tweak("پاک‌کردن فهرست استندبای", null, { category: "memory", label: "حافظه" })],
  game_mode: [
    tweak("حالت بازی خودکار", "hkcu|software\\microsoft\\gamebar|autogamemodeenabled", { impact: "safe", category: "game_mode", label: "حالت بازی" }),
    tweak("حالت بازی", "hkcu|software\\microsoft\\gamebar|allowautogamemode", { impact: "safe", category: "game_mode", label: "حالت بازی" }),
    tweak("ضبط پس‌زمینه", "hkcu|system\\gameconfigstore|gamedvr_enabled", { category: "capture", label: "ضبط" }),
    tweak("ضبط بازی", "hkcu|software\\microsoft\\windows\\currentversion\\gamedvr|appcaptureenabled", { category: "capture", label: "ضبط" }),
    tweak("اعلان‌های پاپ‌آپ", "hkcu|software\\microsoft\\gamebar|showstartuppanel", { category: "capture", label: "ضبط" }),
  ],
  power: [
    tweak("تعلیق انتخابی USB", "hklm|system\\currentcontrolset\\services\\usb|disableselectivesuspend"),
    tweak("خاموشی دیسک", "hklm|system\\currentcontrolset\\control\\power|hibernateenabled"),
  ],
  network: [
    tweak("محدودسازی شبکه", "hklm|software\\microsoft\\windows nt\\currentversion\\multimedia\\systemprofile|networkthrottlingindex"),
    tweak("پاسخ سیستم", "hklm|software\\microsoft\\windows nt\\currentversion\\multimedia\\systemprofile|systemresponsiveness"),
    tweak("تأخیر کارت Intel", "hklm|system\\currentcontrolset\\services\\intel|latency", { note: "کارت شبکهٔ Intel روی این سیستم نیست" }),
  ],
  storage: [
    tweak("زمان دسترسی", "hklm|system\\currentcontrolset\\control\\filesystem|ntfsdisablelastaccessupdate"),
    tweak("نام‌های کوتاه", "hklm|system\\currentcontrolset\\control\\filesystem|ntfsdisable8dot3namecreation"),
  ],
  gpu: [
    tweak("زمان‌بندی سخت‌افزاری", "hklm|system\\currentcontrolset\\control\\graphicsdrivers|hwschmode"),
    tweak("Game DVR", "hklm|software\\policies\\microsoft\\windows\\gamedvr|allowgamedvr"),
    tweak("کلید NVIDIA", "hklm|software\\nvidia|tweak", { note: "کارت گرافیک NVIDIA روی این سیستم نیست" }),
  ],
  adapter: [
    tweak("تعدیل وقفه‌ها", "hklm|system\\currentcontrolset\\control\\class|interruptmoderation"),
    tweak("صرفه‌جویی انرژی", "hklm|system\\currentcontrolset\\control\\class|eee"),
  ],
  peripheral: [
    tweak("شتاب اشاره‌گر", "hkcu|control panel\\mouse|mousespeed", { impact: "safe" }),
    tweak("آستانهٔ اول ماوس", "hkcu|control panel\\mouse|mousethreshold1", { impact: "safe" }),
    tweak("آستانهٔ دوم ماوس", "hkcu|control panel\\mouse|mousethreshold2", { impact: "safe" }),
    tweak("تکرار کلید", "hkcu|control panel\\keyboard|keyboarddelay", { impact: "safe" }),
  ],
  services: [
    tweak("سرویس SysMain", "hklm|system\\currentcontrolset\\services\\sysmain|start"),
    tweak("سرویس جست‌وجو", "hklm|system\\currentcontrolset\\services\\wsearch|start"),
  ],
  bios_tuner: [
    tweak("اولویت پردازش", "hklm|system\\currentcontrolset\\control\\prioritycontrol|win32priorityseparation"),
    tweak("هسته در حافظه", "hklm|system\\currentcontrolset\\control\\session manager\\memory management|disablepagingexecutive", { impact: "risky" }),
  ],
  debloat: [
    tweak("سطح تلمتری", "hklm|software\\policies\\microsoft\\windows\\datacollection|allowtelemetry", { impact: "risky", category: "telemetry", label: "تلمتری" }),
    tweak("شناسهٔ تبلیغاتی", "hklm|software\\policies\\microsoft\\windows\\advertisinginfo|disabledbyid", { impact: "risky", category: "telemetry", label: "تلمتری" }),
    tweak("گزارش خطا", "hklm|software\\microsoft\\windows\\windows error reporting|disabled", { impact: "risky", category: "reports", label: "گزارش‌ها" }),
    tweak("کارهای زمان‌بندی‌شده", null, { category: "reports", label: "گزارش‌ها" }),
  ],
  apps: [
    tweak("شتاب سخت‌افزاری Discord", "hkcu|software\\discord|hardwareacceleration", { impact: "safe", category: "apps", label: "برنامه‌ها" }),
    tweak("شتاب سخت‌افزاری Steam", "hkcu|software\\valve\\steam|gpuaccelwebviewsv3", { impact: "safe", category: "apps", label: "برنامه‌ها" }),
  ],
};

const timerOptions = [
  { key: "default", title: "پیش‌فرض ویندوز", effect: "هیچ درخواستی به ویندوز نمی‌فرستد" },
  { key: "1ms", title: "۱٫۰ میلی‌ثانیه", effect: "دقیق‌تر از پیش‌فرض، کم‌هزینه برای لپ‌تاپ" },
  { key: "0.5ms", title: "۰٫۵ میلی‌ثانیه", effect: "بیشترین دقت؛ مصرف باتری کمی بالاتر" },
];

const knownApps = [
  { id: "discord", label: "Discord", setting: "hardware acceleration", installed: true },
  { id: "chrome", label: "Google Chrome", setting: "hardware acceleration", installed: true },
  { id: "edge", label: "Microsoft Edge", setting: "hardware acceleration", installed: true },
  { id: "brave", label: "Brave", setting: "hardware acceleration", installed: false },
  { id: "firefox", label: "Mozilla Firefox", setting: "hardware acceleration", installed: false },
  { id: "steam", label: "Steam", setting: "hardware acceleration in its web views", installed: true },
];

export const powerSchemes = [
  { guid: "381b4222-f694-41f0-9685-ff5bb260df2e", name: "Balanced", own: false },
  { guid: "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", name: "High performance", own: false },
  { guid: "5c1c0a5e-7a2b-4c1e-9b7a-3f2d0e6a9b11", name: "Tarvex Desktop", own: true },
  { guid: "0d3f6b1c-2e4a-4b8d-9c7e-1a2b3c4d5e6f", name: "", own: false },
];

export function initialDashboard() {
  return {
    prefs: Object.fromEntries(groupIds.map((id) => [id, false])),
    tweaksOff: {},
    timer: "0.5ms",
    activeScheme: powerSchemes[0].guid,
    storedScheme: null,
    apps: null,
    // Groups whose apply reports failure, and the restore-point warning a
    // switch-on answers with.
    failing: [],
    restoreWarning: null,
  };
}

export function dashboardRecord(state, failed = []) {
  const d = state.dashboard;
  const elevated = state.elevated;
  const selection = d.apps ?? knownApps.map((a) => a.id);
  const plans = powerSchemes.map((p) => ({ ...p, active: p.guid === d.activeScheme }));
  plans.sort((a, b) => Number(b.active) - Number(a.active));
  return {
    elevated,
    groups: groupIds.map((id) => {
      const needsAdmin = adminGroups.has(id) && !elevated;
      const didFail = failed.includes(id);
      const locked = needsAdmin || didFail;
      const off = new Set(d.tweaksOff[id] ?? []);
      return {
        id,
        on: locked ? false : d.prefs[id],
        locked,
        needs_admin: needsAdmin,
        reason: needsAdmin ? adminReason : didFail ? (id === "timer" ? "تایمر اعمال نشد" : "اعمال نشد") : null,
        tweaks: tweaksOf[id].map((t) => ({ ...t, on: t.key === null || !off.has(t.key) })),
        recommended: id === "game_mode" || id === "timer",
        preset: null,
      };
    }),
    system: {
      lines: [
        { label: "پردازنده", value: "AMD Ryzen 7 5800X (۸ هسته)" },
        { label: "حافظه", value: "۳۲ گیگابایت" },
        { label: "کارت گرافیک", value: "AMD Radeon RX 6800" },
        { label: "ویندوز", value: "Windows 11 Pro 23H2" },
      ],
      recommendations: [
        { id: "timer", group: "timer", title: "دقت تایمر", reason: "پردازندهٔ رومیزی؛ دقت بالاتر هزینه‌ای ندارد", recommended: true },
        { id: "power", group: "power", title: "طرح برق", reason: "این دستگاه باتری ندارد", recommended: false },
      ],
      recommendedGroups: ["timer", "game_mode"],
      unknown: false,
    },
    restore_warning: null,
    timer: d.timer,
    timer_options: timerOptions,
    apps_selection: selection,
    apps_known: knownApps.map((a) => ({ ...a, selected: selection.includes(a.id) })),
    power_plans: plans,
    power_plan: d.activeScheme,
  };
}

const boolArg = (args, key, name) => {
  if (!(key in args)) throw `invalid args \`${key}\` for command \`${name}\`: command ${name} missing required key ${key}`;
  if (typeof args[key] !== "boolean") throw `invalid args \`${key}\` for command \`${name}\`: invalid type: expected a boolean`;
  return args[key];
};
const stringArg = (args, key, name) => {
  if (!(key in args)) throw `invalid args \`${key}\` for command \`${name}\`: command ${name} missing required key ${key}`;
  if (typeof args[key] !== "string") throw `invalid args \`${key}\` for command \`${name}\`: invalid type: expected a string`;
  return args[key];
};
const listArg = (args, key, name) => {
  if (!Array.isArray(args[key]) || !args[key].every((v) => typeof v === "string"))
    throw `invalid args \`${key}\` for command \`${name}\`: invalid type: expected a sequence of strings`;
  return args[key];
};

export function dashboardAnswers(state) {
  const d = () => state.dashboard;
  const setGroups = (ids, on) => {
    const failures = [];
    for (const id of ids) {
      if (on && d().failing.includes(id)) failures.push(id);
      else d().prefs[id] = on;
    }
    return failures;
  };
  const withWarning = (record, on) => ({ ...record, restore_warning: on ? d().restoreWarning : null });
  return {
    boost_set: (args) => {
      const on = boolArg(args, "on", "boost_set");
      const ids = groupIds.filter((id) => state.elevated || !adminGroups.has(id));
      return withWarning(dashboardRecord(state, setGroups(ids, on)), on);
    },
    group_set: (args) => {
      const id = stringArg(args, "id", "group_set");
      const on = boolArg(args, "on", "group_set");
      if (!groupIds.includes(id)) return dashboardRecord(state);
      return withWarning(dashboardRecord(state, setGroups([id], on)), on);
    },
    tweak_set: (args) => {
      const group = stringArg(args, "group", "tweak_set");
      const key = stringArg(args, "key", "tweak_set");
      const on = boolArg(args, "on", "tweak_set");
      if (!groupIds.includes(group)) throw `unknown group: ${group}`;
      const keys = new Set(d().tweaksOff[group] ?? []);
      if (on) keys.delete(key);
      else keys.add(key);
      if (keys.size === 0) delete d().tweaksOff[group];
      else d().tweaksOff[group] = [...keys].sort();
      return dashboardRecord(state);
    },
    timer_set: (args) => {
      const choice = stringArg(args, "choice", "timer_set");
      if (!timerOptions.some((o) => o.key === choice)) throw `unknown timer choice: ${choice}`;
      d().timer = choice;
      return dashboardRecord(state);
    },
    power_plan_set: (args) => {
      const guid = stringArg(args, "guid", "power_plan_set").trim();
      if (!/^[0-9a-fA-F-]{36}$/.test(guid)) throw `not a power plan GUID: ${guid}`;
      d().storedScheme = guid;
      if (d().prefs.power && state.elevated && powerSchemes.some((p) => p.guid === guid)) d().activeScheme = guid;
      return dashboardRecord(state);
    },
    apps_select: (args) => {
      const selected = listArg(args, "selected", "apps_select");
      d().apps = selected.filter((id) => knownApps.some((a) => a.id === id));
      return dashboardRecord(state);
    },
    elevate: (args) => {
      listArg(args, "requested", "elevate");
      if (state.elevated) throw "already elevated";
      throw "ShellExecuteW(runas) failed with code 5";
    },
  };
}
