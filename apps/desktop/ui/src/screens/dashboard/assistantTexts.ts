// Persian texts of the assistant panel.

export const title = "دستیار تاروکس";
export const intro =
  "فقط دربارهٔ تاروکس و وضعیت همین سیستم جواب می‌دهد؛ اگر چیزی را نداند، می‌گوید نمی‌دانم. اعمال هر پیشنهاد با دکمهٔ خودتان و از همان مسیر گروه‌ها انجام می‌شود.";
export const suggestions = ["تایمر رزولوشن چیست؟", "RGB چه کاری می‌کند؟", "چرا شبکه قفل است؟", "چطور تغییرات را بازگردانی کنم؟"];

export const statusLocal = "بدون کلید مدل — از دانش داخلی برنامه جواب می‌دهد";
export const statusModel = "مدل: ";

export const sourceLocal = "از دانش داخلی تاروکس";
export const sourceModel = "از مدل تنظیم‌شده";

export const askFailed = "ارتباط با دستیار برقرار نشد.";
export const applied = (label: string) => `«${label}» اعمال شد.`;
export const unsupported = "این پیشنهاد پشتیبانی نمی‌شود.";
export const applyFailed = "اعمال نشد؛ وضعیت را دوباره بررسی کنید.";
export const savedConfigured = "تنظیمات مدل ذخیره شد. از این پس پاسخ‌ها از مدل می‌آید.";
export const savedIncomplete = "تنظیمات کامل نبود؛ دستیار محلی پاسخ می‌دهد.";
export const saveFailed = "ذخیره تنظیمات انجام نشد.";
// Followed by the reason, isolated: it may be the program's English text or name a file.
export const saveFailedLead = "ذخیره تنظیمات انجام نشد: ";
export const forgotten = "کلید مدل حذف شد؛ دستیار محلی پاسخ می‌دهد.";
export const forgetFailed = "حذف کلید انجام نشد.";

export const questionLabel = "پرسش از دستیار";
export const questionPlaceholder = "سؤالتان را بنویسید…";
export const send = "بفرست";
export const settings = "تنظیمات مدل";
export const baseUrlLabel = "آدرس سرویس";
export const baseUrlPlaceholder = "https://api.openai.com/v1";
export const modelLabel = "نام مدل";
export const modelPlaceholder = "gpt-4o-mini";
export const keyLabel = "کلید مدل (اختیاری)";
export const keyPlaceholder = "sk-…";
export const keyNote = "کلید فقط روی همین دستگاه ذخیره می‌شود و به سرورهای Tarvex فرستاده نمی‌شود.";
export const save = "ذخیره";
export const forget = "حذف کلید";
