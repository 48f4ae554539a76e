import { isolate } from "../../shared/bidi";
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
// Each type is isolated: left to itself, "ARGB" would take the comma and the
// next entry's count into its left-to-right run.
export function channelText(device: RgbDevice): string {
  return (device.channels ?? [])
    .filter((c) => c.count > 0)
    .map((c) => t.channelEntry(toPersianDigits(c.count), isolate(c.channel === "argb" ? "ARGB" : "RGB")))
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
// Every value set into a Persian line is isolated, so the line reads in order
// wherever the text is pasted (a bare ISO time would show its date reversed).
// The numbered title lines hold no Persian words: each lays itself out by its
// title, as before.
export function buildCompatibilityReport(status: RgbStatus, appVersion: string | null, now: Date = new Date()): string {
  const r = t.report;
  const digits = (n: number) => isolate(toPersianDigits(n));
  const lines = [
    r.heading,
    appVersion ? r.version(isolate(appVersion)) : r.versionUnknown,
    r.time(isolate(now.toISOString())),
    r.gate(status.writes_proven === true),
    r.count(digits(status.devices.length)),
    "",
  ];
  if (status.devices.length === 0) lines.push(r.none);
  status.devices.forEach((device, index) => {
    lines.push(`${toPersianDigits(index + 1)}) ${deviceTitle(device)}`);
    lines.push(
      r.kind(isolate(kindLabel(device.kind)), isolate(transportLabel(device.transport)), isolate(sourceLabel(device.source))),
    );
    const ids = deviceIds(device);
    if (ids) lines.push(r.ids(isolate(ids)));
    const channels = channelText(device);
    if (channels) lines.push(r.channels(isolate(channels)));
    if (device.firmware) lines.push(r.firmware(isolate(device.firmware)));
    if (device.frame_bytes > 0) lines.push(r.frameBytes(digits(device.frame_bytes)));
    lines.push(r.probed(device.probed, isolate(device.reason)));
    if (device.probe_error) lines.push(r.probeError(isolate(device.probe_error)));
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
