/*
 * Holds the module's Persian wording as UTF-8 C strings; being inline constexpr, each has one
 * definition shared by all sources that include it. Some strings are complete sentences, others
 * are patterns with named slots or a bare {} for a status code. The fillers in requirement.cpp and
 * restore_point.cpp search for the exact slot spelling and leave the text unchanged when it is
 * absent, so a slot renamed only here would reach the user as raw text. Several tests repeat the
 * wording in full and must change along with it.
 */
#pragma once

// The Persian texts of the device module.
namespace tarvex::engine::device_texts {

// format_ram puts the number and one space in front, so the unit itself has no leading space:
// 16384 becomes "۱۶ گیگابایت".
inline constexpr const char* gigabyte = "گیگابایت";
inline constexpr const char* megabyte = "مگابایت";

// System restore points: the point's description and why none was made.
inline constexpr const char* restore_point_description = "Tarvex — پیش از تغییر تنظیمات";
// Besides the cause, this tells the user that the changes went ahead and can be undone from within
// the program.
inline constexpr const char* restore_protection_off =
    "نقطهٔ بازگردانی ساخته نشد: محافظت از سیستم (System Protection) روی درایو ویندوز خاموش است. تغییرها انجام شدند و از داخل برنامه قابل بازگشت‌اند.";
// Unlike the texts before and after it, this one doesn't say that the changes were carried out.
inline constexpr const char* restore_needs_admin = "نقطهٔ بازگردانی ساخته نشد: ویندوز برای این کار دسترسی مدیر می‌خواهد.";
// {} is the Windows status code in ASCII digits.
inline constexpr const char* restore_failed =
    "نقطهٔ بازگردانی ساخته نشد (کد {}). تغییرها انجام شدند و از داخل برنامه قابل بازگشت‌اند.";

// Names in requirement reasons.
inline constexpr const char* nic_intel = "اینتل";
inline constexpr const char* nic_realtek = "رئالتک";
// Shown inside the list of driver families, once for each adapter of this family.
inline constexpr const char* nic_other = "سازندهٔ دیگر";
// Also the fallback of nic_family_name for a value its switch doesn't name.
inline constexpr const char* nic_undetermined = "ناشناس";
inline constexpr const char* cpu_other = "ناشناخته";
// Persian comma and a space; check_nic puts it between names, so a single family shows none.
inline constexpr const char* list_separator = "، ";

// Requirement reasons; {ram}, {detail}, {families} and {vendor} are filled in.
inline constexpr const char* ram_unread = "مقدار رم این دستگاه خوانده نشد، پس این تغییر فعلاً اعمال نمی‌شود.";
// {ram} takes the output of format_ram, which already includes the unit, so the pattern must not
// add one: 8192 gives "۸ گیگابایت".
inline constexpr const char* ram_too_small = "این تغییر به رم بیشتری نیاز دارد؛ این دستگاه {ram} رم دارد.";
// A clause without a full stop, because it goes into {detail} of nic_unmet, which closes the
// sentence.
inline constexpr const char* nic_none = "کارت شبکه‌ای برای بررسی نبود";
// Filled first with the joined family names; the result then becomes the {detail} of nic_unmet, so
// this too has no full stop.
inline constexpr const char* nic_driver_list = "درایور کارت شبکه: {families}";
// The word before {detail} is "and", so whatever fills the slot has to read as the second half of
// this sentence.
inline constexpr const char* nic_unmet = "این تغییر فقط روی خانوادهٔ درایور تأییدشده اعمال می‌شود و {detail}.";
inline constexpr const char* cpu_unread = "سازندهٔ پردازنده خوانده نشد، پس این تغییر اعمال نمی‌شود.";
inline constexpr const char* cpu_unmet = "این تغییر برای پردازندهٔ {vendor} نوشته نشده است.";

// The device profile: summary labels, texts of the machine and the
// recommendations. {…} slots are filled in with Persian digits.
namespace profile {

inline constexpr const char* label_cpu = "پردازنده";
inline constexpr const char* label_ram = "رم";
inline constexpr const char* label_gpu = "کارت گرافیک";
inline constexpr const char* label_disk = "دیسک";
inline constexpr const char* label_windows = "ویندوز";
inline constexpr const char* label_hardware = "سخت‌افزار";
// Tells the user that settings are still applied, with their own default values.
inline constexpr const char* hardware_unread = "سخت‌افزار این دستگاه خوانده نشد؛ تنظیم‌ها با مقادیر پیش‌فرض خودشان اعمال می‌شوند.";

inline constexpr const char* windows_11 = "ویندوز ۱۱";
inline constexpr const char* windows_10 = "ویندوز ۱۰";
// The bare name, for use without a version number.
inline constexpr const char* windows_plain = "ویندوز";
inline constexpr const char* windows_display = "نسخهٔ {display}";
inline constexpr const char* windows_build = "ساخت {build}";
// Same characters as list_separator in the outer namespace; a change to one doesn't affect the
// other.
inline constexpr const char* comma = "، ";

inline constexpr const char* cpu_of_vendor = "پردازندهٔ {vendor}";
// This pattern needs both counts; the next two state cores or threads alone, so no slot has to
// stand for an unknown number.
inline constexpr const char* cpu_cores_threads = "{cores} هسته / {threads} رشته";
inline constexpr const char* cpu_cores = "{cores} هسته";
inline constexpr const char* cpu_threads = "{threads} رشته";
// Carries its own spaces on both sides, as and_word does, so the parts joined by it need none.
inline constexpr const char* dash = " — ";

inline constexpr const char* disks_ssd = "{n} عدد SSD";
inline constexpr const char* disks_hdd = "{n} عدد HDD";
// Counts disks whose type is unknown, so they are named apart from SSD and HDD.
inline constexpr const char* disks_other = "{n} دیسک با نوع نامشخص";
inline constexpr const char* and_word = " و ";

inline constexpr const char* islc_title = "آزادسازی حافظه بر اساس رم این دستگاه";
// {threshold} occurs twice, once for free RAM and once for the system cache. A helper that stops
// at the first hit, as replace_once in requirement.cpp does, would leave the second slot in the
// text.
inline constexpr const char* islc_known =
    "رم این دستگاه {ram} است؛ آزادسازی وقتی RAM آزاد به {threshold} برسد یا کش سیستم به {threshold} برسد انجام می‌شود.";
// {default} also occurs twice and needs both places filled.
inline constexpr const char* islc_unknown =
    "اندازهٔ رم این دستگاه خوانده نشد؛ حد پیش‌فرض {default} برای RAM آزاد و {default} برای کش سیستم می‌ماند.";

inline constexpr const char* storage_title = "تنظیم دیسک بر اساس نوع دیسک این دستگاه";
// For machines with both kinds of disk: TRIM is tied to the SSDs and prefetching to the mechanical
// disks, and each count has its own slot.
inline constexpr const char* storage_both =
    "{ssd} دیسک SSD و {hdd} دیسک مکانیکی روی این دستگاه است؛ TRIM فقط برای SSD و پیش‌واکشی فقط برای دیسک مکانیکی نوشته می‌شود.";
inline constexpr const char* storage_ssd =
    "{ssd} دیسک این دستگاه SSD است؛ TRIM روشن می‌شود و پیش‌واکشی هارد (که روی SSD سودی ندارد) نوشته نمی‌شود.";
// Has no count slot, unlike the two patterns before it.
inline constexpr const char* storage_hdd = "دیسک این دستگاه مکانیکی است؛ پیش‌واکشی روشن می‌شود و TRIM روی آن معنایی ندارد.";
// With no known disk type, the text promises that no type-dependent setting is applied.
inline constexpr const char* storage_none = "نوع دیسک این دستگاه مشخص نشد؛ هیچ تنظیم وابسته به نوع دیسک اعمال نمی‌شود.";

inline constexpr const char* gpu_windows_title = "تنظیم‌های گرافیکی ویندوز";
// Has no slots, since neither a Windows name nor a build is known in this case.
inline constexpr const char* gpu_windows_unknown =
    "نسخهٔ ویندوز خوانده نشد؛ تنظیم‌های گرافیکی ویندوز اعمال می‌شود و زمان‌بندی سخت‌افزاری فقط اگر خود ویندوز پشتیبانی کند.";
// {build} is the first build that supports hardware scheduling, not the build of this machine;
// gpu_windows_older uses the slot in the same sense.
inline constexpr const char* gpu_windows_supported =
    "{windows} از زمان‌بندی سخت‌افزاری GPU پشتیبانی می‌کند (ساخت {build} به بعد)؛ این تنظیم روشن می‌شود.";
inline constexpr const char* gpu_windows_older =
    "{windows} قدیمی‌تر از ساخت {build} است؛ زمان‌بندی سخت‌افزاری GPU روی آن بی‌اثر است و بقیهٔ تنظیم‌های گرافیکی اعمال می‌شود.";

inline constexpr const char* gpu_vendor_title = "کلید مخصوص درایور کارت گرافیک";
// {name} stands in brackets after the vendor and is the card's name; the AMD, Intel and
// unknown-vendor texts use it the same way.
inline constexpr const char* gpu_vendor_nvidia =
    "کارت این دستگاه NVIDIA است ({name})؛ کلید DisableDynamicPstate روی همین درایور وجود دارد و نوشته می‌شود.";
// Here the key is switched off, whereas the NVIDIA text speaks of a key being written.
inline constexpr const char* gpu_vendor_amd =
    "کارت این دستگاه AMD است ({name})؛ کلید EnableUlps روی همین درایور وجود دارد و خاموش می‌شود.";
inline constexpr const char* gpu_vendor_intel =
    "کارت این دستگاه Intel است ({name})؛ برای اینتل کلید اختصاصی سازنده‌ای شناخته نشده، پس فقط تنظیم‌های ویندوزی اعمال می‌شود.";
inline constexpr const char* gpu_vendor_other = "سازندهٔ کارت این دستگاه شناخته نشد ({name})؛ هیچ کلید سازنده‌ای حدسی نوشته نمی‌شود.";
// No {name} slot, because no card was found to name.
inline constexpr const char* gpu_vendor_none = "کارت گرافیکی روی این دستگاه پیدا نشد؛ هیچ کلید سازندهٔ کارت نوشته نمی‌شود.";

inline constexpr const char* power_title = "طرح انرژی متناسب با این دستگاه";
// The text ties the plan's origin to the battery: with one it derives from the balanced plan,
// without one from High performance.
inline constexpr const char* power_laptop =
    "باتری روی این دستگاه هست؛ طرح «Tarvex Laptop» از طرح متعادل ساخته می‌شود تا مصرف و گرمای دستگاه پایین بماند.";
inline constexpr const char* power_desktop =
    "باتری روی این دستگاه گزارش نشد؛ طرح «Tarvex Desktop» از طرح High performance ساخته می‌شود تا پردازنده دیرتر کلاک را پایین بیاورد.";

inline constexpr const char* headroom_title = "خاموش‌کردن سرویس‌های پس‌زمینه هنگام بازی";
// Without a core count no advice is given and the choice is left to the user.
inline constexpr const char* headroom_unknown =
    "تعداد هسته‌های این دستگاه خوانده نشد؛ تصمیم دربارهٔ سرویس‌های پس‌زمینه به خودتان واگذار می‌شود.";
inline constexpr const char* headroom_few =
    "پردازندهٔ این دستگاه {threads} رشته دارد؛ روی چنین دستگاهی خاموش‌کردن سرویس‌های پس‌زمینه هنگام بازی فضای بیشتری آزاد می‌کند.";
// Only the thread count is printed, not the limit that separates this case from headroom_few. The
// choice stays with the user here as well.
inline constexpr const char* headroom_many =
    "پردازندهٔ این دستگاه {threads} رشته دارد؛ فضای پردازشی کافی است، پس خاموش‌کردن سرویس‌ها برای این دستگاه اولویت نیست و به خودتان واگذار می‌شود.";

}  // namespace profile

}  // namespace tarvex::engine::device_texts
