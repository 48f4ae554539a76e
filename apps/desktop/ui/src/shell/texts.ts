// Persian texts of the page shell.

export const navLabels = {
  boost: "بهینه‌سازی",
  games: "کتابخانه بازی‌ها",
  clean: "پاک‌سازی و تاریخچه",
  activity: "فعالیت برنامه",
  rgb: "نورپردازی (RGB)",
} as const;

export const navAriaLabel = "صفحه‌ها";

export const splashText = "در حال آماده‌سازی بهینه‌سازی…";

export const engineErrorHeading = "برنامه به موتور خودش وصل نشد";
export const engineErrorBody =
  "بعد از اجرای دوباره با دسترسی مدیر یک‌بار پیش می‌آید. دکمه را بزن؛ اگر باز هم جواب نداد برنامه را کامل ببند و از نو باز کن.";
export const engineErrorDetail = "پاسخ برنامه: ";
export const engineErrorRetry = "دوباره تلاش کن";

export const tokenErrorHeading = "این صفحه کلید اجرای فعلی برنامه را ندارد";
export const tokenErrorBody =
  "برنامه هر بار که اجرا می‌شود کلید تازه‌ای می‌سازد و فقط به صفحه‌ای جواب می‌دهد که با همان کلید باز شده باشد؛ این صفحه بدون کلید باز شده یا از اجرای قبلی برنامه مانده است.";
export const tokenErrorHowTo =
  "صفحه را از خود برنامه باز کن: با نشانی‌ای که برنامه هنگام اجرا نوشت، یا با «نمایش» در منوی آیکون برنامه در ناحیهٔ اعلان.";

export const minimiseLabel = "کوچک‌کردن";
export const hideToTrayLabel = "بستن به ناحیهٔ اعلان";

export const versionPrefix = "نسخه ";
export const versionUnknown = "برنامهٔ دسکتاپ";

export const elevatedNote = "دسترسی مدیر فعال است؛ همهٔ گروه‌ها قابل استفاده‌اند.";
export const notElevatedNote = "بدون دسترسی مدیر اجرا شده‌اید؛ گروه‌های سیستمی قفل می‌مانند.";
export const trayNote = "بستن پنجره، برنامه را در ناحیهٔ اعلان کنار ساعت نگه می‌دارد.";

export const paletteText = "رنگ برنامه";
export const paletteNextTag = { blue: "صورتی", pink: "آبی" } as const;
export const paletteSwitchLabel = {
  blue: "تغییر رنگ برنامه به صورتی",
  pink: "تغییر رنگ برنامه به آبی",
} as const;
