import * as t from "./texts";

export function toPersianDigits(value: unknown): string {
  return String(value).replace(/[0-9]/g, (d) => t.persianDigitChars[d.charCodeAt(0) - 48]);
}

export function formatOneDecimal(x: number): string {
  const r = Math.round(x * 10) / 10;
  const whole = Math.trunc(r);
  const tenths = Math.round((r - whole) * 10);
  if (tenths === 0) return toPersianDigits(whole);
  return toPersianDigits(whole) + t.decimalSeparator + toPersianDigits(Math.abs(tenths));
}

// Each step is tested before rounding, so a count just under a step shows the
// rounded count of the smaller unit (1,048,575 bytes is 1024 kilobytes).
export function formatBytes(bytes: number): string {
  const b = Math.max(0, Number.isFinite(bytes) ? bytes : 0);
  if (b < 1024) return toPersianDigits(Math.round(b)) + t.unitBytes;
  const k = b / 1024;
  if (k < 1024) return toPersianDigits(Math.round(k)) + t.unitKilobytes;
  const m = k / 1024;
  if (m < 1024) return (m >= 100 ? toPersianDigits(Math.round(m)) : formatOneDecimal(m)) + t.unitMegabytes;
  return formatOneDecimal(m / 1024) + t.unitGigabytes;
}

export function formatAge(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return t.ageNone;
  const a = Math.max(0, Math.round(seconds));
  if (a < 60) return t.ageJustNow;
  const minutes = Math.floor(a / 60);
  if (minutes < 60) return t.ageMinutes(toPersianDigits(minutes));
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return t.ageHours(toPersianDigits(hours));
  return t.ageDays(toPersianDigits(Math.floor(hours / 24)));
}

const pad2 = (n: number) => String(n).padStart(2, "0");

export function formatClock(unixSeconds: number): string {
  const d = new Date(unixSeconds * 1000);
  return toPersianDigits(`${pad2(d.getHours())}:${pad2(d.getMinutes())}`);
}

function localMidnight(unixSeconds: number): number {
  const d = new Date(unixSeconds * 1000);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

const dayMs = 86_400_000;

// Days are counted between local midnights and rounded, so a day of 23 or 25
// hours (a daylight-saving change) still counts as one.
export function formatDayPhrase(
  unixSeconds: number,
  precision: string,
  now: number = Date.now() / 1000,
): string {
  const d = Math.round((localMidnight(now) - localMidnight(unixSeconds)) / dayMs);
  let phrase: string;
  if (d <= 0) phrase = t.dayToday;
  else if (d === 1) phrase = t.dayYesterday;
  else if (d < 30) phrase = t.dayDaysAgo(toPersianDigits(d));
  else if (d < 365) phrase = t.dayMonthsAgo(toPersianDigits(Math.floor(d / 30)));
  else phrase = t.dayYearsAgo(toPersianDigits(Math.floor(d / 365)));
  if (precision === "day") return phrase;
  return phrase + t.listSeparator + formatClock(unixSeconds);
}
