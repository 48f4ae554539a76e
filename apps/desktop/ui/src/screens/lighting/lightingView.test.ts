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
// Its ids begin with digits: bare, "3554:F5F6" draws as "F5F6:3554".
const receiver = device({
  id: "vendor:3554",
  name: "2.4G Wireless Receiver",
  kind: "vendor",
  transport: "hid_vendor",
  source: "hid",
  vendor_id: "3554",
  product_id: "F5F6",
  reason: "undocumented_protocol",
});
const iso = (value: string) => `\u2068${value}\u2069`;
const at = new Date(Date.UTC(2026, 11, 16, 9, 5, 7, 42));

describe("lighting view", () => {
  it("titles, ids and channel text", () => {
    expect(deviceTitle(aura)).toBe("AURA LED Controller");
    expect(deviceTitle(ram)).toBe("حافظه (RAM)");
    expect(deviceTitle(device({ kind: "lamp_array", name: "  " }))).toBe("Dynamic Lighting");
    expect(deviceIds(aura)).toBe("0B05:19AF");
    expect(deviceIds(ram)).toBe("");
    // Each type isolated, so the next entry's count is not drawn inside "ARGB".
    expect(channelText(aura)).toBe(`۲ کانال ${iso("ARGB")}، ۱ کانال ${iso("RGB")}`);
    expect(channelText(ram)).toBe("");
  });

  it("the not-asked note follows the first controller only", () => {
    const notAsked = device({ kind: "aura", reason: "not_asked" });
    expect(showsNotAsked({ devices: [ram, notAsked], writes_proven: false })).toBe(true);
    expect(showsNotAsked({ devices: [{ ...notAsked, probed: true, reason: "write_proof_missing" }, notAsked], writes_proven: false })).toBe(false);
    expect(showsNotAsked({ devices: [ram], writes_proven: false })).toBe(false);
  });

  it("the report, line by line, each value isolated, with the raw record in the order received", () => {
    const status: RgbStatus = { devices: [aura, receiver, ram], writes_proven: false };
    expect(buildCompatibilityReport(status, "0.1.12", at).split("\n")).toEqual([
      "تاروکس — گزارش سازگاری نورپردازی (RGB)",
      `نسخهٔ برنامه: ${iso("0.1.12")}`,
      `زمان گزارش: ${iso("2026-12-16T09:05:07.042Z")}`,
      "کنترل نور در این نسخه: بسته",
      `دستگاه‌های شناسایی‌شده: ${iso("۳")}`,
      "",
      "۱) AURA LED Controller",
      `   نوع: ${iso("کنترلر Aura مادربرد")} | مسیر: ${iso("HID سازنده")} | منبع: ${iso("HID")}`,
      `   شناسه: ${iso("0B05:19AF")}`,
      `   کانال‌ها: ${iso(`۲ کانال ${iso("ARGB")}، ۱ کانال ${iso("RGB")}`)}`,
      `   فریمور: ${iso("AULA3-AR32-0207")}`,
      `   اندازهٔ گزارش پروتکل: ${iso("۶۵")} بایت`,
      `   پرسیده‌شده: بله | دلیل: ${iso("write_proof_missing")}`,
      `   خطای پرسش: ${iso("the config reply was not one")}`,
      "۲) 2.4G Wireless Receiver",
      `   نوع: ${iso("دستگاه سازنده")} | مسیر: ${iso("HID سازنده")} | منبع: ${iso("HID")}`,
      `   شناسه: ${iso("3554:F5F6")}`,
      `   پرسیده‌شده: نه | دلیل: ${iso("undocumented_protocol")}`,
      "۳) حافظه (RAM)",
      `   نوع: ${iso("حافظه (RAM)")} | مسیر: ${iso("جدول SMBIOS")} | منبع: ${iso("SMBIOS")}`,
      `   پرسیده‌شده: نه | دلیل: ${iso("no_user_smbus")}`,
      "",
      "دادهٔ خام (برای پشتیبانی):",
      JSON.stringify(status),
    ]);
  });

  it("the copied text is the plain report once its isolates are taken out", () => {
    const status: RgbStatus = { devices: [aura, receiver], writes_proven: false };
    const plain = buildCompatibilityReport(status, "0.1.12", at).replace(/[\u2068\u2069]/g, "");
    expect(plain.split("\n").slice(1, 3)).toEqual(["نسخهٔ برنامه: 0.1.12", "زمان گزارش: 2026-12-16T09:05:07.042Z"]);
    expect(plain).toContain("\n   شناسه: 3554:F5F6\n");
    expect(plain).toContain("\n   کانال‌ها: ۲ کانال ARGB، ۱ کانال RGB\n");
    // Nothing else was added: no marks, and the raw record is untouched.
    expect(plain).not.toMatch(/[\u200E\u200F\u2066\u2067]/);
    expect(plain.endsWith(`\n${JSON.stringify(status)}`)).toBe(true);
  });

  it("no devices, no version yet, the gate open", () => {
    const lines = buildCompatibilityReport({ devices: [], writes_proven: true }, null, at).split("\n");
    expect(lines.slice(1, 7)).toEqual([
      "نسخهٔ برنامه: نامعلوم",
      `زمان گزارش: ${iso("2026-12-16T09:05:07.042Z")}`,
      "کنترل نور در این نسخه: باز",
      `دستگاه‌های شناسایی‌شده: ${iso("۰")}`,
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
