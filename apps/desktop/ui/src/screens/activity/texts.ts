// Persian texts of the activity screen.

export const title = "فعالیت برنامه";
export const subtitle =
  "این صفحه از خودِ پرونده‌هایی خوانده می‌شود که برنامه برای کارش نگه می‌دارد: اسنپ‌شات گروه‌ها، آخرین پاک‌سازی، گزارش دیسک، روز نقطهٔ بازیابی، پیش‌تنظیم فعال بازی و انتخاب‌های شما. موردی که پرونده‌ای برایش نیست، اینجا هم نیست.";
export const refresh = "به‌روزرسانی";

export const loadingNote = "در حال خواندن پرونده‌ها…";
export const emptyNote =
  "هنوز هیچ تغییری ثبت نشده. اولین باری که گروهی روشن شود، نقطهٔ بازیابی ساخته شود، سرویسی برای بوست متوقف شود، پیش‌تنظیمی فعال شود یا تنظیمی انتخاب شود، همان ردیف با تاریخ و ساعتش اینجا می‌آید — و تا وقتی پرونده‌اش هست، می‌ماند.";
export const countLine = (n: string, m: string) => `${n} مورد از ${m} پرونده`;
export const listLabel = "فعالیت‌های ثبت‌شده";
export const lineJoin = " · ";
export const fileTimeNote = "زمان ذخیرهٔ پرونده";

export const groupTitle = (group: string) => `${group} روشن شد`;
export const groupHeld = (n: string) => `${n} مقدار قبلی برای بازگردانی نگه داشته شد.`;
export const groupHeldNone = "نسخهٔ قبلیِ تنظیمات این گروه نگه داشته شد.";

export const presetTitle = (name: string) => `پیش‌تنظیم بازی «${name}» فعال شد`;
export const presetGroups = (n: string) => `${n} گروه برای این بازی روشن شد.`;
export const presetGroupsNone = "این پیش‌تنظیم گروه تازه‌ای روشن نکرد؛ گروه‌هایش از قبل روشن بودند.";

export const cleanRestoredTitle = "سرویس‌های پاک‌سازی بازگردانده شدند";
export const cleanRestored = (n: string) => `${n} سرویس دوباره روشن شد.`;
export const cleanRestoredNone = "فهرست سرویس‌های متوقف‌شده خالی بود.";
export const cleanFailedTitle = "پاک‌سازی کامل نشد";
export const cleanFailed = "بخشی از کار انجام نشد؛ صفحهٔ پاک‌سازی می‌گوید چه چیزی مانده.";
export const cleanStoppedTitle = "سرویس‌های غیرضروری متوقف شدند";
export const cleanStopped = (n: string) => `${n} سرویس برای بوست خاموش شد.`;

export const restorePointTitle = "نقطهٔ بازیابی ساخته شد";
export const restorePoint = "ویندوز برای همان روز یک نقطهٔ بازگردانی ساخت؛ پیش از این تنظیمات.";

export const diskTitle = "فایل‌های موقت پاک شدند";
export const disk = (n: string, size: string) => `${n} فایل، ${size} آزاد شد.`;
export const diskNoneTitle = "پاک‌سازی فایل‌های موقت اجرا شد";
export const diskNone = "این بار چیزی برای پاک‌کردن پیدا نشد.";

export const timerTitle = (option: string) => `دقت تایمر روی «${option}» تنظیم شد`;
export const timerUnknownTitle = "دقت تایمر انتخاب شد";
export const timerUnknownLead = "کلید ذخیره‌شده: ";

export const powerPlanTitle = (name: string) => `طرح برق «${name}» انتخاب شد`;
export const powerPlan = "از این به بعد گروه طرح برق همین طرح را فعال می‌کند.";
export const powerPlanUnknownTitle = "طرح برق انتخاب شد";
export const powerPlanUnknownLead = "شناسهٔ ذخیره‌شده: ";

export const appsTitle = (n: string) => `${n} برنامه برای گروه برنامه‌ها انتخاب شد`;
export const apps = "گروه برنامه‌ها فقط همین برنامه‌ها را تنظیم می‌کند.";
export const appsNoneTitle = "هیچ برنامه‌ای برای گروه برنامه‌ها انتخاب نشد";
export const appsNone = "با این انتخاب، گروه برنامه‌ها چیزی را تغییر نمی‌دهد.";

export const tweaksTitle = "تغییرهای درون‌گروهی به‌روز شد";
export const tweaks = (n: string) => `${n} تغییر خاموش است؛ بقیهٔ تغییرهای گروه اعمال می‌شوند.`;

export const autoArmedTitle = "بوست خودکار روشن شد";
export const autoArmed = "با اجرای هر بازی، پیش‌تنظیم همان بازی خودکار فعال می‌شود.";
export const autoDisarmedTitle = "بوست خودکار خاموش شد";
export const autoDisarmed = "دیگر با اجرای بازی چیزی خودکار فعال نمی‌شود.";

export const otherTitle = "تغییری ثبت شد";

export const sourceLabels: Record<string, string> = {
  "tweaks-snapshot.json": "اسنپ‌شات گروه‌ها",
  "game-profiles.json": "دفتر پیش‌تنظیم بازی‌ها",
  "cleaner-last.json": "آخرین پاک‌سازی",
  "disk-clean-last.json": "گزارش پاک‌سازی دیسک",
  "restore.json": "روز نقطهٔ بازیابی",
  "timer.json": "تنظیم تایمر",
  "power-plan.json": "انتخاب طرح برق",
  "apps.json": "انتخاب برنامه‌ها",
  "tweaks-off.json": "تغییرهای خاموش",
  "auto.json": "بوست خودکار",
};
