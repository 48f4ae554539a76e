// Persian texts of the game library screen.

export const title = "کتابخانه بازی‌ها";
// The two names isolated: the comma between them would otherwise join them
// into one left-to-right run, "Epic" read first.
export const subtitle =
  "بازی‌های \u2068Steam\u2069، \u2068Epic\u2069 و نصب‌های مستقل شناخته‌شده فهرست می‌شوند؛ پویش کامل دیسک انجام نمی‌شود.";

export const refreshReady = "بررسی کتابخانه";
export const refreshWait = (m: string) => `بررسی دوباره تا ${m} دقیقه دیگر`;
export const neverChecked = "هنوز کتابخانه‌ای بررسی نشده";
export const checkedJustNow = "آخرین بررسی: چند لحظه پیش";
export const checkedMinutes = (m: string) => `آخرین بررسی: ${m} دقیقه پیش`;
export const checkedHours = (h: string) => `آخرین بررسی: ${h} ساعت پیش`;
export const checkedDays = (d: string) => `آخرین بررسی: ${d} روز پیش`;

export const autoTitle = "حالت خودکار";
export const autoText =
  "با اجرای بازی، پریست همان بازی خودش روشن می‌شود و با بسته شدنش برمی‌گردد. پریستی که خودتان روشن کنید دست نمی‌خورد.";

export const addTitle = "بازی خودتان را اضافه کنید";
export const addText =
  "اگر بازیتان در فهرست نیست (لانچر خصوصی، بازی قدیمی یا نصب دستی)، فایل اجرایی‌اش را انتخاب کنید. پریست پیشنهادی بر اساس ژانری ساخته می‌شود که انتخاب می‌کنید.";
export const addOpen = "افزودن بازی دستی";
export const addPick = "انتخاب فایل اجرایی";
export const addPicking = "در حال انتخاب…";
export const addNamePlaceholder = "نام بازی (اختیاری)";
export const addSubmit = "افزودن";
export const addCancel = "لغو";
export const addFailed = "افزودن بازی ممکن نشد.";

export const activeRegion = "پریست فعال";
export const activeLine = (name: string) => `پریست «${name}» فعال است`;
export const activeLineWithGroups = (name: string, n: string) => `پریست «${name}» فعال است — ${n} گروه`;
export const stopAll = "توقف و بازگردانی همهٔ گروه‌ها";

export const processRegion = "فرایند بازی";
export const processFailed = (exe: string) => `اعمال روی ${exe} انجام نشد`;
export const processTuned = (exe: string) => `در حال اعمال روی ${exe}`;
export const processWaiting = (exe: string) => `در انتظار اجرای ${exe}`;
export const processWaitingDetail = "به محض اجرای بازی، اولویت و پروفایل شبکه اعمال می‌شود.";
export const detailPriority = (label: string) => `اولویت ${label}`;
export const detailNetwork = (label: string) => `پروفایل شبکه ${label}`;
export const detailAdapter = "آداپتور شبکه";
export const detailPid = (pid: string) => `شناسه ${pid}`;
export const detailJoin = " · ";
export const alreadyReverted = "بازی بسته شده بود؛ تنظیمات پیش از این بازگردانده شده بود.";

export const priorityLabels: Record<string, string> = {
  idle: "بیکار",
  below_normal: "پایین‌تر از معمول",
  normal: "معمول",
  above_normal: "بالاتر از معمول",
  high: "بالا",
  realtime: "زمان واقعی",
};
export const networkLabels: Record<string, string> = {
  balanced: "متعادل",
  aggressive: "تهاجمی",
};

export const loadFailed = "کتابخانه خوانده نشد؛ یک‌بار دیگر تلاش کنید.";
export const actionFailed = "انجام نشد؛ یک‌بار دیگر تلاش کنید.";
export const removeFailed = "حذف انجام نشد؛ یک‌بار دیگر تلاش کنید.";
export const loading = "در حال خواندن کتابخانه…";
export const empty =
  "بازی‌ای پیدا نشد. اگر Steam یا Epic Launcher نصب است، یک‌بار اجرا کنید و دوباره بررسی کنید.";
export const listLabel = "بازی‌های نصب‌شده";
export const footer = "پریست فقط گروه‌های ثبت‌شده را روشن می‌کند و با «توقف» همان مقدارهای قبلی برمی‌گردد.";

export const sourceBadges: Record<string, string> = {
  steam: "Steam",
  epic: "Epic Games",
  standalone: "نصب مستقل",
  user: "افزودهٔ شما",
};
export const activeBadge = "فعال";
export const remove = "حذف از فهرست";
export const removeTooltip = "فقط از فهرست حذف می‌شود؛ فایل‌های بازی دست نمی‌خورند.";
export const stop = "توقف و بازگردانی";
export const activate = "فعال‌سازی پریست";
export const allGroupsOn = "همهٔ گروه‌های این بازی از قبل روشن است";
export const noExe = "—";
