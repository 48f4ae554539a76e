// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RgbDevice, RgbStatus } from "../../shared/types";
import { buildCompatibilityReport, channelText, copyReportText, deviceIds, deviceTitle, showsNotAsked } from "./lightingView";

const device = (over: Partial<RgbDevice>): RgbDevice => ({
  id: "ram",
  name: "",
  kind: "ram",
  state: "refused",
  transport: "smbios",
  source: "smbios",
  vendor_id: "",
  product_id: "",
  channels: [],
  firmware: "",
  frame_bytes: 0,
  reason: "no_user_smbus",
  probed: false,
  probe_error: "",
  ...over,
});

const aura = device({
  id: "aura:hid#vid_0b05&pid_19af&mi_00#7&2a0b6e3&0&0000",
  name: " AURA LED Controller ",
  kind: "aura",
  state: "detect_only",
  transport: "hid_vendor",
  source: "hid",
  vendor_id: "0B05",
  product_id: "19AF",
  channels: [
    { channel: "argb", count: 0 },
    { channel: "argb", count: 2 },
    { channel: "rgb", count: 1 },
  ],
  firmware: "AULA3-AR32-0207",
  frame_bytes: 65,
  reason: "write_proof_missing",
  probed: true,
  probe_error: "the config reply was not one",
});
const ram = device({ id: "ram:0" });
const at = new Date(Date.UTC(2026, 11, 16, 9, 5, 7, 42));

describe("lighting view", () => {
  it("titles, ids and channel text", () => {
    expect(deviceTitle(aura)).toBe("AURA LED Controller");
    expect(deviceTitle(ram)).toBe("حافظه (RAM)");
    expect(deviceTitle(device({ kind: "lamp_array", name: "  " }))).toBe("Dynamic Lighting");
    expect(deviceIds(aura)).toBe("0B05:19AF");
    expect(deviceIds(ram)).toBe("");
    expect(channelText(aura)).toBe("۲ کانال ARGB، ۱ کانال RGB");
    expect(channelText(ram)).toBe("");
  });

  it("the not-asked note follows the first controller only", () => {
    const notAsked = device({ kind: "aura", reason: "not_asked" });
    expect(showsNotAsked({ devices: [ram, notAsked], writes_proven: false })).toBe(true);
    expect(showsNotAsked({ devices: [{ ...notAsked, probed: true, reason: "write_proof_missing" }, notAsked], writes_proven: false })).toBe(false);
    expect(showsNotAsked({ devices: [ram], writes_proven: false })).toBe(false);
  });

  it("the report, line by line, with the raw record in the order received", () => {
    const status: RgbStatus = { devices: [aura, ram], writes_proven: false };
    expect(buildCompatibilityReport(status, "0.1.12", at).split("\n")).toEqual([
      "تاروکس — گزارش سازگاری نورپردازی (RGB)",
      "نسخهٔ برنامه: 0.1.12",
      "زمان گزارش: 2026-12-16T09:05:07.042Z",
      "کنترل نور در این نسخه: بسته",
      "دستگاه‌های شناسایی‌شده: ۲",
      "",
      "۱) AURA LED Controller",
      "   نوع: کنترلر Aura مادربرد | مسیر: HID سازنده | منبع: HID",
      "   شناسه: 0B05:19AF",
      "   کانال‌ها: ۲ کانال ARGB، ۱ کانال RGB",
      "   فریمور: AULA3-AR32-0207",
      "   اندازهٔ گزارش پروتکل: ۶۵ بایت",
      "   پرسیده‌شده: بله | دلیل: write_proof_missing",
      "   خطای پرسش: the config reply was not one",
      "۲) حافظه (RAM)",
      "   نوع: حافظه (RAM) | مسیر: جدول SMBIOS | منبع: SMBIOS",
      "   پرسیده‌شده: نه | دلیل: no_user_smbus",
      "",
      "دادهٔ خام (برای پشتیبانی):",
      JSON.stringify(status),
    ]);
  });

  it("no devices, no version yet, the gate open", () => {
    const lines = buildCompatibilityReport({ devices: [], writes_proven: true }, null, at).split("\n");
    expect(lines.slice(1, 7)).toEqual([
      "نسخهٔ برنامه: نامعلوم",
      "زمان گزارش: 2026-12-16T09:05:07.042Z",
      "کنترل نور در این نسخه: باز",
      "دستگاه‌های شناسایی‌شده: ۰",
      "",
      "هیچ دستگاه نورپردازی شناخته‌شده‌ای پیدا نشد.",
    ]);
    expect(lines.at(-1)).toBe('{"devices":[],"writes_proven":true}');
  });
});

describe("copyReportText", () => {
  afterEach(() => vi.restoreAllMocks());

  const withClipboard = (clipboard: unknown) =>
    Object.defineProperty(window.navigator, "clipboard", { value: clipboard, configurable: true });
  // The test document has no copy command of its own.
  const withCopyCommand = (run: (command: string) => boolean) => {
    const exec = vi.fn(run);
    Object.defineProperty(document, "execCommand", { value: exec, configurable: true });
    return exec;
  };

  it("uses the clipboard when it works", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    withClipboard({ writeText });
    const exec = withCopyCommand(() => true);
    expect(await copyReportText("report")).toBe(true);
    expect(writeText).toHaveBeenCalledWith("report");
    expect(exec).not.toHaveBeenCalled();
  });

  it.each([
    ["missing", undefined],
    ["refusing", { writeText: () => Promise.reject(new Error("denied")) }],
  ])("falls back to the copy command when the clipboard is %s", async (_name, clipboard) => {
    withClipboard(clipboard);
    let copied: string | null = null;
    const exec = withCopyCommand((command) => {
      const area = document.querySelector("textarea");
      copied = command === "copy" && area ? area.value : null;
      return true;
    });
    expect(await copyReportText("report")).toBe(true);
    expect(exec).toHaveBeenCalledWith("copy");
    expect(copied).toBe("report");
    expect(document.querySelector("textarea")).toBeNull();
  });

  it("answers false when the copy command fails or throws", async () => {
    withClipboard(undefined);
    withCopyCommand(() => false);
    expect(await copyReportText("report")).toBe(false);
    withCopyCommand(() => {
      throw new Error("no");
    });
    expect(await copyReportText("report")).toBe(false);
    expect(document.querySelector("textarea")).toBeNull();
  });
});
