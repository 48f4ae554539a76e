// Persian texts of the shared helpers and controls.

export const persianDigitChars = "۰۱۲۳۴۵۶۷۸۹";
export const decimalSeparator = "٫";
export const listSeparator = "، ";
export const percentSign = "٪";

export const unitBytes = " بایت";
export const unitKilobytes = " کیلوبایت";
export const unitMegabytes = " مگابایت";
export const unitGigabytes = " گیگابایت";

export const ageNone = "بدون تاریخ";
export const ageJustNow = "همین حالا";
export const ageMinutes = (n: string) => `${n} دقیقه پیش`;
export const ageHours = (n: string) => `${n} ساعت پیش`;
export const ageDays = (n: string) => `${n} روز پیش`;

export const dayToday = "امروز";
export const dayYesterday = "دیروز";
export const dayDaysAgo = (n: string) => `${n} روز پیش`;
export const dayMonthsAgo = (n: string) => `${n} ماه پیش`;
export const dayYearsAgo = (n: string) => `${n} سال پیش`;

export const backLabel = "بازگشت";

export const groupTexts: Record<string, { title: string; subtitle: string }> = {
  timer: { title: "دقت تایمر", subtitle: "تیک سیستم روی ۰٫۵ یا ۱ میلی‌ثانیه، یا همان پیش‌فرض ویندوز" },
  islc: { title: "پاک‌سازی حافظه", subtitle: "حافظهٔ استندبای وقتی رم کم می‌شود آزاد می‌شود" },
  game_mode: { title: "حالت بازی", subtitle: "حالت بازی ویندوز روشن؛ ضبط پس‌زمینه و اعلان‌های پاپ‌آپ خاموش" },
  power: { title: "طرح برق", subtitle: "طرح برق تاروکس؛ یا هر طرحی که روی این سیستم هست" },
  network: { title: "شبکه", subtitle: "تأخیر کمتر بسته‌ها و خاموش‌کردن محدودسازی چندرسانه‌ای" },
  storage: { title: "دیسک", subtitle: "بدون نوشتن زمان دسترسی، با نگه‌داشتن TRIM" },
  gpu: { title: "کارت گرافیک", subtitle: "زمان‌بندی سخت‌افزاری روشن و ضبط Game DVR خاموش" },
  adapter: { title: "کارت شبکه", subtitle: "تعدیل وقفه‌ها و خاموش‌کردن صرفه‌جویی انرژی آداپتور" },
  peripheral: { title: "ماوس و کیبورد", subtitle: "بافر ورودی کوتاه‌تر، بدون شتاب اشاره‌گر و بدون تعلیق USB" },
  services: { title: "سرویس‌های ویندوز", subtitle: "توقف سرویس‌های سنگین پس‌زمینه که بازی به آنها نیازی ندارد" },
  bios_tuner: {
    title: "تنظیمات هسته",
    subtitle: "زمان‌بند، نخ‌های ورودی/خروجی و حافظهٔ هستهٔ ویندوز — تنظیم سطح ویندوز است، نه بایوس یا فریمور مادربورد",
  },
  debloat: { title: "حذف تلمتری", subtitle: "سطح ارسال داده، شناسهٔ تبلیغاتی، گزارش خطا و کارهای زمان‌بندی‌شده" },
  apps: { title: "برنامه‌ها", subtitle: "خاموش‌کردن شتاب سخت‌افزاری دیسکورد، مرورگرها و استیم" },
};
