// Persian texts of the cleaning and history screen.

export const title = "پاک‌سازی و تاریخچه";
export const subtitle =
  "اینجا می‌بینید پاک‌سازی سرویس‌ها چه چیزی را برای بوست متوقف کرده، آخرین بار چه زمانی بوده، و کدام گروه‌ها هنوز تنظیمات قبلی سیستم را برنگردانده‌اند.";
export const refresh = "به‌روزرسانی";

export const emptyNote =
  "هنوز چیزی پاک‌سازی نشده. وقتی بوست یا بازی‌ای روشن شود و سرویس‌ها متوقف شوند، اینجا می‌بینید کدام سرویس‌ها و چه زمانی متوقف شده‌اند.";

export const lastTitle = "آخرین پاک‌سازی";
export const stateLabels = {
  cleaned: "سرویس‌ها متوقف شدند",
  restored: "سرویس‌ها بازگردانده شدند",
  failed: "ناتمام ماند",
  other: "کاری نبود",
} as const;
export const lineJoin = " · ";
export const failedDetail =
  "این مرحله کامل نشد؛ کارهای انجام‌شده سر جای خودشان هستند و دادهٔ قبلی برای تلاش دوباره نگه داشته شد.";

export const pendingTitle = (n: string) => `${n} سرویس هنوز خاموش است`;
export const restoreServices = "بازگردانی سرویس‌ها";
export const restoreNeedsAdmin = "شروع دوبارهٔ سرویس‌ها به دسترسی مدیر نیاز دارد؛ برنامه را با دسترسی مدیر اجرا کنید.";

export const diskTitle = "فایل‌های موقت و حافظهٔ نهان";
export const diskNote =
  "فقط فایل‌ها پاک می‌شوند؛ هیچ پوشه، سند یا دانلودی دست‌نخورده می‌ماند. فایلی که برنامه‌ای باز نگه داشته باشد، جا می‌ماند و در گزارش می‌آید.";
export const diskMeasuring = "در حال اندازه‌گیری…";
export const diskNoReport = "برای دیدن حجم قابل‌آزادسازی، اندازه‌گیری بگیرید.";
export const scanTotal = (size: string, files: string) => `امکان آزادسازی ${size} در ${files} فایل`;
export const cleanTotal = (size: string, files: string) => `${size} در ${files} فایل پاک شد`;
export const targetMissing = "روی این سیستم نیست";
export const targetFailed = (n: string) => `${n} فایل باز بود و پاک نشد.`;
export const nothingToClean = "چیزی برای پاک‌کردن نیست";
export const cleanSize = (size: string) => `پاک‌کردن ${size}`;
export const rescan = "اندازه‌گیری دوباره";
export const confirmClean = "بله، پاک کنید";
export const cancel = "لغو";

export const groupsTitle = "تنظیمات قبلی گروه‌ها";
export const groupsNone = "هیچ گروهی تنظیمات سیستم را نگه نداشته؛ چیزی برای بازگردانی نیست.";
export const revert = "بازگردانی";
