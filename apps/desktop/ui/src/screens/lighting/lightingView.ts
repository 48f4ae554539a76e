import { toPersianDigits } from "../../shared/format";
import type { RgbDevice, RgbStatus } from "../../shared/types";
import * as t from "./texts";

// What the lighting screen and its report say about each device.

const lookup = <T extends Record<string, string>>(table: T, key: string): string =>
  Object.hasOwn(table, key) ? table[key as keyof T] : key;

export const kindLabel = (kind: string) => lookup(t.kindLabels, kind);
export const stateBadge = (state: string) => lookup(t.stateBadges, state);
export const transportLabel = (transport: string) => lookup(t.transportLabels, transport);
export const sourceLabel = (source: string) => lookup(t.sourceLabels, source);
export const reasonText = (reason: string) => lookup(t.reasonTexts, reason);

// The name trimmed, or the kind's own label when there is none.
export function deviceTitle(device: RgbDevice): string {
  const name = (device.name ?? "").trim();
  return name === "" ? kindLabel(device.kind) : name;
}

// "0B05:19AF", or empty when neither id applies.
export function deviceIds(device: RgbDevice): string {
  if (!device.vendor_id && !device.product_id) return "";
  return `${device.vendor_id}:${device.product_id}`;
}

// The channels that count, "۲ کانال ARGB، ۱ کانال RGB"; empty when none does.
export function channelText(device: RgbDevice): string {
  return (device.channels ?? [])
    .filter((c) => c.count > 0)
    .map((c) => t.channelEntry(toPersianDigits(c.count), c.channel === "argb" ? "ARGB" : "RGB"))
    .join(t.channelJoin);
}

// The not-asked note shows while the first controller in the list waits to be asked.
export function showsNotAsked(status: RgbStatus): boolean {
  const aura = status.devices.find((d) => d.kind === "aura");
  return aura !== undefined && !aura.probed && aura.reason === "not_asked";
}

export function showsConfiguredNote(status: RgbStatus): boolean {
  return status.devices.some((d) => d.kind === "aura" && d.probed && (d.channels ?? []).length > 0);
}

// The plain-text report the user sends to support; `now` is when it is built.
export function buildCompatibilityReport(status: RgbStatus, appVersion: string | null, now: Date = new Date()): string {
  const r = t.report;
  const lines = [
    r.heading,
    appVersion ? r.version(appVersion) : r.versionUnknown,
    r.time(now.toISOString()),
    r.gate(status.writes_proven === true),
    r.count(toPersianDigits(status.devices.length)),
    "",
  ];
  if (status.devices.length === 0) lines.push(r.none);
  status.devices.forEach((device, index) => {
    lines.push(`${toPersianDigits(index + 1)}) ${deviceTitle(device)}`);
    lines.push(r.kind(kindLabel(device.kind), transportLabel(device.transport), sourceLabel(device.source)));
    const ids = deviceIds(device);
    if (ids) lines.push(r.ids(ids));
    const channels = channelText(device);
    if (channels) lines.push(r.channels(channels));
    if (device.firmware) lines.push(r.firmware(device.firmware));
    if (device.frame_bytes > 0) lines.push(r.frameBytes(toPersianDigits(device.frame_bytes)));
    lines.push(r.probed(device.probed, device.reason));
    if (device.probe_error) lines.push(r.probeError(device.probe_error));
  });
  lines.push("", r.raw, JSON.stringify(status));
  return lines.join("\n");
}

// Copies through the asynchronous clipboard when the page has one, otherwise
// (or when it refuses) through a hidden text area and the copy command.
export async function copyReportText(text: string, doc: Document = document): Promise<boolean> {
  const clipboard = doc.defaultView?.navigator?.clipboard;
  if (clipboard && typeof clipboard.writeText === "function") {
    try {
      await clipboard.writeText(text);
      return true;
    } catch {
      // The fallback below.
    }
  }
  try {
    const area = doc.createElement("textarea");
    area.value = text;
    area.readOnly = true;
    area.setAttribute("aria-hidden", "true");
    Object.assign(area.style, { position: "fixed", top: "0", left: "0", opacity: "0" });
    doc.body.appendChild(area);
    try {
      area.select();
      return doc.execCommand("copy");
    } finally {
      area.remove();
    }
  } catch {
    return false;
  }
}
