// Persian texts of the dashboard, its group rows and pickers.

export const header = {
  kicker: "داشبورد",
  title: "وضعیت این سیستم",
  lead: "هر گروه را جدا روشن کنید؛ با بستن برنامه همه‌چیز برمی‌گردد.",
  elevated: "دسترسی مدیر",
  notElevated: "بدون دسترسی مدیر",
  check: "بررسی وضعیت",
  checking: "در حال بررسی…",
};

export const elevation = {
  banner: (n: string) =>
    `${n} گروه فقط با دسترسی مدیر کار می‌کنند. ویندوز یک‌بار رمز مدیر را می‌پرسد، برنامه دوباره اجرا می‌شود و از آن به بعد این گروه‌ها در دسترس‌اند.`,
  relaunch: "اجرای دوباره با دسترسی مدیر",
  waiting: "در انتظار تأیید ویندوز…",
  // Followed by the error text, isolated: it may hold a path.
  failedLead: "راه‌اندازی دوباره ممکن نشد: ",
  groupRelaunch: "اجرا با دسترسی مدیر",
};

export const boost = {
  kicker: "وضعیت بهینه‌سازی",
  ofGroups: (n: string) => `از ${n} گروه روشن`,
  running: "در حال اجرا",
  off: "خاموش",
  timerChip: (resolution: string) => `تایمر ${resolution}`,
  noRestartChip: "بدون ری‌استارت",
  percentOn: "درصد روشن",
};

export const groupsSection = {
  heading: "گروه‌های بهینه‌سازی",
  list: "گروه‌ها",
};

export const startup = {
  heading: "اجرای خودکار با ویندوز",
  on: "پنجره بسته می‌ماند و برنامه در ناحیهٔ اعلان کنار ساعت اجرا می‌شود",
  off: "با ورود به ویندوز اجرا نمی‌شود",
};

export const system = {
  heading: "سیستم شما",
  auto: "خودکار",
  unknown: "سخت‌افزار این دستگاه خوانده نشد؛ تنظیم‌های پیش‌فرض اعمال می‌شود.",
  known: "تشخیص خودکار سخت‌افزار، و توصیه‌هایی بر اساس همین دستگاه.",
  recommendations: "توصیه‌ها",
};

export const recommendedBadge = "توصیه برای سیستم شما";

export const row = {
  mixed: (a: string, h: string) => `${a} تغییر از ${h} خاموش است`,
  summary: (n: string) => `این گروه ${n} تغییر انجام می‌دهد — پیش از روشن‌کردن ببینید`,
  riskyCount: (r: string) => `${r} مورد پرخطر`,
  allTweaks: "همهٔ تغییرهای این گروه",
  someOn: (k: string, h: string) => `${k} از ${h} روشن`,
  allOn: "همه روشن",
  allOff: "همه خاموش",
  otherCategory: "سایر",
  risky: "پرخطر",
  effectSeparator: " — ",
  // The game's name comes isolated.
  heldByPreset: (name: string) => `پریست «${name}» این گروه را روشن نگه داشته است؛ خاموش‌کردنش آن را از پریست بیرون می‌برد.`,
};

export const timerPicker = {
  name: "دقت رزولوشن تایمر",
  current: (effect: string) => `در حالت فعلی: ${effect}.`,
};

export const powerPicker = {
  name: "طرح برق فعال",
  heading: (n: string) => `طرح برق — ${n} طرح روی این سیستم`,
  own: "طرح تاروکس",
  active: "همین الان فعال است",
  choose: "با انتخاب، فعال می‌شود",
  // "طرح فعال: {name}." with the plan's name isolated between the two parts.
  currentLead: "طرح فعال: ",
  currentEnd: ".",
};

export const appsPicker = {
  none: "هیچ‌یک از برنامه‌های این فهرست روی این سیستم نصب نیست. هر برنامه‌ای نصب شود، همان‌جا برای انتخاب ظاهر می‌شود.",
  name: "برنامه‌هایی که بهینه می‌شوند",
  hint: "فقط برنامه‌های نصب‌شده؛ هر کدام را که نمی‌خواهید دست بزنید، از فهرست بردارید.",
  emptySelection: "هیچ برنامه‌ای انتخاب نشده است؛ این گروه چیزی را تغییر نمی‌دهد.",
  selectAll: "انتخاب همهٔ برنامه‌ها",
};
