// Canned records of the mock back end, shaped as the program answers them.

export function rgbStatus(deviceCount) {
  const devices = [];
  for (let i = 0; i < deviceCount; i += 1) {
    devices.push({
      id: `ram:${i}`,
      name: `DIMM ${i}`,
      kind: "ram",
      state: "detect_only",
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
    });
  }
  return { devices, writes_proven: false };
}
