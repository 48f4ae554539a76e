// Canned records of the mock back end, shaped as the program answers them.

const groupIds = [
  "timer", "islc", "game_mode", "power", "network", "storage", "gpu",
  "adapter", "peripheral", "services", "bios_tuner", "debloat", "apps",
];
const adminGroups = new Set(["islc", "power", "network", "storage", "gpu", "adapter", "services", "bios_tuner", "debloat"]);

export function dashboardStatus({ elevated = false } = {}) {
  return {
    elevated,
    groups: groupIds.map((id) => {
      const needsAdmin = adminGroups.has(id) && !elevated;
      return {
        id,
        on: false,
        locked: needsAdmin,
        needs_admin: needsAdmin,
        reason: needsAdmin ? "نیاز به اجرای با دسترسی مدیر" : null,
        tweaks: [
          {
            title: `${id} tweak`,
            effect: "effect",
            impact: "safe",
            key: `${id}_one`,
            on: true,
            available: true,
            note: null,
            category: "general",
            category_label: "عمومی",
          },
        ],
        recommended: id === "game_mode",
      };
    }),
    system: {
      lines: [
        { label: "پردازنده", value: "AMD Ryzen 7 5800X" },
        { label: "حافظه", value: "۳۲ گیگابایت" },
      ],
      recommendations: [],
      recommendedGroups: ["game_mode"],
      unknown: false,
    },
    restore_warning: null,
    timer: "default",
    timer_options: [
      { key: "default", title: "پیش‌فرض", effect: "بدون تغییر" },
      { key: "1ms", title: "۱ میلی‌ثانیه", effect: "متعادل" },
      { key: "0.5ms", title: "۰٫۵ میلی‌ثانیه", effect: "کمترین تأخیر" },
    ],
    apps_selection: [],
    apps_known: [],
    power_plans: [],
    power_plan: "",
  };
}

export function rgbStatus(deviceCount) {
  const devices = [];
  for (let i = 0; i < deviceCount; i += 1) {
    devices.push({
      id: `ram:${i}`,
      name: `DIMM ${i}`,
      kind: "ram",
      state: "detect_only",
      transport: "smbios",
      source: "smbios",
      vendor_id: "",
      product_id: "",
      channels: [],
      firmware: "",
      frame_bytes: 0,
      reason: "no_user_smbus",
      probed: false,
      probe_error: "",
    });
  }
  return { devices, writes_proven: false };
}
