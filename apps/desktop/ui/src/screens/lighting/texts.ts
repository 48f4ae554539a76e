// Persian texts of the lighting screen.

export const title = "نورپردازی (RGB)";
export const subtitle =
  "این صفحه می‌گوید سیستم شما چه نورپردازی‌ای دارد و چه بخشی از آن را تاروکس می‌تواند بشناسد. در این نسخه فقط شناختن هست، نه تغییر دادن: هیچ نوری روشن یا عوض نمی‌شود. دلیلش پایین صفحه است و همان‌جا یک گزارش آماده است که برای پشتیبانی بفرستید.";
export const askAgain = "پرسش دوباره از سخت‌افزار";

export const kindLabels = {
  aura: "کنترلر Aura مادربرد",
  lamp_array: "Dynamic Lighting",
  vendor: "دستگاه سازنده",
  ram: "حافظه (RAM)",
} as const;

export const stateBadges = {
  detect_only: "شناخته شد — فقط نمایش",
  planned: "برنامه‌ریزی‌شده",
  refused: "رد شده",
  controlled: "در کنترل این نسخه",
} as const;

export const transportLabels = {
  hid_vendor: "HID سازنده",
  win_rt: "WinRT / Dynamic Lighting",
  smbios: "جدول SMBIOS",
} as const;

export const sourceLabels = {
  hid: "HID",
  smbios: "SMBIOS",
} as const;

export const reasonTexts = {
  write_proof_missing:
    "شناخته شد، ولی نوشتن روی این مدل هنوز روی یک دستگاه واقعی تست نشده؛ تست‌نشده یعنی احتمال خراب شدن رنگ یا فریمور. تا آن تست، هیچ رنگی فرستاده نمی‌شود.",
  phase_later: "از راه Dynamic Lighting ویندوز در دسترس است؛ آن راه در نسخهٔ بعدی ساخته می‌شود.",
  undocumented_protocol:
    "دستورهای این سازنده منتشر نشده. نوشتن حدسی می‌تواند رنگ یا فریمور دستگاه را خراب کند، پس انجامش نمی‌دهیم.",
  no_user_smbus:
    "ویندوز اجازهٔ دسترسی مستقیم به حافظه را به یک برنامهٔ معمولی نمی‌دهد، پس حافظه فقط شناسایی می‌شود و رنگش کنترل نمی‌شود.",
  query_failed:
    "کنترلر به پرسش‌ها جواب نداد. هیچ مقداری حدس زده نمی‌شود؛ اگر دستگاه نور دارد، گزارش پایین صفحه را برای پشتیبانی بفرستید.",
  not_asked:
    "هنوز پرسیده نشده؛ با دکمهٔ «پرسش از سخت‌افزار» نسخهٔ فریمور و تعداد کانال‌ها از خود دستگاه خوانده می‌شود.",
  writes_proven: "نوشتن روی این دستگاه تست شده و اثرها از همین صفحه اعمال می‌شوند.",
} as const;

export const channelEntry = (count: string, type: string) => `${count} کانال ${type}`;
export const channelJoin = "، ";
export const lineJoin = " · ";

export const gateOpen =
  "نوشتن روی این دستگاه تست شده است: اثرها از همین صفحه روی کنترلر اعمال می‌شوند. اگر Armoury Crate یا OpenRGB هم در حال نوشتن باشد، آخرین نویسنده برنده است.";
export const gateClosed =
  "تاروکس در این نسخه هیچ نوری را عوض نمی‌کند و این عمدی است، نه خرابی. فرستادن رنگ به کنترلر مادربرد یعنی نوشتن روی حافظهٔ خود دستگاه؛ اگر مدل اشتباه شناسایی شود، همان نوشتن می‌تواند رنگ‌ها را قاطی کند یا فریمور را خراب کند. پس هر مدل اول باید روی یک دستگاه واقعی تست شود و مدل شما هنوز تست نشده. کاری که این صفحه می‌کند خواندن و گزارش دادن است — و گزارشش برای همین ساخته شده: با فرستادنش، مدل شما در نوبت تست قرار می‌گیرد.";
export const notAskedNote =
  "هنوز از کنترلر چیزی پرسیده نشده. تا زدن دکمهٔ «پرسش از سخت‌افزار»، تاروکس هیچ پیامی — نه رنگ، نه پرسش — به کنترلر نمی‌فرستد و فقط فهرست دستگاه‌ها را از ویندوز می‌خواند. با آن دکمه دو پرسش مستند فرستاده می‌شود: نسخهٔ فریمور و تعداد کانال‌ها.";
export const errorPrefix = "خواندن وضعیت RGB ممکن نشد: ";
export const loadingNote = "در حال پرسش از سخت‌افزار…";
export const noReportNote = "گزارشی خوانده نشد.";
export const emptyNote =
  "هیچ نورپردازی‌ای روی این سیستم پیدا نشد. این خودش جواب است، نه خرابی: یا سیستم نورپردازی ندارد، یا کنترلرش از روش‌هایی که تاروکس می‌شناسد پاسخ نمی‌دهد. گزارش پایین صفحه را برای پشتیبانی بفرستید تا همان را بررسی کنیم.";
export const configuredNote =
  "«پیکربندی‌شده» یعنی تعداد کانال‌ها از خود دستگاه خوانده شده؛ نه اینکه نواری به هدر وصل باشد. کنترلر نمی‌تواند حضور نوار را حس کند، پس از این اعداد نمی‌فهمیم نوار روشن است یا نه.";
export const otherWritersNote =
  "Armoury Crate و OpenRGB هم به همین کنترلر می‌نویسند؛ آخرین نویسنده برنده است. تاروکس در این نسخه چیزی نمی‌نویسد، پس نمی‌تواند رنگ آنها را خراب کند.";

export const firmwarePrefix = "فریمور: ";
export const frameBytes = (n: string) => `اندازهٔ گزارش پروتکل: ${n} بایت`;
export const probeErrorPrefix = "خطای پرسش: ";
export const notControlledNote = "کنترل اثر (رنگ ثابت، نفس‌کشیدن، چرخش رنگ) در این نسخه وجود ندارد.";
export const effectsNote = "مسیر نوشتن در این ساخت وجود ندارد؛ دکمه‌ها تا اضافه شدنش خاموش می‌مانند.";
export const effects = [
  { id: "static", label: "رنگ ثابت" },
  { id: "breathing", label: "نفس‌کشیدن" },
  { id: "rainbow", label: "چرخش رنگ" },
] as const;

export const reportHeading = "گزارش سازگاری";
// The explanation, around the support chat handle.
export const reportExplanationBefore =
  "این گزارش همان چیزی است که از سخت‌افزار خوانده شد، با نسخهٔ برنامه و زمان. کپی کنید و برای پشتیبانی بفرستید (تلگرام ";
export const reportExplanationAfter =
  ")؛ از رویش می‌فهمیم کنترلر شما با کدام روش کار می‌کند و پشتیبانی‌اش را برای نسخه‌های بعد اضافه می‌کنیم.";
export const reportLabel = "گزارش سازگاری";
export const copyReport = "کپی گزارش";
export const copied = "کپی شد";
export const copyFailed = "کپی نشد؛ متن را انتخاب کنید و Ctrl+C بزنید.";

// The compatibility report's lines.
export const report = {
  heading: "تاروکس — گزارش سازگاری نورپردازی (RGB)",
  version: (v: string) => `نسخهٔ برنامه: ${v}`,
  versionUnknown: "نسخهٔ برنامه: نامعلوم",
  time: (t: string) => `زمان گزارش: ${t}`,
  gate: (open: boolean) => `کنترل نور در این نسخه: ${open ? "باز" : "بسته"}`,
  count: (n: string) => `دستگاه‌های شناسایی‌شده: ${n}`,
  none: "هیچ دستگاه نورپردازی شناخته‌شده‌ای پیدا نشد.",
  kind: (kind: string, transport: string, source: string) => `   نوع: ${kind} | مسیر: ${transport} | منبع: ${source}`,
  ids: (ids: string) => `   شناسه: ${ids}`,
  channels: (text: string) => `   کانال‌ها: ${text}`,
  firmware: (f: string) => `   فریمور: ${f}`,
  frameBytes: (n: string) => `   اندازهٔ گزارش پروتکل: ${n} بایت`,
  probed: (probed: boolean, reason: string) => `   پرسیده‌شده: ${probed ? "بله" : "نه"} | دلیل: ${reason}`,
  probeError: (e: string) => `   خطای پرسش: ${e}`,
  raw: "دادهٔ خام (برای پشتیبانی):",
} as const;
