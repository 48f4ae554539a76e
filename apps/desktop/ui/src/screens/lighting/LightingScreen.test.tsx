import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { RgbDevice } from "../../shared/types";
import { LightingDeviceRow } from "./LightingScreen";

const lampArray: RgbDevice = {
  id: "lamp:kbd",
  name: "",
  kind: "lamp_array",
  state: "planned",
  transport: "win_rt",
  source: "hid",
  vendor_id: "3554",
  product_id: "F5F6",
  channels: [],
  firmware: "",
  frame_bytes: 0,
  reason: "phase_later",
  probed: false,
  probe_error: "",
};

const line = (device: RgbDevice) => {
  const html = renderToStaticMarkup(<LightingDeviceRow device={device} writesProven={false} />);
  return html.match(/<span[^>]*data-testid="rgb-device-line"[^>]*>(.*?)<\/span>/)?.[1];
};

describe("LightingDeviceRow", () => {
  // Bare, the all-Latin parts of a Dynamic Lighting row join one
  // left-to-right run and the line reads backwards beside the other rows.
  it.each<[string, RgbDevice, string]>([
    ["an all-Latin line", lampArray, "<bdi>Dynamic Lighting</bdi> · <bdi>WinRT / Dynamic Lighting</bdi> · <bdi>HID</bdi>"],
    [
      "a mixed line",
      { ...lampArray, kind: "ram", transport: "smbios", source: "smbios", vendor_id: "", product_id: "" },
      "<bdi>حافظه (RAM)</bdi> · <bdi>جدول SMBIOS</bdi> · <bdi>SMBIOS</bdi>",
    ],
  ])("isolates each part of %s", (_, device, parts) => {
    expect(line(device)).toMatch(new RegExp(`^${parts.replace(/[()/]/g, "\\$&")}`));
  });

  it("the ids close the line, left to right", () => {
    expect(line(lampArray)).toMatch(/ · <bdi dir="ltr" data-testid="rgb-device-ids">3554:F5F6<\/bdi>$/);
  });
});
